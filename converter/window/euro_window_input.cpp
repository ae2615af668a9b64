// TEuro: the key filter of the amount and rate fields, and the editing of the
// main currency's label and rate.
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <string>

#include "converter/conversion_rules.h"
#include "converter/currency_table.h"
#include "converter/numbers/format_settings.h"
#include "converter/numbers/number_parse.h"
#include "converter/window/euro_window.h"
#include "converter/window/handler_guard.h"
#include "converter/window/typed_character.h"
#include <convtaux/message_handler.h>
#include "converter/window/window_messages.h"

namespace convtaux {

void TEuro::FilterKey(QChar &key)
{
    if (key == QLatin1Char('.') || key == QLatin1Char(',')) {
        // Either key types the decimal separator: the other one is swapped in.
        if (!IsDecimalSeparator(key.toLatin1(), format_))
            key = key == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        return;
    }
    try {
        ParseInt(QString(key).toStdString());
    } catch (...) {
        if (key == QChar(8))
            return;
        platform::ShowMessage(window_messages::kNotANumber);
        key = QChar(0);
    }
}

void TEuro::EdFrancsKeyPress(QChar &key) { FilterKey(key); }

void TEuro::EdEurosKeyPress(QChar &key) { FilterKey(key); }

void TEuro::EdTauxKeyPress(QChar &key) { FilterKey(key); }

bool TEuro::FilterKeyPress(QLineEdit *edit, void (TEuro::*handler)(QChar &), QKeyEvent *event)
{
    const std::optional<QChar> typed = TypedCharacter(*event);
    if (!typed)
        return false;  // arrows, Delete, Tab...: the field handles them
    if (typed->isNull())
        return true;  // a key held with Alt, Ctrl or Meta types nothing
    QChar key = *typed;
    if (!RunHandler([&] { (this->*handler)(key); }))
        return true;
    if (key == *typed)
        return false;
    if (!key.isNull())
        edit->insert(QString(key));  // the filter's replacement instead of the typed one
    return true;
}

void TEuro::ComboDeviseKeyPress(QChar &) { state_.DeviseTyped = 1; }

void TEuro::DeviseTextEdited()
{
    comboDeviseSelection_ = -1;
    ComboDeviseChange();
}

void TEuro::DevisePicked(int index)
{
    if (index == comboDeviseSelection_)
        return;  // the same item again: nothing changed
    comboDeviseSelection_ = index;
    ComboDeviseChange();
}

void TEuro::ComboDeviseChange()
{
    if (state_.DeviseTyped == 1) {
        state_.DeviseTyped = 0;
        return;
    }
    // A change with no item picked (Delete, a paste) leaves the rate alone.
    const int i = comboDeviseSelection_;
    if (i < 0 || std::size_t(i) >= kCurrencyCount)
        return;
    ShowFromStart(EdTaux, QString::fromStdString(RateText(TabDevises[i].Taux, format_)));
}

void TEuro::BtnApplyClick()
{
    try {
        const QString label = ComboDevise->currentText();
        ApplyRate(state_, EdTaux->text().toStdString(), label.toStdString(), format_);
        SetLabelCaption(LbDevise, label);
        platform::ShowMessage(window_messages::kRateAccepted);
    } catch (...) {
        platform::ShowMessage(window_messages::kRateRefused);
    }
}

} // namespace convtaux
