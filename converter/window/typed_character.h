#pragma once
// The character a key press types, as an edit field would receive it:
// printable text, Backspace (8), Enter (13), Escape (27), and Ctrl+letter as
// its control code (Ctrl+V is 22).  Keys that type nothing (arrows, Delete,
// function keys), Tab / Backtab (which move the focus) and Alt combinations
// give no character.
//
//   Key_A with text "a"         -> 'a'
//   Key_V + Ctrl                -> 0x16
//   Key_Left, Key_Tab, Key_F1   -> nothing
#include <QChar>
#include <QKeyEvent>
#include <optional>

namespace convtaux {

std::optional<QChar> TypedCharacter(const QKeyEvent &event);

} // namespace convtaux
