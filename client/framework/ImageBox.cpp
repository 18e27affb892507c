/*
 * Shows a picture held as bytes and lets the user replace or clear it. File and clipboard input is
 * brought to JPEG and ends in take(), which stores the bytes, redraws and emits changed();
 * setBytes() does the same without the signal, so filling the box from a record does not look like
 * an edit. The bytes are the state, and the label's pixmap is decoded from them each time. A
 * double click opens the second class, a modal window with its own decoded copy.
 */
#include "client/framework/ImageBox.h"

#include "common/Msg.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
QPixmap decode(const QByteArray& bytes) {
    QPixmap p;
    p.loadFromData(bytes);
    return p;
}
}  // namespace

ImageBox::ImageBox(QWidget* parent) : QScrollArea(parent) {
    // The label keeps the picture's size and the area scrolls; refresh() must therefore size the
    // label itself.
    setWidgetResizable(false);
    setMinimumSize(260, 180);
    img_Picture = new QLabel;
    img_Picture->setObjectName(QStringLiteral("img_Picture"));
    img_Picture->setAlignment(Qt::AlignCenter);
    img_Picture->installEventFilter(this);
    // The label covers just the picture, so the viewport is watched too for double clicks beside
    // it.
    viewport()->installEventFilter(this);
    setWidget(img_Picture);
    // The menu is built from the widget's actions, so adding them below is enough to show them.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    const QList<QPair<QString, QString>> commands = {{QStringLiteral("act_LoadPic"), QStringLiteral("载入图片...")},
                                                     {QStringLiteral("act_PastePic"), QStringLiteral("粘贴")},
                                                     {QStringLiteral("act_ClearPic"), QStringLiteral("清除")}};
    for (const auto& [name, text] : commands) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        addAction(a);
        if (name == QStringLiteral("act_LoadPic"))
            connect(a, &QAction::triggered, this, &ImageBox::chooseFile);
        else if (name == QStringLiteral("act_PastePic"))
            connect(a, &QAction::triggered, this, &ImageBox::paste);
        else
            connect(a, &QAction::triggered, this, &ImageBox::clearPicture);
    }
}

bool ImageBox::isJpeg(const QByteArray& data) {
    // Looks at the three leading bytes alone and does not decode the rest.
    return data.size() > 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 && uchar(data[2]) == 0xFF;
}

QByteArray ImageBox::asJpeg(const QByteArray& data) {
    // Returning the data as it is avoids the quality loss of encoding a JPEG again.
    if (isJpeg(data))
        return data;
    QImage image;
    if (!image.loadFromData(data))
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no transparency, so the image is brought to an opaque format first.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG");
    return out;
}

void ImageBox::setBytes(const QByteArray& bytes) {
    m_bytes = bytes;
    refresh();
}

void ImageBox::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    // This greys out the menu only; the commands check m_readOnly themselves because code can call
    // them directly.
    for (QAction* a : actions())
        a->setEnabled(!readOnly);
}

void ImageBox::take(const QByteArray& jpeg) {
    m_bytes = jpeg;
    refresh();
    emit changed();
}

bool ImageBox::loadFile(const QString& path) {
    if (m_readOnly)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray jpeg = asJpeg(f.readAll());
    // Data that is no picture leaves the present one in place and signals nothing.
    if (jpeg.isEmpty())
        return false;
    take(jpeg);
    return true;
}

void ImageBox::pasteImage(const QImage& image) {
    if (m_readOnly || image.isNull())
        return;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG");
    take(out);
}

void ImageBox::paste() {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // The read-only and null checks are left to pasteImage().
    if (mime && mime->hasImage())
        pasteImage(qvariant_cast<QImage>(mime->imageData()));
}

void ImageBox::clearPicture() {
    // An already empty box emits no changed().
    if (m_readOnly || m_bytes.isEmpty())
        return;
    take({});
}

void ImageBox::chooseFile() {
    if (m_readOnly)
        return;
    const QString file = Msg::openFile(QStringLiteral("载入图片"), QString(),
                                       QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif)"));
    // A cancelled dialog returns an empty name and stays silent; the message appears only when a
    // chosen file fails.
    if (!file.isEmpty() && !loadFile(file))
        Msg::info(QStringLiteral("对不起,图片读取失败!"));
}

void ImageBox::refresh() {
    const QPixmap p = decode(m_bytes);
    img_Picture->setPixmap(p);
    // Bytes that do not decode shrink the label to nothing, though m_bytes keeps them and
    // hasPicture() stays true.
    img_Picture->resize(p.isNull() ? QSize(0, 0) : p.size());
}

void ImageBox::showViewer() {
    if (m_bytes.isEmpty())
        return;
    Tfm_PictureView viewer(m_bytes, window());
    viewer.exec();
}

bool ImageBox::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == img_Picture || watched == viewport()) && event->type() == QEvent::MouseButtonDblClick) {
        showViewer();
        return true;
    }
    // The base class needs the other events, such as the label's resize, to update its scroll
    // bars.
    return QScrollArea::eventFilter(watched, event);
}

Tfm_PictureView::Tfm_PictureView(const QByteArray& picture, QWidget* parent) : Tfm_BaseForm(parent) {
    setObjectName(QStringLiteral("fm_PictureView"));
    setWindowTitle(QStringLiteral("显示图片"));
    auto* scroll = new QScrollArea(this);
    img_Show = new QLabel;
    img_Show->setObjectName(QStringLiteral("img_Show"));
    const QPixmap p = decode(picture);
    img_Show->setPixmap(p);
    // This scroll area does not resize its widget either, so the label takes the picture's size
    // and larger pictures scroll.
    img_Show->resize(p.size());
    scroll->setWidget(img_Show);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(scroll);
    resize(800, 600);
}
