/*
 * Turns a status text into an image index, and an index into a colour and a drawn picture.
 * vehicle() and driver() share the same steps: a transparent canvas, the shape in the state's
 * colour, then the badge on top in a darker shade. All shapes are given as fractions of the size,
 * so they scale with it. The index is the link between the functions, and an index outside the
 * known range is treated as the last state.
 */
#include "client/boards/StatusIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace StatusIcons {
namespace {
const QColor kBlue(91, 143, 250);
const QColor kRed(251, 99, 139);
const QColor kYellow(240, 168, 0);
const QColor kSlate(80, 84, 114);

// The sign in the corner badge: a tick, an arrow, a wrench, three dots.
enum class Sign { Tick, Arrow, Wrench, Dots };

// Draws the disc with a white rim, then the sign in white over it. The pen is changed in between
// because the sign needs round ends and no fill.
void badge(QPainter& p, const QRectF& r, const QColor& colour, Sign sign) {
    p.setPen(QPen(Qt::white, r.width() * 0.12));
    p.setBrush(colour);
    p.drawEllipse(r);
    QPen pen(Qt::white, r.width() * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    // One unit is a tenth of the badge's width, so the signs keep their proportions: in a badge 20
    // wide a unit is 2, and the tick starts 5.2 left of the centre.
    const qreal u = r.width() / 10.0;
    switch (sign) {
    case Sign::Tick: {
        QPainterPath path;
        path.moveTo(c + QPointF(-2.6 * u, 0.2 * u));
        path.lineTo(c + QPointF(-0.7 * u, 2.0 * u));
        path.lineTo(c + QPointF(2.7 * u, -1.8 * u));
        p.drawPath(path);
        break;
    }
    case Sign::Arrow: {
        p.drawLine(c + QPointF(-2.6 * u, 0), c + QPointF(2.4 * u, 0));
        QPainterPath head;
        head.moveTo(c + QPointF(0.6 * u, -2.0 * u));
        head.lineTo(c + QPointF(2.6 * u, 0));
        head.lineTo(c + QPointF(0.6 * u, 2.0 * u));
        p.drawPath(head);
        break;
    }
    case Sign::Wrench: {
        p.drawLine(c + QPointF(-2.2 * u, 2.2 * u), c + QPointF(0.9 * u, -0.9 * u));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From
        // 200 the arc runs 250 degrees to 90, which leaves the jaw open at the upper left.
        p.drawArc(QRectF(c + QPointF(-0.2 * u, -3.0 * u), QSizeF(3.2 * u, 3.2 * u)), 200 * 16, 250 * 16);
        break;
    }
    case Sign::Dots:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(c + QPointF(i * 2.4 * u, 0), 0.9 * u, 0.9 * u);
        break;
    }
}

// Twice the pixels with a device pixel ratio of 2: for size 52 the pixmap has 104 pixels a side,
// but painting still uses coordinates from 0 to 52. The fill is needed because a new pixmap's
// content is undefined.
QPixmap canvas(int size) {
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    return pm;
}

// Later parts cover earlier ones, so the order tile, body, windows, light, wheels has to stay.
void carShape(QPainter& p, qreal s, const QColor& colour) {
    // A side view: cabin, body and two wheels, on a soft tile of the state's colour.
    QColor tile = colour;
    tile.setAlpha(34);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(s * 0.03, s * 0.08, s * 0.94, s * 0.86), s * 0.18, s * 0.18);

    QPainterPath body;
    body.moveTo(s * 0.10, s * 0.70);
    body.lineTo(s * 0.10, s * 0.56);
    body.quadTo(s * 0.11, s * 0.49, s * 0.19, s * 0.48);
    body.lineTo(s * 0.30, s * 0.46);
    body.lineTo(s * 0.40, s * 0.31);
    body.quadTo(s * 0.43, s * 0.28, s * 0.48, s * 0.28);
    body.lineTo(s * 0.68, s * 0.28);
    body.quadTo(s * 0.73, s * 0.28, s * 0.76, s * 0.32);
    body.lineTo(s * 0.84, s * 0.46);
    body.quadTo(s * 0.91, s * 0.48, s * 0.91, s * 0.56);
    body.lineTo(s * 0.91, s * 0.70);
    body.closeSubpath();
    p.setBrush(colour);
    p.drawPath(body);

    // Windows.
    p.setBrush(QColor(255, 255, 255, 215));
    QPainterPath front;
    front.moveTo(s * 0.62, s * 0.33);
    front.lineTo(s * 0.71, s * 0.33);
    front.lineTo(s * 0.77, s * 0.45);
    front.lineTo(s * 0.62, s * 0.45);
    front.closeSubpath();
    QPainterPath back;
    back.moveTo(s * 0.45, s * 0.33);
    back.lineTo(s * 0.58, s * 0.33);
    back.lineTo(s * 0.58, s * 0.45);
    back.lineTo(s * 0.37, s * 0.45);
    back.closeSubpath();
    p.drawPath(front);
    p.drawPath(back);

    // Lights.
    p.setBrush(QColor(255, 236, 160));
    p.drawRoundedRect(QRectF(s * 0.85, s * 0.52, s * 0.05, s * 0.04), 1, 1);

    // Wheels.
    for (const qreal x : {0.29, 0.72}) {
        p.setBrush(QColor(45, 48, 60));
        p.drawEllipse(QPointF(s * x, s * 0.71), s * 0.095, s * 0.095);
        p.setBrush(QColor(220, 223, 230));
        p.drawEllipse(QPointF(s * x, s * 0.71), s * 0.04, s * 0.04);
    }
}

// The head is a circle and the shoulders are two curves meeting under it, closed by a straight
// lower edge.
void personShape(QPainter& p, qreal s, const QColor& colour) {
    QColor tile = colour;
    tile.setAlpha(34);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
    p.setBrush(colour);
    p.drawEllipse(QPointF(s * 0.5, s * 0.36), s * 0.15, s * 0.15);
    QPainterPath shoulders;
    shoulders.moveTo(s * 0.22, s * 0.80);
    shoulders.quadTo(s * 0.22, s * 0.56, s * 0.50, s * 0.55);
    shoulders.quadTo(s * 0.78, s * 0.56, s * 0.78, s * 0.80);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
}
}  // namespace

