/*
 * Collects the shots of a tour, stores their pictures as PNG files with thumbnails and renders the
 * list as index.html. A caller adds an entry, keeps the reference and fills it in; save() sets its
 * file names, and write() builds the page anew from the whole list, so it can be called after each
 * change. An entry without a file is still listed, with its error, and a non-empty file name is
 * what marks an entry as having a picture.
 */
#include "tour/ContactSheet.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
// The largest thumbnail; the maximum image size in kStyle repeats these two numbers and has to
// follow them.
const int kThumbWidth = 360;
const int kThumbHeight = 260;

// Escapes double quotes as well as angle brackets and ampersands, so the result can stand inside a
// quoted attribute.
QString esc(const QString& s) {
    return s.toHtmlEscaped();
}

const char* kStyle =
    "body{font-family:'WenQuanYi Zen Hei',sans-serif;margin:16px;background:#f4f6f9;color:#222}"
    "h1{font-size:20px}h2{font-size:17px;margin-top:28px;border-bottom:1px solid #c8d4e6}"
    ".notes{font-size:13px;color:#444}"
    ".grid{display:flex;flex-wrap:wrap;gap:14px}"
    ".shot{background:#fff;border:1px solid #cfd8e6;border-radius:4px;padding:8px;width:370px;font-size:13px}"
    ".shot img{display:block;max-width:360px;max-height:260px;border:1px solid #ddd;margin:0 auto 6px}"
    ".shot .cls{font-family:monospace;color:#1d4f91}"
    ".shot .mode{color:#666}"
    ".shot .err{color:#c00000;font-weight:bold}"
    ".shot ul{margin:4px 0 0 0;padding-left:18px;color:#8a5a00}";
}  // namespace

ContactSheet::ContactSheet(QString folder) : m_folder(std::move(folder)) {
    QDir().mkpath(m_folder);
    QDir(m_folder).mkpath(QStringLiteral("thumb"));
}

Shot& ContactSheet::add(const Shot& shot) {
    m_shots.push_back(shot);
    // Appending to a deque leaves references to its elements valid. Callers hold one entry while
    // adding others, which a vector would not allow.
    return m_shots.back();
}

bool ContactSheet::save(Shot& shot, const QPixmap& picture) {
    if (picture.isNull()) {
        shot.error = QStringLiteral("空白图像 (窗口没有画出来)");
        return false;
    }
    QString stem = shot.className + u'_' + shot.tag;
    // Each run of other characters becomes one underscore, so "report::PreviewDialog_opened" turns
    // into "report_PreviewDialog_opened" and works as a file name.
    stem.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_"));
    // The running number keeps two shots of the same class and tag apart and sorts the files in
    // tour order: the first login picture becomes 001_Tfm_Login_login.
    stem = QStringLiteral("%1_%2").arg(++m_count, 3, 10, QLatin1Char('0')).arg(stem);
    const QString file = stem + QStringLiteral(".png");
    const QString thumb = QStringLiteral("thumb/") + file;
    const QDir dir(m_folder);
    if (!picture.save(dir.filePath(file), "PNG")) {
        shot.error = QStringLiteral("写图片失败: ") + dir.filePath(file);
        return false;
    }
    // Pictures are only shrunk, with their ratio kept: 1600×1000 becomes 360×225, while one that
    // already fits is stored as it is.
    const QPixmap small = picture.width() > kThumbWidth || picture.height() > kThumbHeight
                              ? picture.scaled(kThumbWidth, kThumbHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : picture;
    small.save(dir.filePath(thumb), "PNG");
    // Set only after the full picture has been written, so a failed save leaves the entry without
    // a file.
    shot.file = file;
    shot.thumb = thumb;
    shot.size = picture.size();
    return true;
}

QStringList ContactSheet::classesShown() const {
    QStringList names;
    for (const Shot& s : m_shots)
        if (!s.file.isEmpty() && !names.contains(s.className))
            names << s.className;
    return names;
}

bool ContactSheet::write() const {
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                           "<title>jy_tour – 窗口一览</title><style>") +
            QString::fromLatin1(kStyle) + QStringLiteral("</style></head><body>\n<h1>景辕车辆管理系统 – 窗口一览</h1>\n");
    if (!m_notes.isEmpty()) {
        html += QStringLiteral("<div class=\"notes\">");
        for (const QString& n : m_notes)
            html += esc(n) + QStringLiteral("<br>\n");
        html += QStringLiteral("</div>\n");
    }
    QString group;
    bool open = false;
    for (const Shot& s : m_shots) {
        // A section starts wherever the group changes, so shots of one group have to be added
        // together or its heading appears twice. The open flag covers the first shot, whose group
        // could be empty like the initial value.
        if (s.group != group || !open) {
            if (open)
                html += QStringLiteral("</div>\n");
            group = s.group;
            html += QStringLiteral("<h2>") + esc(group) + QStringLiteral("</h2>\n<div class=\"grid\">\n");
            open = true;
        }
        // The four values go into one arg() call, which replaces the markers in a single pass;
        // with chained calls a "%2" inside a value would be replaced as well.
        html += QStringLiteral("<div class=\"shot\" data-class=\"%1\" data-mode=\"%2\" data-file=\"%3\" data-error=\"%4\">")
                    .arg(esc(s.className), esc(s.mode), esc(s.file), esc(s.error));
        if (!s.file.isEmpty())
            html += QStringLiteral("<a href=\"%1\"><img src=\"%2\" alt=\"%3\"></a>").arg(esc(s.file), esc(s.thumb), esc(s.title));
        html += QStringLiteral("<div><b>") + esc(s.title.isEmpty() ? QStringLiteral("(无标题)") : s.title) +
                QStringLiteral("</b></div><div><span class=\"cls\">") + esc(s.className) +
                QStringLiteral("</span> <span class=\"mode\">") + esc(s.mode);
        if (!s.file.isEmpty())
            html += QStringLiteral(" · %1×%2").arg(s.size.width()).arg(s.size.height());
        html += QStringLiteral("</span></div>");
        if (!s.error.isEmpty())
            html += QStringLiteral("<div class=\"err\">") + esc(s.error) + QStringLiteral("</div>");
        if (!s.messages.isEmpty()) {
            html += QStringLiteral("<ul class=\"msg\">");
            // Text is escaped before line breaks become tags; the other way round the tags
            // themselves would be escaped.
            for (const QString& m : s.messages)
                html += QStringLiteral("<li>") + esc(m).replace(u'\n', QStringLiteral("<br>")) + QStringLiteral("</li>");
            html += QStringLiteral("</ul>");
        }
        html += QStringLiteral("</div>\n");
    }
    if (open)
        html += QStringLiteral("</div>\n");
    html += QStringLiteral("</body></html>\n");

    // QSaveFile writes to a temporary file and replaces the page only in commit(), so an
    // interrupted write leaves the previous page whole. commit() also returns false when an
    // earlier write failed.
    QSaveFile f(QDir(m_folder).filePath(QStringLiteral("index.html")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(html.toUtf8());
    return f.commit();
}
