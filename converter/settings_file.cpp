#include <optional>
#include <stdexcept>

#include "converter/globale.h"
#include "converter/numbers/number_errors.h"
#include "converter/numbers/number_format.h"
#include "converter/numbers/format_settings.h"
#include "converter/numbers/number_parse.h"
#include "platform/private_profile.h"
#include "platform/user_folders.h"

namespace convtaux {
namespace {

namespace fs = std::filesystem;

constexpr const char *kSection = "Param";
constexpr const char *kWriteFailure = "Unable to write to Convtaux.ini";

// The rate text of the file with its decimal separator made the user's: the
// file is data, written under whatever locale was in force, so a single "."
// or "," is the decimal separator (a text with both, or with two, has
// grouping and stays as it is).
//   "2,5" -> "2.5" under "."      "2.5" -> "2,5" under ","      "1,000.5" unchanged
std::string WithUsersDecimalSeparator(std::string text)
{
    const std::size_t first = text.find_first_of(".,");
    if (first != std::string::npos && text.find_first_of(".,", first + 1) == std::string::npos)
        text[first] = DecimalSeparator();
    return text;
}

// The rate of a text, or nothing when it does not read as a number that
// fits in six bytes.
std::optional<Real48> RateOfText(const std::string &text)
{
    Real48 rate;
    try {
        ExtendedToReal(ParseFloat(WithUsersDecimalSeparator(text)), rate);
        return rate;
    } catch (const ConversionError &) {
    } catch (const ArithmeticError &) {
    }
    return std::nullopt;
}

struct CurrencyKeys {
    const char *labelKey;
    const char *defaultLabel;
    const char *rateKey;
    std::string defaultRate;  // in the user's format, as the old platform wrote it
};

// One currency of the file, its label and its rate together: a missing key
// gives its own default, but a rate that is there and does not read gives
// the default label too, never the file's label beside the default rate.
void ReadCurrency(const platform::PrivateProfileFile &file, const CurrencyKeys &keys,
                  std::string &label, Real48 &rate)
{
    const std::optional<Real48> defaultRate = RateOfText(keys.defaultRate);
    const std::optional<Real48> read = RateOfText(file.Read(kSection, keys.rateKey, keys.defaultRate));
    label = read ? CutLabel(file.Read(kSection, keys.labelKey, keys.defaultLabel)) : keys.defaultLabel;
    rate = read ? *read : defaultRate.value_or(Real48{});
}

void WriteKey(platform::PrivateProfileFile &file, const char *key, const std::string &value)
{
    if (file.Write(kSection, key, value))
        throw std::runtime_error(kWriteFailure);
}

} // namespace

fs::path SettingsFilePath()
{
    return platform::UserConfigFolder() / kSettingsFileName;
}

void LoadSettings(ConverterState &state)
{
    const platform::PrivateProfileFile file(SettingsFilePath());
    ReadCurrency(file, {"LabelDevise", "Francs FRANCAIS", "FFTaux", FormatGeneral(6.55957L)},
                 state.LabelDevise, state.FFTaux);
    ReadCurrency(file, {"LabelDevDest", "DEVISE Destination", "DevDestTaux", FormatGeneral(0)},
                 state.LabelDevDest, state.DevDestTaux);
}

void SaveSettings(const ConverterState &state)
{
    const fs::path path = SettingsFilePath();
    if (!platform::CreateFolderPath(path.parent_path()))
        throw std::runtime_error(kWriteFailure);
    platform::PrivateProfileFile file(path);
    WriteKey(file, "LabelDevise", state.LabelDevise);
    WriteKey(file, "LabelDevDest", state.LabelDevDest);
    WriteKey(file, "FFTaux", FormatGeneral(RealToExtended(state.FFTaux)));
    WriteKey(file, "DevDestTaux", FormatGeneral(RealToExtended(state.DevDestTaux)));
}

} // namespace convtaux
