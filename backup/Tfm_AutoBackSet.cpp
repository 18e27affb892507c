/*
 * Lets the user edit the backup schedule and stores it in the ini file. The constructor builds the
 * widgets, connects them and then calls load(), which fills them and lets modeChanged() enable the
 * fields that the chosen mode uses. save() checks the input before it writes anything, and a
 * successful write closes the dialog and ends the application's event loop. The frequency has no
 * widget: it is held in a member between load() and save() so that saving does not lose it.
 */
#include "backup/Tfm_AutoBackSet.h"

#include "backup/BackupSchedule.h"
#include "common/IniFile.h"
#include "common/Msg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

Tfm_AutoBackSet::Tfm_AutoBackSet(const QString& iniPath, const QString& programDir, QWidget* parent)
    : QDialog(parent), m_iniPath(iniPath), m_programDir(programDir) {
    setObjectName(QStringLiteral("fm_AutoBackSet"));
    setWindowTitle(QStringLiteral("自动备份设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    cmb_Mode = new QComboBox(this);
    cmb_Mode->setObjectName(QStringLiteral("cmb_Mode"));
    cmb_Mode->addItems(AutoBackSettings::modes());
    edt_Hour = new QSpinBox(this);
    edt_Hour->setObjectName(QStringLiteral("edt_Hour"));
    edt_Hour->setRange(0, 23);
    edt_Minute = new QSpinBox(this);
    edt_Minute->setObjectName(QStringLiteral("edt_Minute"));
    edt_Minute->setRange(0, 59);
    cmb_Week = new QComboBox(this);
    cmb_Week->setObjectName(QStringLiteral("cmb_Week"));
    cmb_Week->addItems(AutoBackSettings::weekdays());
    edt_Path = new QLineEdit(this);
    edt_Path->setObjectName(QStringLiteral("edt_Path"));
    edt_Path->setReadOnly(true);  // chosen with the button; Backspace or Delete clears it
    // A read-only line edit ignores the deleting keys, so eventFilter() has to catch them before
    // the widget does.
    edt_Path->installEventFilter(this);
    btn_Path = new QPushButton(QStringLiteral("…"), this);
    btn_Path->setObjectName(QStringLiteral("btn_Path"));
    btn_Path->setFixedWidth(32);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("备份方式："), this), 0, 0);
    grid->addWidget(cmb_Mode, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("小    时："), this), 1, 0);
    grid->addWidget(edt_Hour, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("分钟："), this), 1, 2);
    grid->addWidget(edt_Minute, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("星    期："), this), 2, 0);
    grid->addWidget(cmb_Week, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("备份路径："), this), 3, 0);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(edt_Path);
    pathRow->addWidget(btn_Path);
    grid->addLayout(pathRow, 3, 1, 1, 3);

    btn_Save = new QPushButton(QStringLiteral("保存(&S)"), this);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_Exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(400);

    // The connections are made before load() runs, so the values it sets already go through
    // modeChanged().
    connect(cmb_Mode, &QComboBox::currentIndexChanged, this, &Tfm_AutoBackSet::modeChanged);
    connect(btn_Path, &QPushButton::clicked, this, &Tfm_AutoBackSet::choosePath);
    connect(btn_Save, &QPushButton::clicked, this, &Tfm_AutoBackSet::save);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);

    load();
}

void Tfm_AutoBackSet::load() {
    const AutoBackSettings s = AutoBackSettings::load(IniFile(m_iniPath));
    // A stored text that is not in the list selects nothing.
    cmb_Mode->setCurrentIndex(AutoBackSettings::modes().indexOf(s.mode));
    cmb_Week->setCurrentIndex(AutoBackSettings::weekdays().indexOf(s.week));
    // The spin boxes pull a stored value into their range: an hour of 30 is shown as 23 and would
    // be saved as 23.
    edt_Hour->setValue(s.hour);
    edt_Minute->setValue(s.minute);
    edt_Path->setText(s.path);
    // A stored 1 becomes 2 and a stored 20 becomes 12; the bounded value is what save() writes
    // back.
    m_frequency = qBound(2, s.frequency, 12);
    // This direct call is needed because the signal comes only when the index changes. Filling the
    // list has already selected its first entry, so a stored mode equal to that one would leave
    // the fields in their initial, enabled state.
    modeChanged();
}

void Tfm_AutoBackSet::modeChanged() {
    // With nothing selected the text is empty, which counts as neither weekly nor daily, so the
    // time and the weekday are all disabled.
    const QString mode = cmb_Mode->currentText();
    const bool weekly = mode == AutoBackSettings::ModeWeekly;
    const bool timed = weekly || mode == AutoBackSettings::ModeDaily;
    edt_Hour->setEnabled(timed);
    edt_Minute->setEnabled(timed);
    cmb_Week->setEnabled(weekly);
}

bool Tfm_AutoBackSet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edt_Path && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            edt_Path->clear();
            // Returning true ends the handling of the key here; other keys go on to the base
            // class.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfm_AutoBackSet::choosePath() {
    const QString bak = QDir(m_programDir).filePath(QStringLiteral("bak"));
    // The folder is made before the choice is offered so that there is a place to start from; it
    // remains even when the user then cancels.
    QDir().mkpath(bak);
    const QString current = edt_Path->text().trimmed();
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : bak;
    const QString chosen = Msg::folder(QStringLiteral("请选择备份路径"), start);
    // An empty answer leaves the path as it was.
    if (!chosen.isEmpty())
        edt_Path->setText(QDir::toNativeSeparators(chosen));
}

void Tfm_AutoBackSet::save() {
    // No selection is turned into an empty text, which the checks below test for.
    const QString mode = cmb_Mode->currentIndex() < 0 ? QString() : cmb_Mode->currentText();
    const QString week = cmb_Week->currentIndex() < 0 ? QString() : cmb_Week->currentText();
    const QString path = edt_Path->text().trimmed();
    if (mode.isEmpty()) {
        Msg::info(QStringLiteral("对不起,备份方式不能为空!"));
        return;
    }
    // The weekday is required for a weekly run only. In the other modes it is still saved as
    // selected, so a later change back to weekly finds it again.
    if (mode == AutoBackSettings::ModeWeekly && week.isEmpty()) {
        Msg::info(QStringLiteral("对不起,星期不能为空!"));
        return;
    }
    if (mode != AutoBackSettings::ModeNone && path.isEmpty()) {
        Msg::info(QStringLiteral("对不起,备份路径不能为空!"));
        return;
    }
    AutoBackSettings s;
    s.mode = mode;
    s.hour = edt_Hour->value();
    s.minute = edt_Minute->value();
    s.frequency = m_frequency;
    s.week = week;
    s.path = path;
    IniFile ini(m_iniPath);
    // After a failed write the dialog stays open with its input and the program keeps running, so
    // the user can try again.
    if (!s.save(ini)) {
        Msg::info(QStringLiteral("对不起,写配置文件失败!"));
        return;
    }
    Msg::info(QStringLiteral("设置成功,请重新运行软件!"));
    // accept() ends the dialog's own loop with a positive result. The exit call after it only asks
    // the event loops to finish and returns at once, so the callers still unwind normally.
    accept();
    // The schedule is read at start only: the user starts the program again.
    QCoreApplication::exit(0);
}
