#pragma once
// The decimals' spin edit as screen readers read it: a spin button whose
// value, minimum and maximum are the spin edit's, stepped by the reader's
// increase and decrease, and whose text is that of its edit line (one run of
// attributes over the whole text, as for every line edit: accessible_text.h).
//
//   QAccessibleInterface *spin = SpinEditAccessible::For(&spinEdit);
#include <QAccessibleWidget>

namespace convtaux {

class SpinEdit;

class SpinEditAccessible : public QAccessibleWidget,
                           public QAccessibleValueInterface,
                           public QAccessibleTextInterface {
public:
    static QAccessibleInterface *For(SpinEdit *spin);

    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // QAccessibleValueInterface
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // QAccessibleTextInterface: the edit line's.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    explicit SpinEditAccessible(SpinEdit *spin);

    SpinEdit *Spin() const;
    QAccessibleTextInterface *Line() const;
};

} // namespace convtaux
