"""Real X key and wheel events (xdotool) on the converter's window, with what
they did read back through the accessibility bus, as a screen reader hears it.

    screen_reader_keys.py     # prints one line per failed check; exit 1 if any
"""
import subprocess
import sys
import time

import pyatspi

from screen_reader_tree import check, failures, find_app, walk

BOX_TITLE = "^Convtaux for Windows 3.x or Win 95$"


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def box_shown(text):
    """Whether a box of the program shows `text`, as read on the bus."""
    for _ in range(40):
        if xdotool("search", "--onlyvisible", "--name", BOX_TITLE):
            app = find_app("convtaux")
            for i in range(app.childCount):
                box = app.getChildAtIndex(i)
                if box is not None and any(n.name == text for n in walk(box)):
                    return True
        time.sleep(0.05)
    return False


def close_box():
    xdotool("key", "Return")
    for _ in range(40):
        if not xdotool("search", "--onlyvisible", "--name", BOX_TITLE):
            return
        time.sleep(0.05)


def named(role, name):
    for node in walk(find_app("convtaux")):
        if node.getRole() == role and node.name == name:
            return node
    return None


def text_of(node):
    return node.queryText().getText(0, -1)


francs = named(pyatspi.ROLE_TEXT, "Francs FRANCAIS")
spin = named(pyatspi.ROLE_SPIN_BUTTON, "Précision du calcul : nombre de décimales")
apply_button = named(pyatspi.ROLE_PUSH_BUTTON, "Appliquer les modifications")

# Alt with a letter or a digit in the francs field (focused at start-up) is
# a shortcut: it types nothing and shows no box.
time.sleep(0.3)
xdotool("key", "--delay", "80", "1", "alt+a", "alt+2")
time.sleep(0.5)
check(not xdotool("search", "--onlyvisible", "--name", BOX_TITLE), "Alt+a or Alt+2 in the francs field showed a box")
check(text_of(francs) == "1", f"Alt+a and Alt+2 in the francs field: {text_of(francs)!r}")

# The wheel over the decimals spin without the focus changes nothing.
extents = spin.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
xdotool("mousemove", str(extents.x + 10), str(extents.y + extents.height // 2))
xdotool("click", "4")
xdotool("click", "4")
time.sleep(0.3)
check(spin.queryValue().currentValue == 2, f"the wheel changed the spin to {spin.queryValue().currentValue}")
check(pyatspi.STATE_FOCUSED not in spin.getState().getStates(), "the wheel gave the spin the focus")

# Alt, Ctrl and Meta letters in the spin put nothing in it.
spin.queryComponent().grabFocus()
time.sleep(0.2)
xdotool("key", "--delay", "50", "End", "alt+a", "alt+z", "super+b", "ctrl+q")
time.sleep(0.3)
check(text_of(spin) == "2", f"letters with modifiers in the spin: {text_of(spin)!r}")
check(spin.queryValue().currentValue == 2, f"the spin reads {spin.queryValue().currentValue}")

# The destination list: the chosen currency through the selection interface,
# as the arrows choose it; the name stays the label's.  A reader may choose too.
destination_list = named(pyatspi.ROLE_COMBO_BOX, "Devise destination")
selection = destination_list.querySelection()
check(selection.nSelectedChildren == 0, "a destination is chosen at start")
destination_list.queryComponent().grabFocus()
time.sleep(0.2)
for expected in ("Francs FRANCAIS", "Francs BELGE"):
    xdotool("key", "Down")
    time.sleep(0.3)
    chosen = selection.getSelectedChild(0) if selection.nSelectedChildren == 1 else None
    check(chosen is not None and chosen.name == expected,
          f"after Down the list's chosen item is {chosen.name if chosen else None!r}, not {expected!r}")
    check(selection.isChildSelected(["Francs FRANCAIS", "Francs BELGE"].index(expected)), f"{expected} not selected")
    check(destination_list.name == "Devise destination", f"the list is named {destination_list.name!r}")
check(selection.selectChild(2) and selection.getSelectedChild(0).name == "Mark ALLEMAND",
      "a reader cannot choose the third currency")
check(named(pyatspi.ROLE_TEXT, "Mark ALLEMAND") is not None, "choosing through the reader did not pick the currency")

# Enter and keypad Enter on the focused apply button press it.
for key in ("Return", "KP_Enter"):
    apply_button.queryComponent().grabFocus()
    time.sleep(0.2)
    xdotool("key", key)
    check(box_shown("Format du taux Correct !"), f"{key} on the focused apply button did not press it")
    close_box()
    time.sleep(0.2)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
