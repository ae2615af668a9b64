#pragma once
// A spin edit that, unlike QSpinBox, keeps whatever the user typed until the
// focus leaves it, and reads its value from that text.
//
//   SpinEdit spin(0, 12, {});    // text "0"
//   spin.SetValue(2);            // text "2"
//   typed "15": Value() == 15 while focused; on focus out the text becomes "12"
//   typed "-1": becomes "0" on focus out;  text "" or "abc": Value() == 0,
//   and the text stays as it is.
//   Up/Down arrows: Value() + 1 / - 1, kept within the bounds.
//
// Typed characters: digits, "+", "-", the decimal separator of its number
// format and control characters other than Enter go in; anything else is
// dropped with a beep.
#include <QAbstractSpinBox>
#include <QString>

#include "converter/numbers/format_settings.h"

namespace convtaux {

class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    SpinEdit(int minimum, int maximum, const NumberFormat &format, QWidget *parent = nullptr);

    // The text read as an integer; the minimum when it is not one.
    int Value() const;
    // Sets the text to the value kept within the bounds.
    void SetValue(int value);
    QString Text() const;

    void SetNumberFormat(const NumberFormat &format) { format_ = format; }

    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int Bounded(int value) const;

    int minimum_;
    int maximum_;
    NumberFormat format_;
};

} // namespace convtaux
