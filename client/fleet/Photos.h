#pragma once
#include "client/framework/Tfm_BaseForm.h"

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;

// Where the photos of one kind of record live and how its messages name them.
struct PhotoKind {
    QString table;  // "TCARIMAGE"
    QString owner;  // "CARID": the record's key
    QString what;   // "车辆" / "职员", as in "对不起,添加车辆图片资料失败!"

    static const PhotoKind& vehicle();
    static const PhotoKind& staff();
};

namespace Photos {
// The file dialog's filter for pictures to add.
QString openFilter();
// Asks for one JPEG file and stores its bytes unchanged as a photo of the record `owner`;
// `name` (plate or person) goes into the success message. Cancelling does nothing.
// Returns true when a photo was added.
bool addFromFile(const PhotoKind& kind, const QVariant& owner, const QString& name);
}  // namespace Photos

// "图片查看": a picture at its natural size with scroll bars, maximised.
class Tfm_ShowPic : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_ShowPic(QWidget* parent = nullptr);
    void setPicture(const QPixmap& picture);
    QLabel* img_Show;

private:
    QScrollArea* m_scroll;
};

// The photo strip of an editor's tab "图片资料": thumbnails of 60 × 39 in a scrolling row,
// 4 pixels apart, and the picture shown large. Clicking a thumbnail shows it large; a double
// click on the large picture opens the viewer; its context menu saves it ("图片另存为...").
class PhotoStrip : public QWidget {
    Q_OBJECT
public:
    explicit PhotoStrip(const PhotoKind& kind, QWidget* parent = nullptr);

    // Reloads the photos of a record (the large picture shows the first); false after a
    // failed read (told to the user).
    bool load(const QVariant& owner);
    void clear();
    int count() const { return int(m_photos.size()); }
    // The photo shown large: its position (-1: none), its key and bytes.
    int current() const { return m_current; }
    QVariant currentKey() const;
    QByteArray currentBytes() const;
    void showPhoto(int index);
    QWidget* thumbnail(int index) const;

    // "图片另存为...": into the folder "Export" beside the program (created when missing).
    void saveCurrentAs();
    void openViewer();

    QLabel* img_Photo;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Photo {
        QVariant key;
        QByteArray bytes;
        QPixmap picture;
    };
    void showLarge();
    PhotoKind m_kind;
    QList<Photo> m_photos;
    QList<QLabel*> m_thumbs;
    int m_current = -1;
    QScrollArea* m_strip;
    QWidget* m_stripBody;
    QHBoxLayout* m_stripLayout;
};
