#include <optional>
#include <utility>

#include "converter/settings_file.h"
#include "converter/numbers/number_errors.h"
#include "converter/numbers/number_format.h"
#include "converter/numbers/format_settings.h"
#include "converter/numbers/number_parse.h"
#include "converter/settings_keys.h"
#include "platform/posix/private_profile.h"
#include "platform/posix/user_folders.h"

namespace convtaux {
namespace {

namespace fs = std::filesystem;

// The decimal separator of a rate text of the file: the file is data,
// written under whatever locale was in force, so a single "." or "," is the
// decimal separator; a text with both, or with two, has grouping and is read
// with the user's format (and refused).
//   "2,5" -> ','      "2.5" -> '.'      "1,000.5" -> user.decimalSeparator
NumberFormat FormatOfText(std::string_view text, const NumberFormat &user)
{
    NumberFormat format = user;
    const std::size_t first = text.find_first_of(".,");
    if (first != std::string_view::npos
        && text.find_first_of(".,", first + 1) == std::string_view::npos)
        format.decimalSeparator = text[first];
    return format;
}

// The rate of a text, or nothing when it does not read as a number that
// fits in six bytes.
std::optional<Real48> RateOfText(const std::string &text, const NumberFormat &user)
{
    const FloatReading reading = TryParseFloat(text, FormatOfText(text, user));
    if (!reading.value)
        return std::nullopt;
    Real48 rate;
    try {
        ExtendedToReal(*reading.value, rate);
        return rate;
    } catch (const ArithmeticError &) {
        return std::nullopt;  // beyond the six-byte range
    }
}

// One currency of the file, its label and its rate together: a missing key
// gives its own default, but a rate that is there and does not read gives
// the default label too, never the file's label beside the default rate.
void ReadCurrency(const platform::PrivateProfileFile &file, const CurrencySettingsKeys &keys,
                  const NumberFormat &format, std::string &label, Real48 &rate)
{
    // The default in the user's format, as the old platform wrote it.
    const std::string defaultRateText = FormatGeneral(keys.defaultRate, format);
    const std::optional<Real48> defaultRate = RateOfText(defaultRateText, format);
    const std::optional<Real48> read =
        RateOfText(file.Read(kSettingsSection, keys.rateKey, defaultRateText), format);
    label = read ? CutLabel(file.Read(kSettingsSection, keys.labelKey, keys.defaultLabel))
                 : keys.defaultLabel;
    rate = read ? *read : defaultRate.value_or(Real48{});
}

platform::SysResult<void> WriteKey(platform::PrivateProfileFile &file, const char *key,
                                   const std::string &value)
{
    return file.Write(kSettingsSection, key, value);
}

} // namespace

fs::path SettingsFilePath()
{
    return platform::UserConfigFolder() / kSettingsFileName;
}

void LoadSettings(ConverterState &state, const NumberFormat &format)
{
    const platform::PrivateProfileFile file(SettingsFilePath());
    ReadCurrency(file, kMainCurrencySettings, format, state.LabelDevise, state.FFTaux);
    ReadCurrency(file, kDestinationSettings, format, state.LabelDevDest, state.DevDestTaux);
}

platform::SysResult<void> SaveSettings(const ConverterState &state, const NumberFormat &format)
{
    const fs::path path = SettingsFilePath();
    if (const auto made = platform::CreateFolderPath(path.parent_path()); !made)
        return made;
    platform::PrivateProfileFile file(path);
    const std::pair<const char *, std::string> keys[] = {
        {kMainCurrencySettings.labelKey, state.LabelDevise},
        {kDestinationSettings.labelKey, state.LabelDevDest},
        {kMainCurrencySettings.rateKey, FormatGeneral(RealToExtended(state.FFTaux), format)},
        {kDestinationSettings.rateKey, FormatGeneral(RealToExtended(state.DevDestTaux), format)},
    };
    for (const auto &[key, value] : keys) {
        if (const auto written = WriteKey(file, key, value); !written)
            return written;
    }
    return {};
}

} // namespace convtaux
