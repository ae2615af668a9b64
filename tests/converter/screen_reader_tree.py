"""Reads the converter's window as a screen reader does: through the
accessibility bus (AT-SPI), and checks what every control says.

    screen_reader_tree.py     # prints one line per failed check; exit 1 if any
"""
import sys
import time

import pyatspi

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def find_app(name):
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.1)
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def states(node):
    return set(node.getState().getStates())


def labelled_by(node):
    return [rel.getTarget(i).name for rel in node.getRelationSet()
            if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(rel.getNTargets())]


def one(nodes, role, name):
    found = [n for n in nodes if n.getRole() == role and n.name == name]
    check(len(found) == 1, f"{len(found)} {pyatspi.Role(role)!s} named {name!r}")
    return found[0] if found else None




def main():
    app = find_app("convtaux")
    if app is None:
        print("FAIL: the program is not on the accessibility bus")
        sys.exit(1)
    nodes = list(walk(app))
    window = app.getChildAtIndex(0)
    check(window.getRole() == pyatspi.ROLE_FRAME, f"main window role {window.getRoleName()}")
    check(window.name.startswith("Programme de conversion rapide"), f"main window name {window.name!r}")

    spin = one(nodes, pyatspi.ROLE_SPIN_BUTTON, "Précision du calcul : nombre de décimales")
    if spin:
        value = spin.queryValue()
        check((value.currentValue, value.minimumValue, value.maximumValue) == (2, 0, 12),
              f"spin value/min/max {value.currentValue}/{value.minimumValue}/{value.maximumValue}")

    for name, label in (("Devise principale", "Devise Principale"), ("Devise destination", "Devise Destination")):
        combo = one(nodes, pyatspi.ROLE_COMBO_BOX, name)
        if combo:
            check(labelled_by(combo) == [label], f"{name} labelled by {labelled_by(combo)}")
    main = one(nodes, pyatspi.ROLE_COMBO_BOX, "Devise principale")
    if main:
        inner = [n for n in walk(main) if n.getRole() == pyatspi.ROLE_TEXT]
        check(len(inner) == 1 and inner[0].name == "Devise principale", "the main list's edit is not named")
        check(all(pyatspi.STATE_FOCUSABLE not in states(n) for n in inner), "the main list's edit is a focus stop")

    destination = one(nodes, pyatspi.ROLE_TEXT, "DEVISE Destination")
    if destination:
        s = states(destination)
        check(pyatspi.STATE_READ_ONLY in s and pyatspi.STATE_EDITABLE not in s,
              "the destination field is not read-only only")
        check(destination.queryText().getText(0, -1) == "      NO SELECTION", "the destination field's text")

    # Text attributes come in runs that cover the text: a reader that walks
    # them must reach the last character.
    for node in nodes:
        if node.getRole() not in (pyatspi.ROLE_TEXT, pyatspi.ROLE_SPIN_BUTTON) or "Text" not in pyatspi.listInterfaces(node):
            continue
        text = node.queryText()
        count = text.characterCount
        for offset in {0, max(count - 1, 0), count}:
            _, start, end = text.getAttributeRun(offset, False)
            check((start, end) == (0, count),
                  f"{node.name!r}: attribute run at {offset} is {start}-{end}, the text {count} long")

    info = "Tapez un montant : la conversion est immédiate."
    line = one(nodes, pyatspi.ROLE_LABEL, info)
    if line:
        check(line.queryText().getText(0, -1) == info, "the information line's text")

    # Every control that takes the focus has a name.
    for node in nodes:
        if pyatspi.STATE_FOCUSABLE in states(node) and node.getRole() not in (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_ITEM):
            check(node.name != "", f"an unnamed focus stop: {node.getRoleName()}")

    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
