#include "client/shell/Tfm_About.h"

#include "common/AppIcons.h"
#include "common/Log.h"
#include "client/framework/Tfm_DM.h"

#include <QHBoxLayout>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Equal to the drawing canvas, so the dialog's own picture is painted at a scale of 1.
const QSize kPictureSize(240, 160);
}

// The shapes are painted from back to front, and each covers what lies beneath it: sky, road,
// body, windows, lamps, wheels. Changing the order would hide parts of the vehicle.
QPixmap Tfm_About::productPicture(const QSize& size) {
    // Drawn on a 240 x 160 canvas and scaled to the requested size.
    QPixmap pm(size);
    // A new pixmap has undefined content until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Each axis has its own factor. A size of 120 x 80 gives 0.5 for both, while 480 x 160 gives 2
    // and 1 and stretches the vehicle sideways. All coordinates below are canvas units.
    p.scale(size.width() / 240.0, size.height() / 160.0);

    // Sky and road.
    QLinearGradient sky(0, 0, 0, 160);
    sky.setColorAt(0, QColor(0x2f, 0x6f, 0xc4));
    // The last stop lies at 0.7 x 160 = 112, and the pale colour continues from there down to the
    // road, which starts at 118.
    sky.setColorAt(0.7, QColor(0xa9, 0xd0, 0xf5));
    p.fillRect(QRectF(0, 0, 240, 160), sky);
    p.fillRect(QRectF(0, 118, 240, 42), QColor(0x4a, 0x4f, 0x57));
    p.setPen(QPen(QColor(0xf2, 0xd0, 0x4b), 3, Qt::DashLine));
    p.drawLine(QPointF(0, 142), QPointF(240, 142));

    // Body.
    QPainterPath body;
    // The outline runs clockwise from the lower left corner, up over the boot and roof and down
    // the front at x = 214. In each quadTo the first point is the control point and the second the
    // end of the curve. closeSubpath() adds the straight lower edge at y = 112.
    body.moveTo(28, 112);
    body.lineTo(28, 92);
    body.quadTo(30, 82, 44, 80);
    body.lineTo(72, 78);
    body.lineTo(96, 56);
    body.quadTo(100, 52, 108, 52);
    body.lineTo(160, 52);
    body.quadTo(168, 52, 174, 58);
    body.lineTo(194, 78);
    body.lineTo(206, 80);
    body.quadTo(214, 82, 214, 92);
    body.lineTo(214, 112);
    body.closeSubpath();
    // The gradient spans y 52 to 112, the full height of the body, so moving the outline means
    // moving these two values as well.
    QLinearGradient paint(0, 52, 0, 112);
    paint.setColorAt(0, QColor(0xe8, 0x3b, 0x2e));
    paint.setColorAt(1, QColor(0x9c, 0x1d, 0x16));
    p.setPen(QPen(QColor(0x5a, 0x10, 0x0c), 2));
    p.setBrush(paint);
    p.drawPath(body);

    // Windows.
    p.setPen(Qt::NoPen);
    // The outline pen is off from here on, so windows, lamps and wheels are plain filled shapes.
    p.setBrush(QColor(0xd6, 0xec, 0xff));
    QPainterPath front;
    front.moveTo(80, 78);
    front.lineTo(100, 60);
    front.lineTo(130, 60);
    front.lineTo(130, 78);
    front.closeSubpath();
    p.drawPath(front);
    QPainterPath rear;
    rear.moveTo(136, 60);
    rear.lineTo(164, 60);
    rear.lineTo(184, 78);
    rear.lineTo(136, 78);
    rear.closeSubpath();
    p.drawPath(rear);

    // Lamps.
    p.setBrush(QColor(0xff, 0xe0, 0x6a));
    p.drawEllipse(QRectF(206, 88, 8, 8));
    p.setBrush(QColor(0xff, 0x40, 0x30));
    p.drawRect(QRectF(28, 90, 5, 8));

    // Wheels.
    for (qreal x : {70.0, 172.0}) {
        // The centre at y = 112 lies on the lower edge of the body. With a radius of 17 the tyre
        // reaches from 95 to 129, covering part of the body and standing on the road.
        p.setBrush(QColor(0x22, 0x22, 0x22));
        p.drawEllipse(QPointF(x, 112), 17, 17);
        p.setBrush(QColor(0xb8, 0xbc, 0xc2));
        p.drawEllipse(QPointF(x, 112), 7, 7);
    }
    // The painter must be finished with the pixmap before the pixmap is returned.
    p.end();
    return pm;
}

Tfm_About::Tfm_About(QWidget* parent) : Tfm_BaseForm(parent) {
    setObjectName(QStringLiteral("fm_About"));
    setWindowTitle(QStringLiteral("关于..."));

    lbl_Picture = new QLabel(this);
    lbl_Picture->setObjectName(QStringLiteral("lbl_Picture"));
    lbl_Picture->setFixedSize(kPictureSize);
    lbl_Picture->setFrameShape(QFrame::StyledPanel);
    lbl_Picture->setScaledContents(true);
    lbl_Picture->setPixmap(productPicture(kPictureSize));

    lbl_Product = new QLabel(QStringLiteral("本软件为景辕车辆管理系统网络版"), this);
    lbl_Product->setObjectName(QStringLiteral("lbl_Product"));
    QFont f = lbl_Product->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    lbl_Product->setFont(f);
    lbl_Product->setStyleSheet(QStringLiteral("color: #1d4f91;"));
    lbl_Version = new QLabel(QStringLiteral("Ver 26.1"), this);
    lbl_Version->setObjectName(QStringLiteral("lbl_Version"));

    QStringList contact{QStringLiteral("技术支持")};
    const QString company = Tfm_DM::exists() ? Tfm_DM::instance().session().CompanyName.trimmed() : QString();
    if (!company.isEmpty())
        contact << QStringLiteral("使用单位：") + company;
    contact << QStringLiteral("如有问题请联系本单位系统管理员。");
    // Where this program writes what went wrong, for whoever diagnoses it.
    if (!Log::currentPath().isEmpty())
        contact << QStringLiteral("日志文件：") + QDir::toNativeSeparators(Log::currentPath());
    lbl_Contact = new QLabel(contact.join(u'\n'), this);
    lbl_Contact->setObjectName(QStringLiteral("lbl_Contact"));
    lbl_Contact->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));

    lbl_Icon = new QLabel(this);
    lbl_Icon->setObjectName(QStringLiteral("lbl_Icon"));
    lbl_Icon->setPixmap(AppIcons::application().pixmap(QSize(48, 48)));
    lbl_Icon->setFixedSize(48, 48);
    setWindowIcon(AppIcons::application());

    auto* product = new QHBoxLayout;
    product->addWidget(lbl_Icon);
    product->addSpacing(6);
    product->addWidget(lbl_Product, 1);
    auto* text = new QVBoxLayout;
    text->addLayout(product);
    text->addWidget(lbl_Version);
    text->addSpacing(12);
    text->addWidget(lbl_Contact);
    text->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(lbl_Picture, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}
