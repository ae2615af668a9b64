#pragma once
// Globale: the converter state shared by the window's handlers and the
// settings file, alive for the whole run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "converter/numbers/format_settings.h"
#include "converter/numbers/real48.h"
#include "platform/posix/system_call.h"

namespace convtaux {

struct ConverterState {
    std::string LabelDevise;    // UTF-8, at most 255 characters
    std::string LabelDevDest;   // UTF-8, at most 255 characters
    Real48 FFTaux;              // main currency units per euro
    Real48 DevDestTaux;         // destination units per euro; 0 = none chosen
    std::uint8_t Modified = 0;  // 1 once a rate was applied or a destination chosen
    std::uint8_t DeviseTyped = 0;
};

// The settings file's name, also the one named in write failures.
inline constexpr const char *kSettingsFileName = "Convtaux.ini";

// Labels hold at most this many characters.
inline constexpr std::size_t kLabelCapacity = 255;

// The module's state.
ConverterState &Globale();

// The values before the settings file is read: "Francs FRANCAIS",
// "DEVISE Destination", the French franc rate, no destination, flags 0.
void SetStartValues(ConverterState &state);

// Start-up of the module: start values, then LoadSettings with `format`.
void InitGlobale(const NumberFormat &format);

// "Convtaux.ini" in $XDG_CONFIG_HOME when that is an absolute path, else in
// $HOME/.config; the environment is read anew each call.
//   XDG_CONFIG_HOME=/home/u/cfg  ->  /home/u/cfg/Convtaux.ini
std::filesystem::path SettingsFilePath();

// Reads section "Param" of the settings file (read and parsed once) into
// `state`:
//   LabelDevise=Mark ALLEMAND     ->  LabelDevise "Mark ALLEMAND" (cut to 255)
//   LabelDevDest=...              ->  LabelDevDest (cut to 255)
//   FFTaux=1.95583000000079       ->  FFTaux 81 45 2F A3 58 7A
//   FFTaux=1,95583000000079       ->  the same: a single "." or "," is the
//                                     decimal separator, whatever the locale
//   DevDestTaux=0                 ->  DevDestTaux 0 (no destination)
// A rate text with both or two of "." and "," is read with the decimal
// separator of `format` (and refused).  A missing file or key gives the key's
// default ("Francs FRANCAIS", "DEVISE Destination", FormatGeneral(6.55957),
// FormatGeneral(0), in `format`).  A rate whose text does not parse or does
// not fit in six bytes gives the default of its currency as a whole: label
// and rate.  Never throws for what the file holds, and never writes to it.
void LoadSettings(ConverterState &state, const NumberFormat &format);

// Writes the four keys in that order, the rates as
// FormatGeneral(RealToExtended(rate), format) ("6.55956999999762" for the
// franc with "."), creating the configuration folder (0700) when it is
// missing.  The file is read once; each key is then its own crash-safe
// replace of the file, which keeps its permission bits (and owner, when root
// saves a user's file).
// Stops at the first step that fails and returns its error: the folder's
// creation ("mkdir" and the folder) or the write of a key (the
// file_write_step of private_profile.h), a file without write permission
// included; keys written before stay written.  The caller chooses what the
// user is told.
[[nodiscard]] platform::SysResult<void> SaveSettings(const ConverterState &state,
                                                     const NumberFormat &format);

// Cuts a UTF-8 label to its first 255 characters (code points).
std::string CutLabel(std::string label);

} // namespace convtaux
