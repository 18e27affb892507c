/*
 * Builds the upload dialog and carries one report template from a local file into TREPORT.
 * chooseFile() is the way a path gets into the read-only file box, and upload() reads the boxes
 * back, checks them, reads the file once and hands the same bytes to the parser and then to the
 * database. Each failed check returns with the dialog still open and the entries kept; the dialog
 * is accepted after the row is stored.
 */
#include "client/boards/Tfm_UpReport.h"

#include "common/Msg.h"
#include "report/Template.h"
#include "report/TemplateStore.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/boards/ReportCentreBook.h"
#include "client/framework/RecordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The code is also the name of the copy in the "report" folder of every workstation, so it
// must not carry a folder or a character that file names cannot hold.
bool isFileNameSafe(const QString& code) {
    // Control characters below 0x20 are refused as well as these nine. An empty code would pass,
    // so upload() tests for that first.
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : code)
        if (c.unicode() < 0x20 || forbidden.contains(c))
            return false;
    return true;
}

// A maxLength of 0 means no limit of our own, which leaves Qt's default in place; the path and
// date boxes use it because no column width applies to them.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

}  // namespace

Tfm_UpReport::Tfm_UpReport(QWidget* parent) : Tfm_BaseForm(parent), m_dm(Tfm_DM::instance()) {
    setObjectName(QStringLiteral("fm_UpReport"));
    setWindowTitle(QStringLiteral("报表上传"));

    // Widths follow the columns of TREPORT.
    edt_Code = lineEdit(this, "edt_Code", 60);
    edt_Name = lineEdit(this, "edt_Name", 400);
    edt_Ver = new QSpinBox(this);
    edt_Ver->setObjectName(QStringLiteral("edt_Ver"));
    edt_Ver->setRange(0, 999999);
    edt_Ver->setValue(1);
    edt_File = lineEdit(this, "edt_File", 0);
    // Read-only, so the path comes from the file dialog, yet still reachable by Tab so a long path
    // can be scrolled and copied.
    edt_File->setReadOnly(true);
    btn_File = new QToolButton(this);
    btn_File->setObjectName(QStringLiteral("btn_File"));
    btn_File->setText(QStringLiteral("…"));
    btn_File->setFocusPolicy(Qt::NoFocus);
    edt_Memo = lineEdit(this, "edt_Memo", 1000);
    edt_Date = lineEdit(this, "edt_Date", 0);
    edt_Date->setReadOnly(true);
    edt_Date->setFocusPolicy(Qt::NoFocus);
    // For display only: upload() asks today() again when it stores the row, so a dialog left open
    // past midnight shows the older date.
    edt_Date->setText(m_dm.today().toString(QStringLiteral("yyyy-MM-dd")));

    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    fileRow->addWidget(edt_File, 1);
    fileRow->addWidget(btn_File);

    auto* grid = new QGridLayout;
    int row = 0;
    // Captures `row` by reference, so the order of the calls below is the order on screen. With
    // `inner` given the field is not used and may be null, as for the file row, which holds two
    // widgets.
    auto addRow = [&](const QString& label, QWidget* field, QLayout* inner = nullptr) {
        grid->addWidget(new QLabel(label, this), row, 0);
        if (inner)
            grid->addLayout(inner, row, 1);
        else
            grid->addWidget(field, row, 1);
        ++row;
    };
    addRow(QStringLiteral("报表编码："), edt_Code);
    addRow(QStringLiteral("报表名称："), edt_Name);
    addRow(QStringLiteral("版 本 号："), edt_Ver);
    addRow(QStringLiteral("报表文件："), nullptr, fileRow);
    addRow(QStringLiteral("备    注："), edt_Memo);
    addRow(QStringLiteral("最后更新："), edt_Date);
    grid->setColumnMinimumWidth(1, 300);

    btn_Upload = new QPushButton(QStringLiteral("上传(&U)"), this);
    btn_Upload->setObjectName(QStringLiteral("btn_Upload"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Upload);
    buttons->addWidget(btn_Exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    setTabOrder(edt_Code, edt_Name);
    setTabOrder(edt_Name, edt_Ver);
    setTabOrder(edt_Ver, edt_File);
    setTabOrder(edt_File, edt_Memo);
    setTabOrder(edt_Memo, btn_Upload);
    setTabOrder(btn_Upload, btn_Exit);

    connect(btn_File, &QToolButton::clicked, this, &Tfm_UpReport::chooseFile);
    connect(btn_Upload, &QPushButton::clicked, this, &Tfm_UpReport::upload);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfm_UpReport::chooseFile() {
    const QString folder = report::TemplateStore::defaultFolder();
    // Creates the folder if needed, so that the dialog has an existing place to start in.
    QDir().mkpath(folder);
    // An empty result leaves the path chosen earlier untouched.
    QString path = Msg::openFile(QStringLiteral("打开"), folder, QStringLiteral("报表文件 (*.rmf)"));
    if (path.isEmpty())
        return;
    // A name typed without its extension means the .rmf file.
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo::exists(path))
        path += QStringLiteral(".rmf");
    // Shown with the platform's separators; upload() converts them back before it opens the file.
    // A typed "abc" arrives here as "abc.rmf" unless a file named just "abc" exists.
    edt_File->setText(QDir::toNativeSeparators(path));
}

// The checks run from cheap to costly: empty boxes, characters of the code, code lookup, file,
// template. The first failure is reported alone, and for a bad entry the focus moves to the
// control that can correct it.
void Tfm_UpReport::upload() {
    const QString code = edt_Code->text().trimmed();
    const QString name = edt_Name->text().trimmed();
    const QString file = edt_File->text().trimmed();
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("对不起,报表编码不能为空!"));
        edt_Code->setFocus();
        return;
    }
    if (name.isEmpty()) {
        Msg::info(QStringLiteral("对不起,报表名称不能为空!"));
        edt_Name->setFocus();
        return;
    }
    if (file.isEmpty()) {
        Msg::info(QStringLiteral("对不起,报表文件不能为空!"));
        // The button takes no focus by Tab or click, but setFocus() works regardless of the
        // policy, so Space then opens the file dialog.
        btn_File->setFocus();
        return;
    }
    if (!isFileNameSafe(code)) {
        Msg::info(QStringLiteral("对不起,报表编码不能含有\\/:*?\"<>|等字符!"));
        edt_Code->setFocus();
        return;
    }

    db::Connection& con = m_dm.connection();
    try {
        // Asked before the file is read, so a code already in use gets its own message. This is an
        // early answer and no reservation: the insert further down can still be refused.
        if (RecordStore::codeTaken(con, QStringLiteral("TREPORT"), code, QString(), {})) {
            Msg::info(QStringLiteral("对不起,读报表编码已存在!"));
            edt_Code->setFocus();
            return;
        }
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcUi());
        return;
    }

    // Only a template the report engine can read goes into the database: every workstation
    // would otherwise download a file that fails when the report is run.
    const QString fileName = QFileInfo(QDir::fromNativeSeparators(file)).fileName();
    QFile f(QDir::fromNativeSeparators(file));
    if (!f.open(QIODevice::ReadOnly)) {
        Msg::info(QStringLiteral("对不起,报表文件〔") + fileName + QStringLiteral("〕无法读取!"));
        return;
    }
    // Read completely and closed before the parse: what is checked is exactly what is stored, even
    // if the file changes on disk in between.
    const QByteArray content = f.readAll();
    f.close();
    try {
        // The parsed template is dropped; only whether it throws matters here. The database
        // receives the original bytes and not a rewritten form.
        report::Template::parse(content);
    } catch (const report::TemplateError& e) {
        Msg::info(QStringLiteral("对不起,报表文件〔") + fileName + QStringLiteral("〕格式有误,\r") + e.text() +
                  QStringLiteral("!"));
        return;
    }

    // The unique index on CODE refuses a code that another workstation uploaded meanwhile.
    try {
        // The values are matched by position: code, name, version, user, date, remark, file
        // content. The trimmed code and name from above are used, so the stored code is the one
        // that was checked.
        ReportCentre::upload(con, CentreFlag,
                             {code, name, edt_Ver->value(), m_dm.session().UserName, m_dm.today(), edt_Memo->text().trimmed(), content});
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,报表上传失败!"), e, lcUi());
        return;
    }
    Msg::info(QStringLiteral("报表上传成功!"));
    accept();
}
