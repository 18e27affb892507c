#pragma once
#include <QSize>
#include <QString>
#include <QStringList>

#include <deque>

class QPixmap;

// One picture of the tour (or the reason there is none).
struct Shot {
    QString group;      // the section of the sheet ("主窗口", "列表窗口", …)
    QString title;      // the window's caption
    QString className;  // the window class ("Tfm_Department")
    QString mode;       // how it was opened ("标签页", "编辑", "添加", "打印预览", …)
    QString tag;        // the same in a word for the file name ("tab", "edit", "add", "preview", …)
    QString file;       // the picture, relative to the sheet; empty when none was taken
    QString thumb;      // its thumbnail
    QSize size;
    QString error;      // why there is no picture
    QStringList messages;  // message boxes shown while the window was open
};

// The contact sheet: the pictures in an output folder and index.html listing them with their
// window, class and mode and the messages that came up. The page is written again after each
// window, so an interrupted tour still leaves a sheet of what it saw.
class ContactSheet {
public:
    explicit ContactSheet(QString folder);

    const QString& folder() const { return m_folder; }
    // A new entry; the reference stays valid while the sheet lives.
    Shot& add(const Shot& shot);
    // Saves the picture of an entry (PNG and thumbnail); false after a write error.
    bool save(Shot& shot, const QPixmap& picture);
    const std::deque<Shot>& shots() const { return m_shots; }

    // Classes that have at least one picture.
    QStringList classesShown() const;
    // Notes printed at the top of the page (timing, classes without a command, …).
    void setNotes(const QStringList& notes) { m_notes = notes; }

    bool write() const;

private:
    QString m_folder;
    std::deque<Shot> m_shots;
    QStringList m_notes;
    int m_count = 0;
};