// Surrounding blanks are ignored; an empty or unknown status gives 3.
int vehicleImage(const QString& status) {
    const QString s = status.trimmed();
    if (s == QStringLiteral("可用"))
        return 0;
    if (s == QStringLiteral("出车"))
        return 1;
    if (s == QStringLiteral("维修"))
        return 2;
    return 3;
}

// The names stand in the order of the indices from vehicleImage(), which stays within 0 to 3, so
// the lookup cannot run past the array.
QString vehicleState(const QString& status) {
    static const QString names[] = {QStringLiteral("可用"), QStringLiteral("出车"), QStringLiteral("维修"),
                                    QStringLiteral("其它")};
    return names[vehicleImage(status)];
}

int driverImage(const QString& status) {
    const QString s = status.trimmed();
    if (s == QStringLiteral("空闲"))
        return 0;
    if (s == QStringLiteral("出车"))
        return 1;
    return 2;
}

QColor vehicleColour(int image) {
    switch (image) {
    case 0:
        return kBlue;
    case 1:
        return kRed;
    case 2:
        return kYellow;
    default:
        return kSlate;
    }
}

QColor driverColour(int image) {
    switch (image) {
    case 0:
        return kBlue;
    case 1:
        return kRed;
    default:
        return kSlate;
    }
}

QPixmap vehicle(int image, int size) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = vehicleColour(image);
    carShape(p, size, colour);
    static const Sign signs[] = {Sign::Tick, Sign::Arrow, Sign::Wrench, Sign::Dots};
    // The signs are in index order; -1 or 7, say, takes entry 3, the dots, matching the default
    // colour.
    badge(p, QRectF(size * 0.64, size * 0.0, size * 0.34, size * 0.34), colour.darker(115), signs[image < 0 || image > 3 ? 3 : image]);
    return pm;
}

QPixmap driver(int image, int size) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = driverColour(image);
    personShape(p, size, colour);
    static const Sign signs[] = {Sign::Tick, Sign::Arrow, Sign::Dots};
    // Drivers have no wrench, so the dots are entry 2 here and the limit differs from the one in
    // vehicle().
    badge(p, QRectF(size * 0.62, size * 0.0, size * 0.38, size * 0.38), colour.darker(115), signs[image < 0 || image > 2 ? 2 : image]);
    return pm;
}

}  // namespace StatusIcons
