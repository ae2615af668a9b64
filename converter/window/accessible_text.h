#pragma once
// The text of a line edit or a status line as screen readers read it through
// the accessibility bus.  Qt's own description of a line edit reports its text
// attributes as empty runs (start == end == offset); a reader that walks the
// text run by run then stops one character short and says "10000" for
// "100000".  Here the text has no attributes of its own, so one run covers it
// all: attributes(3) on "100000" gives the run [0, 6).
//
//   QAccessibleInterface *field = TextAccessible::ForLineEdit(edit);  // editable or read-only
//   QAccessibleInterface *line = TextAccessible::ForStatusLine(label); // named by its text
#include <QAccessibleWidget>

class QLabel;
class QLineEdit;

namespace convtaux {

class TextAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    static QAccessibleInterface *ForLineEdit(QLineEdit *edit);
    static QAccessibleInterface *ForStatusLine(QLabel *label);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTextInterface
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

    // QAccessibleEditableTextInterface: only while the field is editable.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    TextAccessible(QWidget *widget, QAccessible::Role role);

    QLineEdit *Edit() const;
    bool IsEditable() const;
    // What the control shows (a password field's dots, not its text).
    QString Shown() const;
};

} // namespace convtaux
