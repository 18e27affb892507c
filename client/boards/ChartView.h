#pragma once
#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>

class QWebEngineView;

// One chart of the home page in a web view. The first option writes a chart page into the
// "dashboard" folder beside the program and loads it (the page file is deleted once loaded);
// later options go into the loaded chart in place (setOption), without loading the page again.
class ChartView : public QWidget {
    Q_OBJECT
public:
    // `kind` names the page files ("car", "drv", "clsz").
    ChartView(const QString& kind, QWidget* parent = nullptr);

    // The chart library in the dashboard folder, written once per run from the program's
    // resources; its path is kept as the data module's DashboardFile. Empty when it could not
    // be written.
    static QString libraryFile();
    static QString folder();

    void setOption(const QByteArray& option);
    QByteArray option() const { return m_option; }
    bool isReady() const { return m_ready; }
    int pageLoads() const { return m_loads; }
    // Runs a script in the page and hands its result to `done` (tests read the chart back).
    void evaluate(const QString& script, const std::function<void(const QVariant&)>& done);
    QWebEngineView* view() const { return m_view; }

signals:
    void ready();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void makeView();
    void loadPage();
    void loaded(bool ok);

    QString m_kind;
    QWebEngineView* m_view = nullptr;
    QByteArray m_option;
    QByteArray m_shown;  // the option the page shows
    QString m_pageFile;
    bool m_loading = false;
    bool m_ready = false;
    int m_loads = 0;
};
