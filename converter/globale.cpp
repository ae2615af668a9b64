/*
 * Keeps the single converter state of the run and its start-up, which writes the start values
 * before LoadSettings runs on the same state; CutLabel bounds labels to the state's capacity.
 */
#include "converter/globale.h"

#include "converter/numbers/real48.h"
#include "converter/settings_file.h"
#include "converter/settings_keys.h"
#include "platform/text/utf8_text.h"

namespace convtaux {

ConverterState &Globale()
{
    // A function-local static, built on the first call and shared by every caller for the rest of
    // the run.
    static ConverterState state;
    return state;
}

void SetStartValues(ConverterState &state)
{
    state.LabelDevise = kMainCurrencySettings.defaultLabel;
    state.LabelDevDest = kDestinationSettings.defaultLabel;
    // The French franc (83 3A 58 FF E7 51) and no destination: both fit.
    ExtendedToReal(kMainCurrencySettings.defaultRate, state.FFTaux);
    ExtendedToReal(kDestinationSettings.defaultRate, state.DevDestTaux);
    state.Modified = 0;
    state.DeviseTyped = 0;
}

void InitGlobale(const NumberFormat &format)
{
    SetStartValues(Globale());
    LoadSettings(Globale(), format);
}

std::string CutLabel(std::string label)
{
    return platform::CutUtf8(label, kLabelCapacity);
}

} // namespace convtaux
