/*
 * Shows a laid-out document one page at a time and offers paging, zoom, printing, export and a
 * changed page setup. The dialog owns the document, the current page (from 0) and the zoom;
 * PageView keeps no copy and reads them on each paint. Page and zoom changes go through setPage()
 * and setZoom(), which limit the value and call refresh() to bring the toolbar, warnings and view
 * in line. A new page setup is handed to the relayout callback, whose document replaces the old
 * one. Printing and export work on the document, so the zoom has no effect on them.
 */
#include "report/PreviewDialog.h"

#include "report/ExcelExport.h"
#include "common/Msg.h"
#include "report/PageSetupDialog.h"
#include "report/Painter.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace report {

namespace {

// One function for the whole program, created on first use with the desktop's default application
// as its action. It is returned by reference so that setFileOpener() can replace it.
std::function<void(const QString&)>& opener() {
    static std::function<void(const QString&)> f = [](const QString& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return f;
}

constexpr int kGap = 12;  // pixels of grey around the sheet

}  // namespace

// The current page on a grey desk.
class PageView : public QWidget {
public:
    // The owner must already be far enough built to answer for its document, page and zoom by the
    // time the view is sized or painted.
    explicit PageView(PreviewDialog* owner) : QWidget(owner), m_owner(owner) {
        setObjectName(QStringLiteral("pnl_Page"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        setPalette(pal);
    }

    // At 100% on a 96 dpi screen this is 3.78, so the sheet appears in its nominal size.
    double pxPerMm() const { return m_owner->zoom() * logicalDpiX() / 25.4; }

    // Must run after each change of document, page or zoom. A4 upright at 100% and 96 dpi is 793 +
    // 24 = 817 pixels wide. The explicit update() is needed because a page change alone leaves the
    // size as it was and would cause no repaint.
    void updateSize() {
        const Document& d = m_owner->document();
        const double s = pxPerMm();
        setFixedSize(int(d.page.width() * s) + 2 * kGap, int(d.page.height() * s) + 2 * kGap);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const Document& d = m_owner->document();
        const double s = pxPerMm();
        const QRectF sheet(kGap, kGap, d.page.width() * s, d.page.height() * s);
        p.fillRect(sheet.translated(3, 3), QColor(0x40, 0x40, 0x40));
        p.fillRect(sheet, Qt::white);
        // Without any page nothing is drawn here and the white sheet stays empty.
        drawPage(p, d, m_owner->currentPage(), s, sheet.topLeft());
    }

    // With Ctrl the wheel zooms; 1.25 and 0.8 are inverse, so one step up and one down lead back
    // to the same zoom. Otherwise the event goes on so that the scroll area can scroll.
    void wheelEvent(QWheelEvent* e) override {
        if (e->modifiers() & Qt::ControlModifier) {
            m_owner->setZoom(m_owner->zoom() * (e->angleDelta().y() > 0 ? 1.25 : 0.8));
            e->accept();
            return;
        }
        QWidget::wheelEvent(e);
    }

private:
    PreviewDialog* m_owner;
};

// Applies to all previews. An empty function turns off opening files after an export.
void PreviewDialog::setFileOpener(std::function<void(const QString&)> f) {
    opener() = std::move(f);
}

// The action is also added to the dialog itself, so its shortcut works independently of the
// toolbar. refresh() finds some actions by the object name set here.
QAction* PreviewDialog::action(const char* name, const QString& text, const QKeySequence& key) {
    auto* a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    addAction(a);
    return a;
}

PreviewDialog::PreviewDialog(Document doc, Relayout relayout, QWidget* parent)
    : QDialog(parent), m_doc(std::move(doc)), m_relayout(std::move(relayout)) {
    setObjectName(QStringLiteral("fm_Preview"));
    setWindowTitle(m_doc.name.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - ") + m_doc.name);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1000, 760);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tb_Preview"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    QAction* first = action("act_First", QStringLiteral("首页"), QKeySequence(Qt::CTRL | Qt::Key_Home));
    QAction* prior = action("act_Prior", QStringLiteral("上一页"), QKeySequence(Qt::Key_PageUp));
    QAction* next = action("act_Next", QStringLiteral("下一页"), QKeySequence(Qt::Key_PageDown));
    QAction* last = action("act_Last", QStringLiteral("末页"), QKeySequence(Qt::CTRL | Qt::Key_End));
    QAction* zoomIn = action("act_ZoomIn", QStringLiteral("放大"), QKeySequence(Qt::CTRL | Qt::Key_Plus));
    QAction* zoomOut = action("act_ZoomOut", QStringLiteral("缩小"), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QAction* width = action("act_PageWidth", QStringLiteral("页宽"));
    QAction* whole = action("act_WholePage", QStringLiteral("整页"));
    QAction* setup = action("act_PageSetup", QStringLiteral("页面设置"));
    QAction* printAct = action("act_Print", QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction* pdf = action("act_ExportPdf", QStringLiteral("导出PDF"));
    // The printed pages, one sheet each; the list's "数据导出" writes the data itself.
    QAction* xlsx = action("act_ExportExcel", QStringLiteral("导出Excel(按页)"));
    xlsx->setToolTip(QStringLiteral("按打印页面导出,每页一个工作表;要导出数据请用列表的“数据导出”"));
    // As a shortcut Escape triggers this action, which ends the dialog with accept() rather than
    // the usual reject().
    QAction* close = action("act_Close", QStringLiteral("关闭"), QKeySequence(Qt::Key_Escape));

    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("spn_Page"));
    m_pageBox->setMinimum(1);
    m_pageBox->setMinimumWidth(64);
    m_pageCount = new QLabel(bar);
    m_pageCount->setObjectName(QStringLiteral("lbl_PageCount"));
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("cmb_Zoom"));
    // These texts are both parsed by zoomTo() and searched for by refresh(), so they must keep the
    // form of a whole number followed by "%".
    for (const char* z : {"50%", "75%", "100%", "125%", "150%", "200%", "300%"})
        m_zoomBox->addItem(QLatin1String(z));
    m_zoomBox->addItem(QStringLiteral("页宽"));
    m_zoomBox->addItem(QStringLiteral("整页"));

    bar->addAction(printAct);
    bar->addAction(setup);
    bar->addSeparator();
    bar->addAction(first);
    bar->addAction(prior);
    bar->addWidget(new QLabel(QStringLiteral(" 第 "), bar));
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pageCount);
    bar->addAction(next);
    bar->addAction(last);
    bar->addSeparator();
    bar->addAction(zoomOut);
    bar->addWidget(m_zoomBox);
    bar->addAction(zoomIn);
    bar->addAction(width);
    bar->addAction(whole);
    bar->addSeparator();
    bar->addAction(pdf);
    bar->addAction(xlsx);
    bar->addSeparator();
    bar->addAction(close);

    m_view = new PageView(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sb_Preview"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The scroll area becomes the owner of the view from here on.
    m_scroll->setWidget(m_view);

    // Names in the template that matched nothing, pictures that could not be read.
    m_warnings = new QLabel(this);
    m_warnings->setObjectName(QStringLiteral("lbl_Warnings"));
    m_warnings->setWordWrap(true);
    m_warnings->setContentsMargins(6, 3, 6, 3);
    m_warnings->setStyleSheet(QStringLiteral("color: #A00000;"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_warnings);

    connect(first, &QAction::triggered, this, [this] { setPage(0); });
    connect(prior, &QAction::triggered, this, [this] { setPage(m_page - 1); });
    connect(next, &QAction::triggered, this, [this] { setPage(m_page + 1); });
    connect(last, &QAction::triggered, this, [this] { setPage(m_doc.pageCount() - 1); });
    connect(zoomIn, &QAction::triggered, this, [this] { setZoom(m_zoom * 1.25); });
    connect(zoomOut, &QAction::triggered, this, [this] { setZoom(m_zoom / 1.25); });
    connect(width, &QAction::triggered, this, [this] { zoomTo(QStringLiteral("页宽")); });
    connect(whole, &QAction::triggered, this, [this] { zoomTo(QStringLiteral("整页")); });
    connect(setup, &QAction::triggered, this, [this] { pageSetup(); });
    connect(printAct, &QAction::triggered, this, [this] { print(); });
    connect(pdf, &QAction::triggered, this, [this] { exportPdf(); });
    connect(xlsx, &QAction::triggered, this, [this] { exportExcel(); });
    connect(close, &QAction::triggered, this, &QDialog::accept);
    // The box counts pages from 1, m_page from 0. valueChanged also fires when code sets the
    // value, which is why refresh() blocks it.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    // textActivated comes only from a choice by the user, and also when the same entry is chosen
    // again, so "页宽" can be reapplied after the window was resized.
    connect(m_zoomBox, &QComboBox::textActivated, this, [this](const QString& t) { zoomTo(t); });
    // Without a callback no new layout can be made, so the action stays grey.
    setup->setEnabled(bool(m_relayout));

    // Has to come last: it uses the page box, labels, view and named actions created above.
    refresh();
}

PreviewDialog::~PreviewDialog() = default;

// Brings all controls in line with m_doc, m_page and m_zoom. An empty document counts as one page
// here so that the range stays valid, while the label shows the true count of 0.
void PreviewDialog::refresh() {
    const int n = std::max(1, m_doc.pageCount());
    m_page = std::clamp(m_page, 0, n - 1);
    {
        // Changing the maximum or value would otherwise emit valueChanged and lead through
        // setPage() back into this method.
        QSignalBlocker b(m_pageBox);
        // The maximum goes first, since the box cuts a value down to the maximum it has at that
        // moment.
        m_pageBox->setMaximum(n);
        m_pageBox->setValue(m_page + 1);
    }
    m_pageCount->setText(QStringLiteral(" / %1 页 ").arg(m_doc.pageCount()));
    m_warnings->setText(QStringLiteral("模板提示：") + m_doc.warnings.join(QStringLiteral("；")));
    m_warnings->setVisible(!m_doc.warnings.isEmpty());
    {
        QSignalBlocker b(m_zoomBox);
        m_zoomBox->setEditText(QString());
        // 1.25 gives "125%", which is in the list. A zoom of 1.22 has no entry and leaves the
        // selection alone, so after "页宽" the box goes on showing "页宽".
        const QString z = QStringLiteral("%1%").arg(qRound(m_zoom * 100));
        const int i = m_zoomBox->findText(z);
        m_zoomBox->setCurrentIndex(i >= 0 ? i : m_zoomBox->currentIndex());
    }
    // The names must match those given in the constructor; findChild() returns null for an unknown
    // one and the call would crash.
    findChild<QAction*>(QStringLiteral("act_First"))->setEnabled(m_page > 0);
    findChild<QAction*>(QStringLiteral("act_Prior"))->setEnabled(m_page > 0);
    findChild<QAction*>(QStringLiteral("act_Next"))->setEnabled(m_page < n - 1);
    findChild<QAction*>(QStringLiteral("act_Last"))->setEnabled(m_page < n - 1);
    m_view->updateSize();
}

// Takes any number: -1 from the first page or one past the last is pulled back into range and then
// ends as no change. That also stops the page box and this method from calling each other.
void PreviewDialog::setPage(int page) {
    const int n = std::max(1, m_doc.pageCount());
    const int p = std::clamp(page, 0, n - 1);
    if (p == m_page)
        return;
    m_page = p;
    refresh();
    // A new page is read from its top; the horizontal position is kept.
    m_scroll->verticalScrollBar()->setValue(0);
}

// Limits the zoom to 10% up to 800%, which also catches negative results when the window is too
// small for zoomTo().
void PreviewDialog::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    refresh();
}

// Accepts the two fitting modes or a percentage. Fitting is computed once from the present
// viewport and does not follow a later resize.
void PreviewDialog::zoomTo(const QString& choice) {
    const double mmToPx = m_view->logicalDpiX() / 25.4;
    const QSize area = m_scroll->viewport()->size();
    if (choice == QStringLiteral("页宽")) {
        // The grey border on both sides and 4 spare pixels are taken off first. With a viewport
        // 1000 pixels wide, A4 upright and 96 dpi this is 972 / 793.7, about 1.22.
        setZoom((area.width() - 2 * kGap - 4) / (m_doc.page.width() * mmToPx));
    } else if (choice == QStringLiteral("整页")) {
        // The smaller of the two factors makes both directions fit.
        setZoom(std::min((area.width() - 2 * kGap - 4) / (m_doc.page.width() * mmToPx),
                         (area.height() - 2 * kGap - 4) / (m_doc.page.height() * mmToPx)));
    } else {
        // "75%" becomes 75 and then 0.75. Text that is no number, or not above 0, leaves the zoom
        // unchanged.
        QString t = choice;
        t.remove(u'%');
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        if (ok && v > 0)
            setZoom(v / 100.0);
    }
}

// Gives plain Home and End the effect of the Ctrl shortcuts. Keys get here only when the focused
// child has not used them itself, as the page box does while editing.
void PreviewDialog::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Home:
        setPage(0);
        return;
    case Qt::Key_End:
        setPage(m_doc.pageCount() - 1);
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

QString PreviewDialog::suggestedPath(const QString& suffix) const {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    QString name = m_doc.name.isEmpty() ? QStringLiteral("报表") : m_doc.name;
    // Characters that Windows does not allow in file names; a document "A/B:1" is suggested as
    // "A_B_1.pdf".
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    for (QChar c : bad)
        name.replace(c, u'_');
    return QDir(dir).filePath(name + suffix);
}

void PreviewDialog::opened(const QString& path) {
    if (opener())
        opener()(path);
}

// An empty path asks the user, a given one skips the question. Returns false both when the user
// cancels and when writing fails; only a failure shows a message.
bool PreviewDialog::exportPdf(QString path) {
    if (path.isEmpty())
        path = Msg::saveFile(QStringLiteral("导出PDF"), suggestedPath(QStringLiteral(".pdf")),
                             QStringLiteral("PDF文件 (*.pdf)"));
    if (path.isEmpty())
        return false;
    // Only a name without any suffix is extended, so one the user typed is respected.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QString error;
    if (!writePdf(m_doc, path, &error)) {
        Msg::info(QStringLiteral("对不起,导出PDF文件失败,\r") + error);
        return false;
    }
    opened(path);
    return true;
}

// Same steps as exportPdf(), with the file written by writeXlsx().
bool PreviewDialog::exportExcel(QString path) {
    if (path.isEmpty())
        path = Msg::saveFile(QStringLiteral("导出Excel(按页)"), suggestedPath(QStringLiteral(".xlsx")),
                             QStringLiteral("Excel文件 (*.xlsx)"));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    QString error;
    if (!writeXlsx(m_doc, path, &error)) {
        Msg::info(QStringLiteral("对不起,导出Excel文件失败,\r") + error);
        return false;
    }
    opened(path);
    return true;
}

// Starts from the setup of the document on show, so repeated changes build on each other.
bool PreviewDialog::pageSetup() {
    if (!m_relayout)
        return false;
    PageSetupDialog dlg(m_doc.page, this);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    return applyPageSetup(dlg.setup());
}

bool PreviewDialog::applyPageSetup(const PageSetup& setup) {
    if (!m_relayout)
        return false;
    // The callback returns nothing when it could not or would not lay out again; the old document,
    // page and view then stay as they are.
    std::optional<Document> d = m_relayout(setup);
    if (!d)
        return false;
    m_doc = std::move(*d);
    // Page breaks may fall elsewhere in the new layout, so the old page number has lost its
    // meaning.
    m_page = 0;
    refresh();
    return true;
}

bool PreviewDialog::print() {
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog is created so that it opens with the document's paper and orientation.
    // printDocument() applies them once more, so the document's layout wins over a paper chosen in
    // the dialog.
    printer.setPageLayout(pageLayout(m_doc));
    printer.setDocName(m_doc.name);
    QPrintDialog dlg(&printer, this);
    // Keeps the range at 1 to 1 for an empty document, where the upper end would otherwise lie
    // below the lower.
    dlg.setMinMax(1, std::max(1, m_doc.pageCount()));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // 0 and 0 stand for all pages and remain so unless a range or the current page was chosen. On
    // the third page m_page is 2, so from and to become 3.
    int from = 0, to = 0;
    if (dlg.printRange() == QAbstractPrintDialog::PageRange) {
        from = dlg.fromPage();
        to = dlg.toPage();
    } else if (dlg.printRange() == QAbstractPrintDialog::CurrentPage) {
        from = to = m_page + 1;
    }
    return printTo(printer, from, to);
}

// Prints without asking, on a printer already chosen, with pages counted from 1.
bool PreviewDialog::printTo(QPrinter& printer, int from, int to) {
    if (!printDocument(m_doc, printer, from, to)) {
        Msg::info(QStringLiteral("对不起,打印失败!"));
        return false;
    }
    return true;
}

}  // namespace report
