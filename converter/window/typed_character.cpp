/*
 * Turns a key event into the character an edit field would receive, or nothing. Fixed keys are
 * settled by the switch first. Ctrl+letter becomes its control code next. Only then is the event's
 * text read, with any held shortcut modifier turning it into the null character.
 */
#include "converter/window/typed_character.h"

namespace convtaux {
namespace {

// Ctrl+Alt typing a character that is not the key's own: the AltGr of a
// keyboard that reports it as the two modifiers.
bool IsAltGrText(int key, Qt::KeyboardModifiers mods, QChar text)
{
    const Qt::KeyboardModifiers held = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Qt's letter key codes are the upper-case character codes. A character whose upper case is
    // not the key's code, such as "€" on Key_E, counts as AltGr text.
    return held == (Qt::ControlModifier | Qt::AltModifier) && text.toUpper().unicode() != key;
}

} // namespace

std::optional<QChar> TypedCharacter(const QKeyEvent &event)
{
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return std::nullopt;
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    default: break;
    }
    const bool control = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    const bool meta = mods.testFlag(Qt::MetaModifier);
    // Ctrl alone with a letter gives its position in the alphabet: Key_V gives 'V' - 'A' + 1 = 22.
    if (control && !alt && !meta && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(key - Qt::Key_A + 1);
    const QString text = event.text();
    // Empty text and DEL (127) type nothing.
    if (text.isEmpty() || text.at(0) == QChar(127))
        return std::nullopt;
    // The null character lets the caller drop the key quietly.
    if ((control || alt || meta) && !IsAltGrText(key, mods, text.at(0)))
        return QChar(0);
    return text.at(0);
}

} // namespace convtaux
