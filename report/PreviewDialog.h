#pragma once
#include "report/Document.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace report {

class PageView;

// The report preview (object name fm_Preview): page navigation, zoom, page set-up, printing,
// export to PDF and to an Excel workbook. Its commands are actions named act_First, act_Prior,
// act_Next, act_Last, act_ZoomIn, act_ZoomOut, act_PageWidth, act_WholePage, act_PageSetup,
// act_Print, act_ExportPdf, act_ExportExcel and act_Close.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    // Lays the report out again for another page set-up; nullopt after telling the user why.
    using Relayout = std::function<std::optional<Document>(const PageSetup&)>;

    explicit PreviewDialog(Document doc, Relayout relayout = {}, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    const Document& document() const { return m_doc; }
    int currentPage() const { return m_page; }  // 0-based
    double zoom() const { return m_zoom; }      // 1.0 = real size
    void setPage(int page);
    void setZoom(double zoom);

    // The commands; without a path the file dialog of the message service asks for one.
    // A written file is then opened with the program the desktop associates with it.
    bool exportPdf(QString path = QString());
    bool exportExcel(QString path = QString());
    bool pageSetup();
    bool applyPageSetup(const PageSetup& setup);
    bool print();
    bool printTo(QPrinter& printer, int from = 0, int to = 0);

    // How written files are opened (QDesktopServices by default; tests replace it).
    static void setFileOpener(std::function<void(const QString&)> opener);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QAction* action(const char* name, const QString& text, const QKeySequence& key = QKeySequence());
    void refresh();
    void zoomTo(const QString& choice);
    QString suggestedPath(const QString& suffix) const;
    void opened(const QString& path);

    Document m_doc;
    Relayout m_relayout;
    int m_page = 0;
    double m_zoom = 1.0;
    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCount = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLabel* m_warnings = nullptr;
};

}  // namespace report
