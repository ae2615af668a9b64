#pragma once
// The window's pictures, drawn as SVG files compiled in as Qt resources
// (converter/window/pictures/) and rendered at the size they are shown.
//
//   QPixmap logo = EuroLogo(QSize(73, 73));
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace convtaux {

QIcon WindowIcon();
QPixmap EuroLogo(QSize size);
// Normal and disabled states of the help button's glyph.
QIcon HelpGlyph(QSize size);

} // namespace convtaux
