#pragma once
// What screen readers read of the window through the accessibility bus,
// where Qt's own descriptions fall short:
//  - the main window is a frame (Qt calls a plain top-level widget a filler),
//    unless a frame of the program's own holds it;
//  - a combo box with an accessible name of its own is named by it, and its
//    current text is its value (Qt names it by its current text on Linux);
//  - a line edit's text is one run of attributes (accessible_text.h), and a
//    field made read-only by SetReadOnlyField is read-only and not editable
//    (Qt says both);
//  - a label marked as a status line (MarkAsStatusLine) is named by its text
//    and readable through the text interface;
//  - a label marked as a link (MarkAsLink) is a link named by its words;
//  - a plain widget marked as a window (MarkAsWindow) is a frame.
//
//   InstallAccessibleControls();   // once, before the first window shows
//   MarkAsStatusLine(PanelInfo);
//   SetReadOnlyField(EdDevDest);
//   OfferChosenItem(ComboDevDest);   // the chosen item through the selection interface
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace convtaux {

// Registers the descriptions above with Qt's accessibility.  Idempotent.
void InstallAccessibleControls();

void MarkAsStatusLine(QLabel *label);
void MarkAsLink(QLabel *label);
void MarkAsWindow(QWidget *window);
void SetReadOnlyField(QLineEdit *edit);
// Screen readers can ask `combo` which item is chosen, and choose one.
void OfferChosenItem(QComboBox *combo);

} // namespace convtaux
