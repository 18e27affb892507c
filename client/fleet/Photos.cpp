#include "client/fleet/Photos.h"

#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/fleet/FleetBook.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSaveFile>
#include <QVBoxLayout>

const PhotoKind& PhotoKind::vehicle() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The strings are the photo table, its owner column and the word put into messages.
    static const PhotoKind k{QStringLiteral("TCARIMAGE"), QStringLiteral("CARID"), QStringLiteral("车辆")};
    return k;
}

const PhotoKind& PhotoKind::staff() {
    static const PhotoKind k{QStringLiteral("TDRIVERIMAGE"), QStringLiteral("PID"), QStringLiteral("职员")};
    return k;
}

namespace Photos {

QString openFilter() {
    return QStringLiteral("JPG文件 (*.jpg *.jpeg)");
}

bool addFromFile(const PhotoKind& kind, const QVariant& owner, const QString& name) {
    const QString file = Msg::openFile(QStringLiteral("打开"), QString(), openFilter());
    if (file.isEmpty())
        return false;
    const QString failed = QStringLiteral("对不起,添加") + kind.what + QStringLiteral("图片资料失败!");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        Msg::info(failed);
        return false;
    }
    const QByteArray bytes = f.readAll();  // stored unchanged
    f.close();
    try {
        FleetBook::addPhoto(Tfm_DM::instance().connection(), kind.table, kind.owner, owner, bytes);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        Msg::info(failed);
        return false;
    }
    Msg::info(QStringLiteral("添加〖") + name + QStringLiteral("〗的图片成功!"));
    return true;
}

}  // namespace Photos

// ---- viewer

Tfm_ShowPic::Tfm_ShowPic(QWidget* parent) : Tfm_BaseForm(parent) {
    setObjectName(QStringLiteral("fm_ShowPic"));
    setWindowTitle(QStringLiteral("图片查看"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scr_Show"));
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignCenter);
    img_Show = new QLabel;
    img_Show->setObjectName(QStringLiteral("img_Show"));
    m_scroll->setWidget(img_Show);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_scroll);
    // The window opens maximized; this is the size it takes when restored.
    resize(800, 600);
    setWindowState(Qt::WindowMaximized);
}

void Tfm_ShowPic::setPicture(const QPixmap& picture) {
    img_Show->setPixmap(picture);
    // The scroll area does not size its widget here, so the label must be given the picture's size
    // by hand. That also brings up scroll bars for a picture larger than the window.
    img_Show->resize(picture.size());
}

// ---- photo strip

namespace {
constexpr int kThumbWidth = 60;
constexpr int kThumbHeight = 39;

QPixmap decode(const QByteArray& bytes) {
    QPixmap p;
    // Tries JPG first, then lets Qt work out the format from the content. If both fail the pixmap
    // is null, which load and showLarge check for.
    if (!p.loadFromData(bytes, "JPG"))
        p.loadFromData(bytes);  // a picture of another kind that was stored as .jpg
    return p;
}
}  // namespace

PhotoStrip::PhotoStrip(const PhotoKind& kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    setObjectName(QStringLiteral("pnl_Photo"));
    img_Photo = new QLabel(this);
    img_Photo->setObjectName(QStringLiteral("img_Photo"));
    img_Photo->setAlignment(Qt::AlignCenter);
    img_Photo->setMinimumSize(240, 160);
    // With the Ignored policy the shown picture has no say in the label's size. Otherwise a large
    // photo would push the window wider, while showLarge fits the photo to the room there is.
    img_Photo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    img_Photo->setFrameShape(QFrame::StyledPanel);
    img_Photo->setStyleSheet(QStringLiteral("QLabel#img_Photo { background-color: white; }"));
    // A QLabel has no signal for clicks, so this label and the thumbnails are watched through
    // eventFilter.
    img_Photo->installEventFilter(this);
    img_Photo->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* saveAs = new QAction(QStringLiteral("图片另存为..."), img_Photo);
    saveAs->setObjectName(QStringLiteral("act_SavePic"));
    connect(saveAs, &QAction::triggered, this, &PhotoStrip::saveCurrentAs);
    img_Photo->addAction(saveAs);

    m_strip = new QScrollArea(this);
    m_strip->setObjectName(QStringLiteral("scr_Thumbs"));
    m_strip->setWidgetResizable(true);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // 39 + 26 = 65 pixels. A thumbnail with the 2-pixel margins above and below takes 43, which
    // leaves 22 for the frame and the horizontal scroll bar.
    m_strip->setFixedHeight(kThumbHeight + 26);
    m_stripBody = new QWidget;
    m_stripLayout = new QHBoxLayout(m_stripBody);
    m_stripLayout->setContentsMargins(2, 2, 2, 2);
    m_stripLayout->setSpacing(4);
    // The stretch stays the last item and pushes the thumbnails to the left; load inserts each one
    // just before it.
    m_stripLayout->addStretch();
    m_strip->setWidget(m_stripBody);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_strip);
    v->addWidget(img_Photo, 1);
}

