#pragma once
// The selection interface of the accessibility bus (AT-SPI's Selection) for
// objects whose choice a screen reader must hear.  Qt 6.4 describes widgets on
// that bus but answers no Selection call, so a reader that asks a list which
// item is chosen gets nothing (orca then says "combo box" and no currency).
//
// Qt's own handler of the accessibility objects stays in charge; calls for
// the objects given here pass through this layer first, which answers the
// Selection interface itself and adds it to the object's interfaces:
//
//   OfferSelection(ComboDevDest, {.chosenRow = ..., .item = ..., .select = ...});
//   reader: NSelectedChildren -> 1, GetSelectedChild(0) -> the chosen item
//
// Works once the program is on the accessibility bus; objects given before
// that are served from the moment it is.
#include <QAccessibleInterface>
#include <functional>

class QObject;

namespace convtaux::platform {

// A list of items of which at most one is chosen.
struct SelectionSource {
    // The row of the chosen item; -1 when none is.
    std::function<int()> chosenRow;
    // The description of the item at `row` (null when there is none).
    std::function<QAccessibleInterface *(int row)> item;
    // Chooses the item at `row`; false when there is no such item.
    std::function<bool(int row)> select;
};

// Serves the Selection interface for `object` for as long as it lives.
void OfferSelection(QObject *object, SelectionSource source);

} // namespace convtaux::platform
