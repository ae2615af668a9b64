/*
 * Describes the SpinEdit to screen readers as a spin box. Its value interface maps to the
 * SpinEdit's Value, Minimum, Maximum and SetValue. Its text interface forwards every call to the
 * accessible interface of the first QLineEdit below it. The text interface is offered only while
 * that line edit's text interface is found, and the forwarders rely on that. The increase and
 * decrease actions each move one step.
 */
#include "converter/window/accessible_spin_edit.h"

#include <QLineEdit>

#include "converter/window/spin_edit.h"

namespace convtaux {

SpinEditAccessible::SpinEditAccessible(SpinEdit *spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}

// ControlsFactory uses this, and because the constructor is private, it is the only way to build
// one.
QAccessibleInterface *SpinEditAccessible::For(SpinEdit *spin) { return new SpinEditAccessible(spin); }

SpinEdit *SpinEditAccessible::Spin() const { return static_cast<SpinEdit *>(widget()); }

// This is the first QLineEdit found among the spin edit's descendants. Its interface comes from
// Qt's factories, which is ControlsFactory's TextAccessible, so the text reads as one run of
// attributes.
QAccessibleTextInterface *SpinEditAccessible::Line() const
{
    QAccessibleInterface *line = QAccessible::queryAccessibleInterface(Spin()->findChild<QLineEdit *>());
    return line ? line->textInterface() : nullptr;
}

QString SpinEditAccessible::text(QAccessible::Text t) const
{
    // The value text comes from Text(), while the number itself is given by currentValue.
    if (t == QAccessible::Value)
        return Spin()->Text();
    return QAccessibleWidget::text(t);
}

void *SpinEditAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    // The text interface is offered only when the edit line is found, because each forwarder below
    // calls through Line().
    if (t == QAccessible::TextInterface && Line())
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QStringList SpinEditAccessible::actionNames() const
{
    return QStringList{QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()}
           + QAccessibleWidget::actionNames();
}

void SpinEditAccessible::doAction(const QString &actionName)
{
    // Each action is a single step of plus or minus one through stepBy.
    if (actionName == QAccessibleActionInterface::increaseAction())
        Spin()->stepBy(1);
    else if (actionName == QAccessibleActionInterface::decreaseAction())
        Spin()->stepBy(-1);
    else
        QAccessibleWidget::doAction(actionName);
}

QVariant SpinEditAccessible::currentValue() const { return Spin()->Value(); }
// The reader's value goes through toInt, so a value that is not a number becomes 0.
void SpinEditAccessible::setCurrentValue(const QVariant &value) { Spin()->SetValue(value.toInt()); }
QVariant SpinEditAccessible::maximumValue() const { return Spin()->Maximum(); }
QVariant SpinEditAccessible::minimumValue() const { return Spin()->Minimum(); }
// Steps are whole units.
QVariant SpinEditAccessible::minimumStepSize() const { return 1; }

void SpinEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    Line()->selection(selectionIndex, startOffset, endOffset);
}
int SpinEditAccessible::selectionCount() const { return Line()->selectionCount(); }
void SpinEditAccessible::addSelection(int startOffset, int endOffset) { Line()->addSelection(startOffset, endOffset); }
void SpinEditAccessible::removeSelection(int selectionIndex) { Line()->removeSelection(selectionIndex); }
void SpinEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    Line()->setSelection(selectionIndex, startOffset, endOffset);
}
int SpinEditAccessible::cursorPosition() const { return Line()->cursorPosition(); }
void SpinEditAccessible::setCursorPosition(int position) { Line()->setCursorPosition(position); }
QString SpinEditAccessible::text(int startOffset, int endOffset) const { return Line()->text(startOffset, endOffset); }
int SpinEditAccessible::characterCount() const { return Line()->characterCount(); }
QRect SpinEditAccessible::characterRect(int offset) const { return Line()->characterRect(offset); }
int SpinEditAccessible::offsetAtPoint(const QPoint &point) const { return Line()->offsetAtPoint(point); }
void SpinEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Line()->scrollToSubstring(startIndex, endIndex);
}
QString SpinEditAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    return Line()->attributes(offset, startOffset, endOffset);
}

} // namespace convtaux
