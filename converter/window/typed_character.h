#pragma once
// The character a key press types, as an edit field would receive it:
// printable text, Backspace (8), Enter (13), Escape (27), and Ctrl+letter as
// its control code (Ctrl+V is 22).  Keys that type nothing (arrows, Delete,
// function keys) and Tab / Backtab (which move the focus) give no character.
//
// Any other key held with Alt, Ctrl or Meta (Super) is a shortcut, not
// typing: it gives the null character, which the field drops without a word
// (a digit included).  AltGr is not one of them: the character it types is
// judged like any other.  On X11 and Wayland AltGr sets none of the three;
// a keyboard that reports it as Ctrl+Alt gives a character the key does not
// name (Ctrl+Alt+E typing "€"), which is let through.
//
//   Key_A with text "a"              -> 'a'
//   Key_V + Ctrl                     -> 0x16
//   Key_1 + Alt, text "1"            -> '\0' (dropped)
//   Key_E + Ctrl+Alt, text "€"       -> '€'
//   Key_Left, Key_Tab, Key_F1        -> nothing
#include <QChar>
#include <QKeyEvent>
#include <optional>

namespace convtaux {

std::optional<QChar> TypedCharacter(const QKeyEvent &event);

} // namespace convtaux
