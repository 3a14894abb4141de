/*
 * Draws the administrator shield at 16, 24 and 32 pixels into one icon: an outline path scaled to
 * the size, four quarters filled inside it as a clip, then a dark stroke along the outline.
 */
#include "app/ShieldIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Every point is a fraction of size; at 32 pixels the top point is (16, 1.28) and the bottom tip
// (16, 30.72).
QPainterPath shieldOutline(qreal size) {
    QPainterPath path;
    const qreal w = size;
    path.moveTo(w * 0.5, w * 0.04);
    path.cubicTo(w * 0.68, w * 0.14, w * 0.82, w * 0.16, w * 0.92, w * 0.16);
    path.cubicTo(w * 0.92, w * 0.56, w * 0.80, w * 0.80, w * 0.5, w * 0.96);
    path.cubicTo(w * 0.20, w * 0.80, w * 0.08, w * 0.56, w * 0.08, w * 0.16);
    path.cubicTo(w * 0.18, w * 0.16, w * 0.32, w * 0.14, w * 0.5, w * 0.04);
    path.closeSubpath();
    return path;
}

// Quartered blue and gold, as the platform's own marker looks.
QPixmap shieldPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = shieldOutline(size);
    painter.setClipPath(outline);
    const qreal half = size / 2.0;
    const QColor blue(36, 82, 170);
    const QColor gold(240, 190, 40);
    painter.fillRect(QRectF(0, 0, half, half), blue);
    painter.fillRect(QRectF(half, 0, half, half), gold);
    painter.fillRect(QRectF(0, half, half, half), gold);
    painter.fillRect(QRectF(half, half, half, half), blue);
    // Clipping goes off so the stroke, half of which lies outside the outline, is drawn whole; its
    // width is size/16, 2 pixels at 32.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(40, 40, 40), size / 16.0));
    painter.drawPath(outline);
    return pixmap;
}

}  // namespace

QIcon AdministratorShieldIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32}) icon.addPixmap(shieldPixmap(size));
    return icon;
}
