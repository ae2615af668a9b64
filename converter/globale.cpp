#include "converter/globale.h"

#include "platform/utf8_text.h"

namespace convtaux {

ConverterState &Globale()
{
    static ConverterState state;
    return state;
}

void SetStartValues(ConverterState &state)
{
    state.LabelDevise = "Francs FRANCAIS";
    state.LabelDevDest = "DEVISE Destination";
    // The French franc: 6.55957 narrowed to six bytes.
    state.FFTaux = Real48{{0x83, 0x3A, 0x58, 0xFF, 0xE7, 0x51}};
    state.DevDestTaux = Real48{};
    state.Modified = 0;
    state.DeviseTyped = 0;
}

void InitGlobale()
{
    SetStartValues(Globale());
    LoadSettings(Globale());
}

std::string CutLabel(std::string label)
{
    return platform::CutUtf8(label, kLabelCapacity);
}

} // namespace convtaux
