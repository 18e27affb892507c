#pragma once
// The frame every spreadsheet import window shares: the scheme box and its commands, the
// source file, the mapping grid with the settings, and the run with its log. What a window
// imports is its kind's declaration (imp::KindDef); the ten windows only name their kind.

#include "import/ImportKinds.h"
#include "import/ImportScheme.h"
#include "client/framework/Tfm_BaseForm.h"

#include <functional>
#include <memory>

class ImportJob;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace imp {
struct RunResult;
}

class Tfm_BaseInport : public Tfm_BaseForm {
    Q_OBJECT
public:
    Tfm_BaseInport(const QString& kindName, QWidget* parent = nullptr);
    ~Tfm_BaseInport() override;

    const imp::KindDef& kind() const { return m_kind; }
    bool isRunning() const;
    // Waits for a run to end (tests).
    void waitForRun();

    // Commands (the buttons).
    void chooseScheme();
    void newScheme();
    void deleteScheme();
    void saveScheme();
    void importData();
    // 检查: the whole sheet through the import's conversions and look-ups, nothing written;
    // every row that would fail is listed at once.
    void checkData();
    void chooseFile();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void fillSchemes(const QString& select = QString());
    void rebuildGrid(const imp::Scheme* scheme);
    bool checkRight(const QString& code) const;
    // The scheme as the window's settings and grid hold it; the settings check's message or empty.
    QString currentScheme(imp::Scheme* scheme);
    // Runs a change of the stored schemes; a refusal shows `failure` and the database's text.
    bool changeSchemes(const std::function<void(imp::SchemeStore&)>& change, const QString& failure);
    void setRunning(bool running);
    void runFinished(const imp::RunResult& result);

    const imp::KindDef& m_kind;
    QComboBox* m_schemes = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_del = nullptr;
    QPushButton* m_exit = nullptr;
    QLineEdit* m_file = nullptr;
    QPushButton* m_in = nullptr;
    QPushButton* m_check = nullptr;
    bool m_checking = false;
    void startRun(bool check);
    QLabel* m_count = nullptr;
    QProgressBar* m_progress = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_save = nullptr;
    QLineEdit* m_sheet = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_last = nullptr;
    QLineEdit* m_end = nullptr;
    QCheckBox* m_auto = nullptr;
    QGroupBox* m_cfBox = nullptr;
    QButtonGroup* m_cf = nullptr;
    std::unique_ptr<ImportJob> m_job;
    int m_linesShown = 0;  // lines of the run in the log box
    bool m_running = false;
};
