/*
 * Renders the compiled-in SVG resources into transparent pixmaps at the size they are shown. The
 * window icon and the help glyph's icon are built from these pixmaps.
 */
#include "converter/window/pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace convtaux {
namespace {

QPixmap Render(QSvgRenderer &renderer, QSize size)
{
    // Example: a 16×16 size at ratio 2 gives a 32×32 pixmap shown as 16 logical pixels, which
    // stays sharp on dense screens. Without an application object the ratio is 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QPixmap Render(const QString &resource, QSize size)
{
    QSvgRenderer renderer(resource);
    return Render(renderer, size);
}

} // namespace

QIcon WindowIcon()
{
    QSvgRenderer renderer(QStringLiteral(":/convtaux/window-icon.svg"));
    QIcon icon;
    // Each size is drawn from the vector source by the one renderer, not scaled from another size.
    for (int side : {16, 32, 48})
        icon.addPixmap(Render(renderer, QSize(side, side)));
    return icon;
}

QPixmap EuroLogo(QSize size) { return Render(QStringLiteral(":/convtaux/euro-logo.svg"), size); }

QIcon HelpGlyph(QSize size)
{
    QIcon icon;
    icon.addPixmap(Render(QStringLiteral(":/convtaux/help-glyph.svg"), size), QIcon::Normal);
    icon.addPixmap(Render(QStringLiteral(":/convtaux/help-glyph-disabled.svg"), size), QIcon::Disabled);
    return icon;
}

} // namespace convtaux
