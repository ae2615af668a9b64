// TEuro: the live conversions between the main currency, the euro and the
// destination currency.  The rules are the core's (conversion_rules.h); the
// handlers move texts between them and the fields.  n is the spin edit's
// value at the moment of use.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "converter/conversion_rules.h"
#include "converter/numbers/number_parse.h"
#include "converter/window/euro_window.h"
#include "converter/window/spin_edit.h"

namespace convtaux {

int TEuro::DecimalsCount() const { return SpinEdArrondi->Value(); }

QString TEuro::FormatAmount(Extended value) const
{
    return QString::fromStdString(AmountText(value, DecimalsCount(), format_));
}

void TEuro::EdFrancsKeyUp()
{
    if (EdFrancs->text().isEmpty()) {
        ClearAmounts();
        return;
    }
    const Extended euros = ToEuros(ParseFloat(EdFrancs->text().toStdString(), format_), state_.FFTaux);
    ShowFromStart(EdEuros, FormatAmount(euros));
    ShowDestination(euros);
}

void TEuro::EdEurosKeyUp()
{
    if (EdEuros->text().isEmpty())
        return;
    const Extended amount = ParseFloat(EdEuros->text().toStdString(), format_);
    ShowFromStart(EdFrancs, FormatAmount(FromEuros(amount, state_.FFTaux)));
    ShowDestination(ParseFloat(EdEuros->text().toStdString(), format_));
}

void TEuro::ShowDestination(Extended euros)
{
    if (const std::optional<Extended> amount = DestinationAmount(euros, state_))
        ShowFromStart(EdDevDest, FormatAmount(*amount));
}

void TEuro::ClearAmounts()
{
    EdFrancs->clear();
    EdEuros->clear();
    EdDevDest->clear();
}

void TEuro::EdFrancsClick() { ClearAmounts(); }

void TEuro::EdEurosClick() { ClearAmounts(); }

void TEuro::ComboDevDestChange()
{
    const int i = ComboDevDest->currentIndex();
    const QString name = ComboDevDest->itemText(i);
    if (!PickDestination(state_, i, name.toStdString()))
        return;
    SetLabelCaption(LbDevdest, name);
    SpinEdArrondi->SetValue(kDestinationDecimals);
    ClearAmounts();
}

} // namespace convtaux
