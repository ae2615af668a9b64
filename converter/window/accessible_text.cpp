/*
 * Describes line edits and status labels through one class. The text interface reads the text as
 * shown, with offsets counting its characters and one attribute run covering all of it. Editing
 * through a screen reader is allowed only for a line edit that is not read-only. A label is static
 * text, and every method for selecting or editing either does nothing for it or returns 0 or -1.
 */
#include "converter/window/accessible_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace convtaux {

TextAccessible::TextAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

QAccessibleInterface *TextAccessible::ForLineEdit(QLineEdit *edit)
{
    return new TextAccessible(edit, QAccessible::EditableText);
}

QAccessibleInterface *TextAccessible::ForStatusLine(QLabel *label)
{
    return new TextAccessible(label, QAccessible::StaticText);
}

// This is null for a status label, and every method that selects or edits checks it.
QLineEdit *TextAccessible::Edit() const { return qobject_cast<QLineEdit *>(widget()); }

bool TextAccessible::IsEditable() const { return Edit() && !Edit()->isReadOnly(); }

QString TextAccessible::Shown() const
{
    if (const QLineEdit *edit = Edit())
        return edit->echoMode() == QLineEdit::Normal ? edit->text() : edit->displayText();
    return static_cast<const QLabel *>(widget())->text();
}

QAccessible::State TextAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = IsEditable();
    state.readOnly = !IsEditable();
    state.selectableText = Edit() != nullptr;
    state.passwordEdit = Edit() && Edit()->echoMode() != QLineEdit::Normal;
    return state;
}

QString TextAccessible::text(QAccessible::Text t) const
{
    // A status line is named by what it says; a field by its label.
    if (t == QAccessible::Value || (t == QAccessible::Name && !Edit()))
        return Shown();
    return QAccessibleWidget::text(t);
}

void TextAccessible::setText(QAccessible::Text t, const QString &text)
{
    // Only an editable field accepts a new value; anything else goes to Qt's default handling.
    if (t == QAccessible::Value && IsEditable())
        Edit()->setText(text);
    else
        QAccessibleWidget::setText(t, text);
}

void *TextAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    // The editable-text interface disappears once the field is read-only.
    if (t == QAccessible::EditableTextInterface && IsEditable())
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

void TextAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // There is at most one selection, at index 0; its start and end are both 0 when there is none.
    if (selectionIndex == 0 && Edit() && Edit()->hasSelectedText()) {
        *startOffset = Edit()->selectionStart();
        *endOffset = *startOffset + Edit()->selectionLength();
    }
}

int TextAccessible::selectionCount() const { return Edit() && Edit()->hasSelectedText() ? 1 : 0; }

// Adding a selection replaces the single selection a line edit can have.
void TextAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void TextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0 && Edit())
        Edit()->deselect();
}

void TextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // QLineEdit takes a start and a length, so (2, 5) selects three characters.
    if (selectionIndex == 0 && Edit())
        Edit()->setSelection(startOffset, endOffset - startOffset);
}

int TextAccessible::cursorPosition() const { return Edit() ? Edit()->cursorPosition() : 0; }

void TextAccessible::setCursorPosition(int position)
{
    if (Edit())
        Edit()->setCursorPosition(position);
}

QString TextAccessible::text(int startOffset, int endOffset) const
{
    // An end below 0 means up to the end: on "12,50", text(3, -1) is "50" and text(1, 3) is "2,".
    return Shown().mid(startOffset, endOffset < 0 ? -1 : endOffset - startOffset);
}

int TextAccessible::characterCount() const { return static_cast<int>(Shown().size()); }

QRect TextAccessible::characterRect(int offset) const
{
    // Laid out on one line from the start of the contents.
    const QString shown = Shown();
    if (offset < 0 || offset >= shown.size())
        return {};
    const QFontMetrics metrics(widget()->font());
    const QRect contents = widget()->contentsRect();
    const int x = contents.left() + metrics.horizontalAdvance(shown.left(offset));
    // The rect spans the contents height and the advance width of that one character, and it is
    // then mapped to screen coordinates.
    const QRect local(x, contents.top(), metrics.horizontalAdvance(shown.at(offset)), contents.height());
    return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
}

int TextAccessible::offsetAtPoint(const QPoint &point) const
{
    // Labels have no offsets to hit, so the result is -1.
    return Edit() ? Edit()->cursorPositionAt(Edit()->mapFromGlobal(point)) : -1;
}

void TextAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    if (Edit()) {
        // Moving to the end and then to the start makes the line edit bring the range into view,
        // leaving the cursor at the start.
        Edit()->setCursorPosition(endIndex);
        Edit()->setCursorPosition(startIndex);
    }
}

QString TextAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // No attributes of its own: one run from the first character to the end,
    // whatever the offset asked about (the end itself included).
    const int count = characterCount();
    // For 5 characters, offsets 0 to 5 give start 0 and end 5, and any other offset gives -1 for
    // both.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = count;
    return {};
}

void TextAccessible::deleteText(int startOffset, int endOffset)
{
    // Each edit rebuilds and sets the whole text; for example, on "1234", deleteText(1, 3) gives
    // "14".
    if (IsEditable())
        Edit()->setText(Edit()->text().remove(startOffset, endOffset - startOffset));
}

void TextAccessible::insertText(int offset, const QString &text)
{
    // On "1234", insertText(2, ",") gives "12,34".
    if (IsEditable())
        Edit()->setText(Edit()->text().insert(offset, text));
}

void TextAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    if (IsEditable())
        Edit()->setText(Edit()->text().replace(startOffset, endOffset - startOffset, text));
}

} // namespace convtaux
