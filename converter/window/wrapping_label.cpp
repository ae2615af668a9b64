/*
 * Paints plain text wrapped to its contents width and reports the height that wrapping needs.
 * LayOut is the one place lines are built, so heightForWidth and paintEvent break the text
 * identically. sizeHint asks for the one-line width capped at the maximum, then the height for
 * that width.
 */
#include "converter/window/wrapping_label.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace convtaux {
namespace {

// Lays `text` out in lines of `width` pixels; returns the height used.
qreal LayOut(QTextLayout &layout, qreal width)
{
    QTextOption option(Qt::AlignLeft);
    // Breaking anywhere when a word is too long keeps every character visible instead of letting
    // one long word overflow the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    // Each line is placed directly under the previous one, so the summed line heights are the
    // total height.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

WrappingLabel::WrappingLabel(const QString &text, int maximumLineWidth, QWidget *parent)
    : QLabel(parent), maximumLineWidth_(std::max(1, maximumLineWidth))
{
    setTextFormat(Qt::PlainText);
    setText(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Label);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrappingLabel::sizeHint() const
{
    // Rounded up so the one-line width never falls a fraction of a pixel short and wraps the last
    // character.
    const int oneLine = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    const QMargins margins = contentsMargins();
    const int width = std::min(oneLine, maximumLineWidth_) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

// A layout that honours the minimum never squeezes the label below its hint.
QSize WrappingLabel::minimumSizeHint() const { return sizeHint(); }

int WrappingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    QTextLayout layout(text(), font());
    // When the margins eat the whole width, laying out at 1 pixel still gives a finite height (one
    // character per line).
    const qreal lines = LayOut(layout, std::max(1, width - margins.left() - margins.right()));
    return static_cast<int>(std::ceil(lines)) + margins.top() + margins.bottom();
}

void WrappingLabel::paintEvent(QPaintEvent *)
{
    const QRect area = contentsRect();
    QTextLayout layout(text(), font());
    const qreal height = LayOut(layout, area.width());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // Centred vertically, as the box's own label is.
    const qreal top = area.top() + std::max<qreal>(0, (area.height() - height) / 2);
    layout.draw(&painter, QPointF(area.left(), top));
}

} // namespace convtaux
