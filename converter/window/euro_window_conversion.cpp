// TEuro: the live conversions between the main currency, the euro and the
// destination currency.  n is the spin edit's value at the moment of use.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "converter/currency_table.h"
#include "converter/globale.h"
#include "converter/numbers/checked_arithmetic.h"
#include "converter/numbers/number_format.h"
#include "converter/numbers/number_parse.h"
#include "converter/numbers/real48.h"
#include "converter/window/euro_window.h"
#include "converter/window/spin_edit.h"

namespace convtaux {

int TEuro::DecimalsCount() const { return SpinEdArrondi->Value(); }

QString TEuro::FormatAmount(Extended value) const
{
    return QString::fromStdString(FormatFixed(value, DecimalsCount() + 4, DecimalsCount()));
}

void TEuro::EdFrancsKeyUp()
{
    if (EdFrancs->text().isEmpty()) {
        ClearAmounts();
        return;
    }
    const Extended amount = ParseFloat(EdFrancs->text().toStdString());
    const Extended euros = Divide(amount, RealToExtended(Globale().FFTaux));
    ShowFromStart(EdEuros, FormatAmount(euros));
    ShowDestination(euros);
}

void TEuro::EdEurosKeyUp()
{
    if (EdEuros->text().isEmpty())
        return;
    const Extended amount = ParseFloat(EdEuros->text().toStdString());
    ShowFromStart(EdFrancs, FormatAmount(Multiply(amount, RealToExtended(Globale().FFTaux))));
    ShowDestination(ParseFloat(EdEuros->text().toStdString()));
}

void TEuro::ShowDestination(Extended euros)
{
    const Extended rate = RealToExtended(Globale().DevDestTaux);
    if (rate == 0)
        return;
    ShowFromStart(EdDevDest, FormatAmount(Multiply(euros, rate)));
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
    if (i < 0 || i > 10)
        return;
    ConverterState &state = Globale();
    state.DevDestTaux = TabDevises[i].Taux;
    const QString name = ComboDevDest->itemText(i);
    SetLabelCaption(LbDevdest, name);
    state.LabelDevDest = CutLabel(name.toStdString());
    state.Modified = 1;
    SpinEdArrondi->SetValue(3);
    ClearAmounts();
}

} // namespace convtaux
