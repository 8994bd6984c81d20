/*
 * Draws a round indicator light into a transparent square pixmap with a radial gradient, reddish
 * when lit and grey when dark.
 */
#include "LedPictures.h"

#include <QPainter>
#include <QRadialGradient>

QPixmap LedPicture(bool AOn, int ASize) {
    QPixmap picture(ASize, ASize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(1, 1, ASize - 2, ASize - 2);
    // The highlight is shifted up and left by a sixth of the size, with a radius of size/1.6; for
    // 16 pixels this gives a centre of (5.33, 5.33) and a radius of 10.
    QRadialGradient light(body.center() - QPointF(ASize / 6.0, ASize / 6.0), ASize / 1.6);
    if (AOn) {
        light.setColorAt(0, QColor(255, 255, 200));
        light.setColorAt(0.35, QColor(255, 60, 40));
        light.setColorAt(1, QColor(150, 0, 0));
    } else {
        light.setColorAt(0, QColor(235, 235, 235));
        light.setColorAt(0.4, QColor(150, 150, 150));
        light.setColorAt(1, QColor(80, 80, 80));
    }
    painter.setBrush(light);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.drawEllipse(body);
    return picture;
}
