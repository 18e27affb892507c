/*
 * Shows one chart in a web view that is created when the first option arrives. setOption() stores
 * the option and then starts loadPage(), leaves it to the load under way, or runs the page's
 * update(). loadPage() writes a temporary page and loads it; loaded() deletes that page and passes
 * on an option that came meanwhile. m_option is the latest option and m_shown the one last given
 * to the page.
 */
#include "client/boards/ChartView.h"

#include "client/boards/ChartPages.h"
#include "client/framework/Tfm_DM.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResizeEvent>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace {
// Local time to the millisecond, 17 digits, which keeps the file names of successive loads apart.
QString stamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}
}  // namespace

ChartView::ChartView(const QString& kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    setObjectName(QStringLiteral("web_") + kind);
}

void ChartView::makeView() {
    // The web engine starts with the first chart shown, not with the window. Chromium ends the
    // whole program when its renderer sandbox is asked for by root (containers, test machines);
    // a client run by root draws its charts without it.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("wb_") + m_kind);
    m_view->setGeometry(rect());
    m_view->show();
    m_view->page()->setBackgroundColor(Qt::transparent);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    QWebEngineSettings* s = m_view->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(m_view, &QWebEngineView::loadFinished, this, &ChartView::loaded);
}

QString ChartView::folder() {
    return QDir(Tfm_DM::programDir()).filePath(QStringLiteral("dashboard"));
}

QString ChartView::libraryFile() {
    Tfm_DM& dm = Tfm_DM::instance();
    // The path is kept in Tfm_DM, so further charts use the same copy; if the file has gone, it is
    // written out again.
    if (!dm.DashboardFile().isEmpty() && QFileInfo::exists(dm.DashboardFile()))
        return dm.DashboardFile();
    if (!QDir().mkpath(folder()))
        return {};
    QFile res(QStringLiteral(":/dashboard/echarts.min.js"));
    if (!res.open(QIODevice::ReadOnly))
        return {};
    const QString path = QDir(folder()).filePath(QStringLiteral("my") + stamp() + QStringLiteral(".js"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(res.readAll()) < 0)
        return {};
    dm.setDashboardFile(path);
    return path;
}

// With B set while the page for A is loading, only m_option changes; loaded() then finds A in
// m_shown and runs update(B). After a failed first load neither flag is set, so the next call
// tries again.
void ChartView::setOption(const QByteArray& option) {
    m_option = option;
    if (m_ready) {
        if (m_shown != m_option) {
            m_shown = m_option;
            m_view->page()->runJavaScript(QStringLiteral("update(") + QString::fromUtf8(m_option) + QStringLiteral(");"));
        }
        return;
    }
    if (!m_loading)
        loadPage();
}

void ChartView::loadPage() {
    const QString library = libraryFile();
    if (!m_view && !library.isEmpty())
        makeView();
    if (library.isEmpty())
        return;
    m_pageFile = QDir(folder()).filePath(m_kind + stamp() + QStringLiteral(".html"));
    QFile f(m_pageFile);
    if (!f.open(QIODevice::WriteOnly))
        return;
    // Before the widget has a usable size the page starts at 300 by 200; its resize handler adapts
    // it later.
    const QSize area = size().isValid() && !size().isEmpty() ? size() : QSize(300, 200);
    f.write(ChartPages::page(QFileInfo(library).fileName(), area, m_option));
    // Closed before the load, so that the whole page is on disk when the engine reads it.
    f.close();
    m_shown = m_option;
    m_loading = true;
    m_view->load(QUrl::fromLocalFile(m_pageFile));
}

void ChartView::loaded(bool ok) {
    if (!m_loading)
        return;
    m_loading = false;
    QFile::remove(m_pageFile);
    m_pageFile.clear();
    if (!ok)
        return;
    ++m_loads;
    m_view->page()->runJavaScript(QStringLiteral("document.body.scroll='no';document.documentElement.style.overflow='hidden';"));
    m_ready = true;
    if (m_shown != m_option) {
        m_shown = m_option;
        m_view->page()->runJavaScript(QStringLiteral("update(") + QString::fromUtf8(m_option) + QStringLiteral(");"));
    }
    // The ready signal follows the scripts above, so a reader sees the latest data.
    m_view->page()->runJavaScript(QStringLiteral("1"), [this](const QVariant&) { emit ready(); });
}

// Without a view `done` runs at once with an invalid QVariant; otherwise it runs later, when the
// engine returns the result.
void ChartView::evaluate(const QString& script, const std::function<void(const QVariant&)>& done) {
    if (!m_view) {
        done(QVariant());
        return;
    }
    m_view->page()->runJavaScript(script, [done](const QVariant& v) { done(v); });
}

void ChartView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // No layout holds the view, so it is sized by hand; it does not exist before the first chart.
    if (m_view)
        m_view->setGeometry(rect());
}
