#pragma once
// What screen readers read of the window through the accessibility bus,
// where Qt's own descriptions fall short:
//  - the main window is a frame (Qt calls a plain top-level widget a filler);
//  - a combo box with an accessible name of its own is named by it, and its
//    current text is its value (Qt names it by its current text on Linux);
//  - a field made read-only by SetReadOnlyField is read-only and not
//    editable (Qt says both), and its text stays readable;
//  - a label marked as a status line (MarkAsStatusLine) is named by its text
//    and readable through the text interface.
//
//   InstallAccessibleControls();   // once, before the first window shows
//   MarkAsStatusLine(PanelInfo);
//   SetReadOnlyField(EdDevDest);
#include <QLabel>
#include <QLineEdit>

namespace convtaux {

// Registers the descriptions above with Qt's accessibility.  Idempotent.
void InstallAccessibleControls();

void MarkAsStatusLine(QLabel *label);
void SetReadOnlyField(QLineEdit *edit);

} // namespace convtaux
