/*
 * Paints a centred disc in the lamp's colour or a darkened form of it, and keeps the accessible
 * description in step.
 */
#include "ui/lamp.h"

#include <QPainter>

#include <algorithm>

namespace pomelux {

namespace {

const QString kLitText = QStringLiteral("点灯");
const QString kOutText = QStringLiteral("消灯");

}  // namespace

Lamp::Lamp(const QColor& colour, QWidget* parent) : QWidget(parent), m_colour(colour)
{
    setAccessibleDescription(kOutText);
}

void Lamp::setLit(bool lit)
{
    // An unchanged state causes no repaint.
    if (lit == m_lit)
        return;
    m_lit = lit;
    setAccessibleDescription(lit ? kLitText : kOutText);
    update();
}

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Shadow), 1));
    painter.setBrush(m_lit ? m_colour : m_colour.darker(400));
    // The 2 pixels leave room for the outline: a 20 x 16 widget gets a disc of 14 at (3, 1).
    const int side = std::min(width(), height()) - 2;
    painter.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
}

}  // namespace pomelux
