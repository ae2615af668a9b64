#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "converter/globale.h"
#include "converter/numbers/number_errors.h"
#include "converter/numbers/number_format.h"
#include "converter/numbers/number_parse.h"
#include "platform/private_profile.h"

namespace convtaux {
namespace {

namespace fs = std::filesystem;

constexpr const char *kSection = "Param";
constexpr const char *kWriteFailure = "Unable to write to Convtaux.ini";

fs::path ConfigFolder()
{
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is ignored.
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && fs::path(xdg).is_absolute())
        return xdg;
    if (const char *home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config";
    if (const passwd *user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
        return fs::path(user->pw_dir) / ".config";
    return ".config";
}

// Creates `folder` and the folders above it that are missing, each 0700.
bool CreateFolders(const fs::path &folder)
{
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec))
        return true;
    if (folder.has_parent_path() && folder.parent_path() != folder
        && !CreateFolders(folder.parent_path()))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && fs::is_directory(folder, ec));
}

// The rate stored under `key`; when its text does not read as a number that
// fits in six bytes, the rate of `defaultText`.
Real48 ReadRate(const fs::path &file, const char *key, const std::string &defaultText)
{
    Real48 rate;
    try {
        ExtendedToReal(ParseFloat(platform::ReadProfileString(kSection, key, defaultText, file)), rate);
        return rate;
    } catch (const ConversionError &) {
    } catch (const ArithmeticError &) {
    }
    ExtendedToReal(ParseFloat(defaultText), rate);
    return rate;
}

void WriteKey(const fs::path &file, const char *key, const std::string &value)
{
    if (platform::WriteProfileString(kSection, key, value, file))
        throw std::runtime_error(kWriteFailure);
}

} // namespace

fs::path SettingsFilePath()
{
    return ConfigFolder() / kSettingsFileName;
}

void LoadSettings(ConverterState &state)
{
    const fs::path file = SettingsFilePath();
    state.LabelDevise =
        CutLabel(platform::ReadProfileString(kSection, "LabelDevise", "Francs FRANCAIS", file));
    state.LabelDevDest =
        CutLabel(platform::ReadProfileString(kSection, "LabelDevDest", "DEVISE Destination", file));
    state.FFTaux = ReadRate(file, "FFTaux", FormatGeneral(6.55957L));
    state.DevDestTaux = ReadRate(file, "DevDestTaux", FormatGeneral(0));
}

void SaveSettings(const ConverterState &state)
{
    const fs::path file = SettingsFilePath();
    if (!CreateFolders(file.parent_path()))
        throw std::runtime_error(kWriteFailure);
    WriteKey(file, "LabelDevise", state.LabelDevise);
    WriteKey(file, "LabelDevDest", state.LabelDevDest);
    WriteKey(file, "FFTaux", FormatGeneral(RealToExtended(state.FFTaux)));
    WriteKey(file, "DevDestTaux", FormatGeneral(RealToExtended(state.DevDestTaux)));
}

} // namespace convtaux
