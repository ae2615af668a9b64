#pragma once
// The character a key press types, as an edit field would receive it:
// printable text, Backspace (8), Enter (13), Escape (27), and Ctrl+letter as
// its control code (Ctrl+V is 22).  Keys that type nothing (arrows, Delete,
// function keys) and Tab / Backtab (which move the focus) give no character.
// Other modifiers change nothing: Alt+A or Meta+A gives the "a" the key would
// insert, so no modifier lets a character past a field's filter.
//
//   Key_A with text "a"         -> 'a'
//   Key_A + Alt, text "a"       -> 'a'
//   Key_V + Ctrl                -> 0x16
//   Key_Left, Key_Tab, Key_F1   -> nothing
#include <QChar>
#include <QKeyEvent>
#include <optional>

namespace convtaux {

std::optional<QChar> TypedCharacter(const QKeyEvent &event);

} // namespace convtaux
