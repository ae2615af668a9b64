#pragma once
// Globale: the converter state shared by the window's handlers and the
// settings file, alive for the whole run.
#include <cstdint>
#include <filesystem>
#include <string>

#include "converter/numbers/real48.h"

namespace convtaux {

struct ConverterState {
    std::string LabelDevise;    // UTF-8, at most 255 characters
    std::string LabelDevDest;   // UTF-8, at most 255 characters
    Real48 FFTaux;              // main currency units per euro
    Real48 DevDestTaux;         // destination units per euro; 0 = none chosen
    std::uint8_t Modified = 0;  // 1 once a rate was applied or a destination chosen
    std::uint8_t DeviseTyped = 0;
};

// The module's state.
ConverterState &Globale();

// The values before the settings file is read: "Francs FRANCAIS",
// "DEVISE Destination", the French franc rate, no destination, flags 0.
void SetStartValues(ConverterState &state);

// Start-up of the module: start values, then LoadSettings.
void InitGlobale();

// "Convtaux.ini" in $XDG_CONFIG_HOME (else ~/.config), read anew each call.
std::filesystem::path SettingsFilePath();

// Reads section "Param" of the settings file into `state`; a missing file or
// key, or a rate that does not read, keeps that key's default.
void LoadSettings(ConverterState &state);

// Writes the four keys.  Throws std::runtime_error "Unable to write to
// Convtaux.ini" when the file cannot be written; keys written before stay.
void SaveSettings(const ConverterState &state);

// Cuts a UTF-8 label to its first 255 characters.
std::string CutLabel(std::string label);

} // namespace convtaux
