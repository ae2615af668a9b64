/*
 * A whole-number spin box whose line edit takes free text. Typing is filtered key by key, and any
 * text is accepted while editing. The value is read by parsing the text, and the minimum stands in
 * for text that does not parse. Steps and leaving the field clamp the value to the range, and each
 * change of the text is announced to screen readers.
 */
#include "converter/window/spin_edit.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "converter/numbers/format_settings.h"
#include "converter/numbers/number_parse.h"
#include "converter/window/typed_character.h"

namespace convtaux {
namespace {

bool IsAcceptedCharacter(QChar c, const NumberFormat &format)
{
    const char16_t u = c.unicode();
    // Control characters other than carriage return pass through to the line edit.
    if (u < 32)
        return u != '\r';
    // Only characters up to 0xFF are checked against the decimal separator, because
    // IsDecimalSeparator takes a char.
    return (u >= '0' && u <= '9') || u == '+' || u == '-' ||
           (u <= 0xFF && IsDecimalSeparator(char(u), format));
}

} // namespace

SpinEdit::SpinEdit(int minimum, int maximum, const NumberFormat &format, QWidget *parent)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum), format_(format)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    lineEdit()->setText(QString::number(minimum_));
    // Screen readers hear the value change as the text does.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        QAccessibleValueChangeEvent change(this, Value());
        QAccessible::updateAccessibility(&change);
    });
}

int SpinEdit::Value() const
{
    try {
        return ParseInt(lineEdit()->text().toStdString());
    } catch (...) {
        // Any text that ParseInt rejects reads as the minimum.
        return minimum_;
    }
}

void SpinEdit::SetValue(int value)
{
    lineEdit()->setText(QString::number(Bounded(value)));
    update();
}

QString SpinEdit::Text() const { return lineEdit()->text(); }

int SpinEdit::Bounded(int value) const { return std::clamp(value, minimum_, maximum_); }

void SpinEdit::stepBy(int steps)
{
    // Value() is at most 2^31 - 1: widen before adding.
    const long long next = static_cast<long long>(Value()) + steps;
    // Example: with the range 0..100 and the value 99, stepping by 5 gives 104, which is clamped
    // to 100.
    SetValue(static_cast<int>(std::clamp<long long>(next, minimum_, maximum_)));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    const int value = Value();
    StepEnabled enabled = StepNone;
    if (value != maximum_)  // from above the maximum, a step lands on it
        enabled |= StepUpEnabled;
    if (value != minimum_)
        enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State SpinEdit::validate(QString &, int &) const
{
    // Any text may stand until the focus leaves.
    return QValidator::Acceptable;
}

void SpinEdit::fixup(QString &) const {}

void SpinEdit::keyPressEvent(QKeyEvent *event)
{
    const std::optional<QChar> typed = TypedCharacter(*event);
    if (typed && typed->isNull()) {
        event->accept();  // a key held with Alt, Ctrl or Meta types nothing
        return;
    }
    if (typed && !IsAcceptedCharacter(*typed, format_)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusOutEvent(event);
    const int value = Value();
    // Text outside the range is clamped when the focus leaves. Text that does not parse reads as
    // the minimum, so it stays as typed.
    if (Bounded(value) != value)
        SetValue(value);
}

} // namespace convtaux
