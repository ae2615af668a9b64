#pragma once
// The settings file: where it lives, how the converter state is read from it
// and written back.
#include <filesystem>

#include "converter/globale.h"
#include "platform/posix/system_call.h"

namespace convtaux {

// The settings file's name, also the one named in write failures.
inline constexpr const char *kSettingsFileName = "Convtaux.ini";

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

} // namespace convtaux
