#pragma once
// Globale: the converter state shared by the window's handlers and the
// settings file, alive for the whole run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "converter/numbers/format_settings.h"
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

// Labels hold at most this many characters.
inline constexpr std::size_t kLabelCapacity = 255;

// The module's state.
ConverterState &Globale();

// The values before the settings file is read: "Francs FRANCAIS",
// "DEVISE Destination", the French franc rate, no destination, flags 0.
void SetStartValues(ConverterState &state);

// Start-up of the module: start values, then LoadSettings with `format`.
void InitGlobale(const NumberFormat &format);

// Cuts a UTF-8 label to its first 255 characters (code points).
std::string CutLabel(std::string label);

} // namespace convtaux
