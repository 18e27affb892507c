#pragma once
#include "client/framework/Tfm_BaseForm.h"

#include <QByteArray>
#include <QScrollArea>

class QImage;
class QLabel;

// A picture kept in a binary column, shown at its own size inside a scroll box. Its context
// menu loads a picture file, pastes the clipboard's picture or clears it; a double click shows
// the picture at full size ("显示图片"). The column always holds a JPEG image: a JPEG file is
// kept byte for byte, any other picture is stored as JPEG.
class ImageBox : public QScrollArea {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray& bytes);  // shows what the column holds, no change signalled
    bool hasPicture() const { return !m_bytes.isEmpty(); }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // The user's commands (nothing happens while read-only).
    bool loadFile(const QString& path);
    void pasteImage(const QImage& image);
    void paste();  // the clipboard's picture
    void clearPicture();
    void chooseFile();  // asks for a file through the message service
    // The full-size viewer; nothing without a picture.
    void showViewer();

    // The bytes as stored: JPEG data unchanged, another picture re-encoded as JPEG, data that
    // is no picture empty.
    static QByteArray asJpeg(const QByteArray& data);
    static bool isJpeg(const QByteArray& data);

    QLabel* img_Picture;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take(const QByteArray& jpeg);
    void refresh();
    QByteArray m_bytes;
    bool m_readOnly = false;
};

// "显示图片": one picture at full size.
class Tfm_PictureView : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_PictureView(const QByteArray& picture, QWidget* parent = nullptr);
    QLabel* img_Show;
};
