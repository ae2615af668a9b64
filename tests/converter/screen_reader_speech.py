"""Tabs through the converter's window with real key events while orca runs,
and compares what orca said (the SPEECH OUTPUT lines of its debug output)
with the texts of the fields, read at the same moment through the
accessibility bus.

    screen_reader_speech.py ORCA_DEBUG_OUTPUT KEY_TARGET

KEY_TARGET is the X window that gets the keys (the program's own under X11,
the compositor's under Wayland).  Prints what orca said at each stop, one line
per failed check; exit 1 if any.
"""
import os
import re
import subprocess
import sys
import time

import pyatspi

from screen_reader_tree import find_app, walk

# Orca says what it echoes of the keys typed; those are not the window's.
KEY_ECHOES = {"tab ", "1 ", "0 ", "left shift ", "return "}
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)' ?\{")
TITLE = "Programme de conversion rapide pour l'EURO Win 95 V2.0"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


class Speech:
    """What orca has said so far."""

    def __init__(self, path):
        self.path = path
        self.seen = 0

    def raw(self):
        """Everything said, the keys' echoes included."""
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                return [m.group(1) for m in map(SPOKEN.search, log) if m]
        except FileNotFoundError:
            return []

    def all(self):
        return [s for s in self.raw() if s not in KEY_ECHOES]

    def settle(self):
        """Waits until orca has handled every event so far: its log stops
        growing for a second (30 s at most)."""
        deadline = time.monotonic() + 30
        size, still_since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = os.path.getsize(self.path)
            if now != size:
                size, still_since = now, time.monotonic()
            elif time.monotonic() - still_since > 1:
                return
            time.sleep(0.1)

    def echoes(self):
        return sum(1 for s in self.raw() if s in KEY_ECHOES)

    def wait_for(self, done, timeout=30):
        """Waits until `done(new utterances)` holds; returns the utterances
        said since the last call, up to that moment (all of them on timeout)."""
        deadline = time.monotonic() + timeout
        while True:
            new = self.all()[self.seen:]
            for end in range(1, len(new) + 1):
                if done(new[:end]):
                    self.seen += end
                    return new[:end]
            if time.monotonic() > deadline:
                self.seen += len(new)
                return new
            time.sleep(0.1)


def says(text):
    """Whether an utterance has `text` as a whole (not a piece of a longer
    number or word)."""
    pattern = re.compile(r"(^|\s)" + re.escape(text) + r"($|[\s.])")
    return lambda said: any(pattern.search(s) for s in said)


def says_all(*texts):
    return lambda said: all(says(t)(said) for t in texts)


def field_text(name):
    """The text of the field named `name`, as the bus gives it ("" if none)."""
    app = find_app("convtaux")
    for node in walk(app) if app else []:
        if node is not None and node.getRole() == pyatspi.ROLE_TEXT and node.name == name:
            return node.queryText().getText(0, -1)
    check(False, f"no field named {name!r} on the accessibility bus")
    return ""


class Tour:
    def __init__(self, speech, target):
        self.speech = speech
        self.target = target
        self.stops = []

    def key(self, *keys):
        for key in keys:
            subprocess.run(["xdotool", "key", "--window", self.target, key], check=False)

    def type(self, digits):
        """Types `digits` and waits until orca has echoed each of them, as a
        user who listens does before moving on."""
        before = self.speech.echoes()
        for digit in digits:
            self.key(digit)
        deadline = time.monotonic() + 30
        while self.speech.echoes() < before + len(digits) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.speech.settle()

    def stop(self, what, keys, *expected):
        """Presses `keys`, waits for orca to say every text of `expected`."""
        self.key(*keys)
        said = self.speech.wait_for(says_all(*expected))
        # And the rest of what orca says there.
        self.speech.settle()
        rest = self.speech.all()[self.speech.seen:]
        self.speech.seen += len(rest)
        said += rest
        self.stops.append((what, said))
        print(f"{what}: {' | '.join(said)}", flush=True)
        for text in expected:
            check(says(text)(said), f"{what}: orca did not say {text!r} (it said {said})")
        return said

    def field(self, what, keys, name, text):
        """A stop on a field: orca says its name and its whole text, never the
        text short of its last character."""
        said = self.stop(what, keys, name, text)
        check(not says(text[:-1])(said), f"{what}: orca cut {text!r} short (it said {said})")


def main():
    speech = Speech(sys.argv[1])
    tour = Tour(speech, sys.argv[2])

    # The window as orca meets it: one frame, named by the title.
    tour.stop("window", [], f"{TITLE} frame", "Francs FRANCAIS text")

    tour.type("100000")
    # The euros field holds the conversion; orca says it whole.
    euros = field_text("Euros").strip()
    check(euros == "15244.90", f"the euros field shows {euros!r}")
    tour.field("euros", ["Tab"], "Euros text", euros)
    destination = field_text("DEVISE Destination").strip()
    tour.field("destination field", ["Tab"], "DEVISE Destination read only text", destination)

    # The destination list: its name, then each currency chosen with the arrows.
    tour.stop("destination list", ["Tab"], "Devise Destination combo box")
    tour.stop("first currency", ["Down"], "Francs FRANCAIS")
    tour.stop("second currency", ["Down"], "Francs BELGE")

    said = tour.stop("decimals", ["Tab"], "Précision du calcul : nombre de décimales", "spin button")
    check(sum(s.count("Précision du calcul") for s in said) == 1,
          f"the decimals' label is said more than once: {said}")
    tour.stop("main currency", ["Tab"], "Devise Principale editable combo box", "Francs FRANCAIS")
    tour.stop("help button", ["Tab"], "Aide push button")
    tour.stop("apply button", ["Tab"], "Appliquer les modifications push button")
    rate = field_text("Taux de la devise principale pour un euro").strip()
    tour.field("rate", ["Tab"], "Changer TAUX text", rate)

    # An amount with a destination chosen: three decimals now, every digit said.
    tour.stop("francs field", ["Tab"], "Francs FRANCAIS text")
    tour.type("100000")
    euros = field_text("Euros").strip()
    destination = field_text("Francs BELGE").strip()
    check(euros == "15244.900", f"the euros field shows {euros!r}")
    tour.field("euros, three decimals", ["Tab"], "Euros text", euros)
    tour.field("destination amount", ["Tab"], "Francs BELGE read only text", destination)

    # The help window: a frame with its title, the focus on a link.
    tour.stop("to the help button", ["shift+Tab"] * 5, "Aide push button")
    tour.stop("help window", ["Return"], "Aide de Convtaux frame", "Ouvrir cette page dans le navigateur link")
    tour.key("Escape")

    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