// The labels, the photos and the index go together: an old m_current over an emptied list would
// make showLarge read past its end. Deleting a label also takes it out of the strip's layout.
void PhotoStrip::clear() {
    qDeleteAll(m_thumbs);
    m_thumbs.clear();
    m_photos.clear();
    m_current = -1;
    img_Photo->clear();
}

bool PhotoStrip::load(const QVariant& owner) {
    clear();
    QList<FleetBook::PhotoRow> rows;
    try {
        rows = FleetBook::photos(Tfm_DM::instance().connection(), m_kind.table, m_kind.owner, owner);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        Msg::info(QStringLiteral("对不起,读取") + m_kind.what + QStringLiteral("图片资料失败!"));
        return false;
    }
    for (int r = 0; r < rows.size(); ++r) {
        Photo p;
        p.key = rows[r].key;
        p.bytes = rows[r].bytes;
        p.picture = decode(p.bytes);
        auto* thumb = new QLabel(m_stripBody);
        thumb->setObjectName(QStringLiteral("img_Thumb") + QString::number(r + 1));
        thumb->setFixedSize(kThumbWidth, kThumbHeight);
        thumb->setScaledContents(true);  // stretched
        thumb->setFrameShape(QFrame::Box);
        if (!p.picture.isNull())
            thumb->setPixmap(p.picture);
        thumb->setCursor(Qt::PointingHandCursor);
        thumb->setToolTip(QString::number(r + 1));
        thumb->installEventFilter(this);
        m_stripLayout->insertWidget(m_stripLayout->count() - 1, thumb);
        m_thumbs << thumb;
        m_photos << p;
    }
    if (!m_photos.isEmpty())
        showPhoto(0);
    return true;
}

QWidget* PhotoStrip::thumbnail(int index) const {
    // value gives a null pointer for an index out of range, where the index operator would not
    // allow one.
    return m_thumbs.value(index);
}

void PhotoStrip::showPhoto(int index) {
    // An index out of range leaves the selection as it is, so m_current stays either -1 or a valid
    // position.
    if (index < 0 || index >= m_photos.size())
        return;
    m_current = index;
    showLarge();
}

void PhotoStrip::showLarge() {
    if (m_current < 0) {
        img_Photo->clear();
        return;
    }
    const QPixmap& p = m_photos[m_current].picture;
    if (p.isNull()) {
        img_Photo->clear();
        return;
    }
    const QSize room = img_Photo->contentsRect().size();
    // Larger photos are shrunk, smaller ones keep their size: in a room of 400 x 300, one of 1600
    // x 900 is shown at 400 x 225 and one of 200 x 100 as it is. Scaling starts from the full
    // picture each time, so repeated resizing does not blur it.
    if (p.width() > room.width() || p.height() > room.height())
        img_Photo->setPixmap(p.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        img_Photo->setPixmap(p);
}

void PhotoStrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The fitted size depends on the room, so the picture is scaled again whenever the strip
    // changes size.
    showLarge();
}

QVariant PhotoStrip::currentKey() const {
    return m_current < 0 ? QVariant() : m_photos[m_current].key;
}

QByteArray PhotoStrip::currentBytes() const {
    return m_current < 0 ? QByteArray() : m_photos[m_current].bytes;
}

bool PhotoStrip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // The cast serves only to compare pointers; the large picture's label is not in the list
        // and gives -1. Other mouse buttons pass through, so the context menu still works.
        const int i = int(m_thumbs.indexOf(static_cast<QLabel*>(watched)));
        if (i >= 0 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            showPhoto(i);
            return true;
        }
    }
    if (watched == img_Photo && event->type() == QEvent::MouseButtonDblClick) {
        openViewer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PhotoStrip::openViewer() {
    if (m_current < 0)
        return;
    // Gets the full picture, not the scaled copy from the label. The viewer lives on the stack,
    // which works because exec returns only after it is closed.
    Tfm_ShowPic viewer(window());
    viewer.setPicture(m_photos[m_current].picture);
    viewer.exec();
}

void PhotoStrip::saveCurrentAs() {
    if (m_current < 0)
        return;
    const QString folder = QDir(Tfm_DM::programDir()).filePath(QStringLiteral("Export"));
    // Created before the dialog opens, so that the proposed folder exists.
    QDir().mkpath(folder);
    const QString proposed = QDir(folder).filePath(
        QStringLiteral("Img_") + Tfm_DM::instance().now().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".jpg"));
    QString file = Msg::saveFile(QStringLiteral("图片另存为"), proposed, QStringLiteral("JPG文件 (*.jpg)"));
    if (file.isEmpty())
        return;
    // A name typed without a suffix gets one: "a" becomes "a.jpg", while "a.png" is kept. The
    // bytes written are the same in both cases.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".jpg");
    QSaveFile out(file);
    const QByteArray& bytes = m_photos[m_current].bytes;
    // QSaveFile writes to a temporary file and replaces the target only on commit. If opening
    // fails, the write is short or the commit fails, a file already there under that name keeps
    // its content.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        Msg::info(QStringLiteral("对不起,图片保存失败!"));
        return;
    }
    Msg::info(QStringLiteral("保存成功"));
}
