#include "converter/window/typed_character.h"

namespace convtaux {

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
    if (mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(key - Qt::Key_A + 1);
        return std::nullopt;
    }
    // Alt, Meta or AltGr with a key: the character it would insert, which
    // the field's filter then judges like any other.
    const QString text = event.text();
    if (text.isEmpty() || text.at(0) == QChar(127))
        return std::nullopt;
    return text.at(0);
}

} // namespace convtaux
