#include "converter/globale.h"

#include "converter/currency_table.h"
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
    state.FFTaux = BuiltInCurrencies()[0].Rate;  // the French franc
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
