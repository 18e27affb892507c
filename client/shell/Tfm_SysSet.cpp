#include "client/shell/Tfm_SysSet.h"

#include "common/Msg.h"
#include "common/TSecurity.h"
#include "client/framework/LocalSettings.h"
#include "client/framework/Tfm_DM.h"
#include "client/shell/Tfm_ExecSQL.h"
#include "common/Log.h"
#include "db/Transaction.h"
#include "client/shell/SystemRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The ini section that both loadOptions() and writeOptions() use; changing it makes settings
// already saved fall back to their defaults.
const QString kSysSet = QStringLiteral("SysSet");

constexpr int kDefaultRefresh = 20;
constexpr int kMinRefresh = 10;
constexpr int kDefaultRequestSeconds = 60;
constexpr int kDefaultGpsSeconds = 180;
constexpr int kDefaultGpsPort = 89;
constexpr int kMaxSeconds = 99999;

// The range is fixed here, before a value is loaded, because QSpinBox::setValue() pulls a value
// outside the range to the nearest limit. The load code relies on this instead of checking each
// stored number itself.
QSpinBox* spin(QWidget* parent, const QString& name, int min, int max) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setMinimumWidth(80);
    return s;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

QLineEdit* edit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// A number of seconds kept as text; `fallback` when the text is not a number.
int secondsSetting(const IniFile& ini, const QString& key, int fallback) {
    // toInt() also fails on empty text and on numbers too large for an int, so these give the
    // fallback too. A negative number does parse and is returned as it is; the range of the
    // receiving spin box then corrects it.
    bool ok = false;
    const int v = ini.readString(kSysSet, key).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

}  // namespace

const QStringList& Tfm_SysSet::parameterCodes() {
    static const QStringList codes{QStringLiteral("B999"), QStringLiteral("B801"), QStringLiteral("B802"),
                                   QStringLiteral("B803"), QStringLiteral("B804"), QStringLiteral("B805"),
                                   QStringLiteral("B806"), QStringLiteral("B807"), QStringLiteral("B901")};
    return codes;
}

Tfm_SysSet::Tfm_SysSet(QWidget* parent, const QString& iniPath)
    : Tfm_BaseForm(parent), m_dm(Tfm_DM::instance()), m_iniPath(iniPath) {
    setObjectName(QStringLiteral("fm_SysSet"));
    setWindowTitle(QStringLiteral("系统参数设置"));

    // This workstation.
    auto* grp_Local = new QGroupBox(QStringLiteral("本机设置"), this);
    grp_Local->setObjectName(QStringLiteral("grp_Local"));
    edt_RefreshFrequency = spin(grp_Local, QStringLiteral("edt_RefreshFrequency"), kMinRefresh, kMaxSeconds);
    chk_ShowDRVSTAT = check(grp_Local, QStringLiteral("chk_ShowDRVSTAT"), QStringLiteral("车辆状态图中是否显示驾驶员状态"));
    edt_QuerySL = spin(grp_Local, QStringLiteral("edt_QuerySL"), 0, 9999);
    cmb_QueryDW = new QComboBox(grp_Local);
    cmb_QueryDW->setObjectName(QStringLiteral("cmb_QueryDW"));
    cmb_QueryDW->addItems({QStringLiteral("天"), QStringLiteral("月")});
    chk_OutBill = check(grp_Local, QStringLiteral("chk_OutBill"), QStringLiteral("是否打印出车登记单"));
    chk_PRSKD = check(grp_Local, QStringLiteral("chk_PRSKD"), QStringLiteral("是 否 打 印 收款单"));
    chk_ShowNote = check(grp_Local, QStringLiteral("chk_ShowNote"), QStringLiteral("软件启动时显示到期提醒窗体"));
    edt_NoteDays = spin(grp_Local, QStringLiteral("edt_NoteDays"), 0, 9999);
    edt_AnomalyPercent = spin(grp_Local, QStringLiteral("edt_AnomalyPercent"), 1, 1000);
    chk_ShowToolBar = check(grp_Local, QStringLiteral("chk_ShowToolBar"), QStringLiteral("主窗体是否显示工具栏"));
    chk_ShowCarStatus = check(grp_Local, QStringLiteral("chk_ShowCarStatus"), QStringLiteral("是否自动显示车辆状态图"));
    edt_XDPL = spin(grp_Local, QStringLiteral("edt_XDPL"), kDefaultRequestSeconds, kMaxSeconds);
    edt_GPL = spin(grp_Local, QStringLiteral("edt_GPL"), kDefaultGpsSeconds, kMaxSeconds);
    chk_XDSY = check(grp_Local, QStringLiteral("chk_XDSY"), QStringLiteral("声音提醒"));
    chk_UNG = check(grp_Local, QStringLiteral("chk_UNG"), QStringLiteral("本电脑不启用GPS"));

    auto* local = new QGridLayout(grp_Local);
    int row = 0;
    auto numberRow = [&](const QString& caption, QWidget* field, QWidget* unit) {
        local->addWidget(new QLabel(caption, grp_Local), row, 0, Qt::AlignRight);
        auto* h = new QHBoxLayout;
        h->addWidget(field);
        if (unit)
            h->addWidget(unit);
        h->addStretch();
        local->addLayout(h, row, 1);
        ++row;
    };
    auto checkRow = [&](QCheckBox* box) { local->addWidget(box, row++, 1); };
    numberRow(QStringLiteral("车辆状态图刷新频率："), edt_RefreshFrequency, new QLabel(QStringLiteral("秒"), grp_Local));
    checkRow(chk_ShowDRVSTAT);
    numberRow(QStringLiteral("默 认 查 询 时 长："), edt_QuerySL, cmb_QueryDW);
    checkRow(chk_OutBill);
    checkRow(chk_PRSKD);
    checkRow(chk_ShowNote);
    numberRow(QStringLiteral("到期提醒--提前天数："), edt_NoteDays, new QLabel(QStringLiteral("天"), grp_Local));
    numberRow(QStringLiteral("油耗异常--偏离阈值："), edt_AnomalyPercent, new QLabel(QStringLiteral("%"), grp_Local));
    checkRow(chk_ShowToolBar);
    checkRow(chk_ShowCarStatus);
    numberRow(QStringLiteral("有新申请单提示频率："), edt_XDPL, new QLabel(QStringLiteral("秒"), grp_Local));
    {
        // Kept for the GPS refresh of the status board; not offered on this form.
        auto* lbl = new QLabel(QStringLiteral("GPS数据刷新频率："), grp_Local);
        auto* unit = new QLabel(QStringLiteral("秒"), grp_Local);
        local->addWidget(lbl, row, 0, Qt::AlignRight);
        auto* h = new QHBoxLayout;
        h->addWidget(edt_GPL);
        h->addWidget(unit);
        h->addStretch();
        local->addLayout(h, row++, 1);
        for (QWidget* w : {static_cast<QWidget*>(lbl), static_cast<QWidget*>(edt_GPL), static_cast<QWidget*>(unit)})
            w->setVisible(false);
    }
    checkRow(chk_XDSY);
    checkRow(chk_UNG);

    // Shared by every workstation.
    grp_Admin = new QGroupBox(QStringLiteral("仅管理员可设置"), this);
    grp_Admin->setObjectName(QStringLiteral("grp_Admin"));
    edt_Commission = edit(grp_Admin, QStringLiteral("edt_Commission"));
    edt_Commission->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}(\\.\\d{0,8})?")), edt_Commission));
    chk_GPS = check(grp_Admin, QStringLiteral("chk_GPS"), QStringLiteral("设置GPS定位平台IP地址"));
    pnl_GPS = new QWidget(grp_Admin);
    pnl_GPS->setObjectName(QStringLiteral("pnl_GPS"));
    edt_GPSWeb = edit(pnl_GPS, QStringLiteral("edt_GPSWeb"));
    edt_GPSServerIP = edit(pnl_GPS, QStringLiteral("edt_GPSServerIP"));
    edt_GPSServerID = edit(pnl_GPS, QStringLiteral("edt_GPSServerID"));
    edt_GPSUser = edit(pnl_GPS, QStringLiteral("edt_GPSUser"));
    edt_GPSPWD = edit(pnl_GPS, QStringLiteral("edt_GPSPWD"));
    edt_GPSPWD->setEchoMode(QLineEdit::Password);
    edt_GPSPort = spin(pnl_GPS, QStringLiteral("edt_GPSPort"), 0, 65535);
    edt_LogMonths = spin(grp_Admin, QStringLiteral("edt_LogMonths"), 0, 1200);

    auto* gps = new QGridLayout(pnl_GPS);
    gps->setContentsMargins(0, 0, 0, 0);
    struct GpsRow {
        QString caption;
        QWidget* field;
        bool shown;
    };
    const GpsRow gpsRows[] = {
        {QStringLiteral("GPS定位平台："), edt_GPSWeb, true},
        {QStringLiteral("GPS服务器IP："), edt_GPSServerIP, false},
        {QStringLiteral("GPS服务器ID："), edt_GPSServerID, false},
        {QStringLiteral("GPS用户名："), edt_GPSUser, false},
        {QStringLiteral("GPS 密 码："), edt_GPSPWD, false},
        {QStringLiteral("GPS服务端口："), edt_GPSPort, false},
    };
    int g = 0;
    for (const GpsRow& r : gpsRows) {
        auto* lbl = new QLabel(r.caption, pnl_GPS);
        gps->addWidget(lbl, g, 0, Qt::AlignRight);
        gps->addWidget(r.field, g, 1);
        // The platform is reached by its web address alone; the other values are kept
        // for it but not offered on this form.
        lbl->setVisible(r.shown);
        r.field->setVisible(r.shown);
        ++g;
    }
    edt_GPSWeb->setMinimumWidth(260);

    auto* admin = new QGridLayout(grp_Admin);
    admin->addWidget(new QLabel(QStringLiteral("驾驶员默认提成标准(/公里)："), grp_Admin), 0, 0, Qt::AlignRight);
    admin->addWidget(edt_Commission, 0, 1);
    admin->addWidget(chk_GPS, 1, 0, 1, 2);
    admin->addWidget(pnl_GPS, 2, 0, 1, 2);
    {
        // How long the operation log keeps its entries; jy_dbadmin purge-log deletes older ones.
        admin->addWidget(new QLabel(QStringLiteral("操作日志保留月数："), grp_Admin), 3, 0, Qt::AlignRight);
        auto* h = new QHBoxLayout;
        h->addWidget(edt_LogMonths);
        h->addWidget(new QLabel(QStringLiteral("月(0为全部保留)"), grp_Admin));
        h->addStretch();
        admin->addLayout(h, 3, 1);
    }
    admin->setRowStretch(4, 1);

    btn_SQL = new QPushButton(QStringLiteral("SQL"), this);
    btn_SQL->setObjectName(QStringLiteral("btn_SQL"));
    btn_SQL->setVisible(false);
    btn_Save = new QPushButton(QStringLiteral("保存(&S)"), this);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_SQL);
    buttons->addStretch();
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_Exit);

    auto* groups = new QHBoxLayout;
    groups->addWidget(grp_Local);
    groups->addWidget(grp_Admin);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    connect(chk_GPS, &QCheckBox::toggled, pnl_GPS, &QWidget::setEnabled);
    connect(btn_SQL, &QPushButton::clicked, this, &Tfm_SysSet::openConsole);
    connect(btn_Save, &QPushButton::clicked, this, &Tfm_SysSet::save);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);

    grp_Admin->setEnabled(m_dm.session().IsAdmin);
    chk_GPS->setEnabled(m_dm.session().IsAdmin);
    loadOptions();
    loadParameters();
    pnl_GPS->setEnabled(chk_GPS->isChecked());
}

void Tfm_SysSet::loadOptions() {
    const IniFile ini(m_iniPath);
    int refresh = secondsSetting(ini, QStringLiteral("RefreshFrequency"), kDefaultRefresh);
    if (refresh < 5)
        refresh = 5;
    edt_RefreshFrequency->setValue(refresh);  // the field itself keeps at least 10
    chk_ShowDRVSTAT->setChecked(ini.readBool(kSysSet, QStringLiteral("ShowDRVSTAT"), true));
    edt_QuerySL->setValue(ini.readInteger(kSysSet, QStringLiteral("QuerySL"), 1));
    const int unit = ini.readInteger(kSysSet, QStringLiteral("QueryDW"), 1);
    cmb_QueryDW->setCurrentIndex(unit >= 0 && unit < cmb_QueryDW->count() ? unit : -1);
    chk_OutBill->setChecked(ini.readBool(kSysSet, QStringLiteral("OutBill"), false));
    chk_PRSKD->setChecked(ini.readBool(kSysSet, QStringLiteral("PRSKD"), false));
    chk_ShowNote->setChecked(ini.readBool(kSysSet, QStringLiteral("ShowNote"), false));
    edt_NoteDays->setValue(LocalSettings::noteDays(ini));
    edt_AnomalyPercent->setValue(LocalSettings::anomalyPercent(ini));
    chk_ShowToolBar->setChecked(ini.readBool(kSysSet, QStringLiteral("ShowToolBar"), true));
    chk_ShowCarStatus->setChecked(ini.readBool(kSysSet, QStringLiteral("ShowCarStatus"), true));
    edt_XDPL->setValue(secondsSetting(ini, QStringLiteral("XDPL"), kDefaultRequestSeconds));
    edt_GPL->setValue(secondsSetting(ini, QStringLiteral("GPL"), kDefaultGpsSeconds));
    chk_XDSY->setChecked(ini.readBool(kSysSet, QStringLiteral("XDSY"), true));
    chk_UNG->setChecked(ini.readBool(kSysSet, QStringLiteral("UNG"), true));
    m_dm.changeSession([&](Session& s) { s.SoundAlert = chk_XDSY->isChecked(); });
}

void Tfm_SysSet::loadParameters() {
    edt_Commission->setText(QStringLiteral("0"));
    edt_GPSPort->setValue(kDefaultGpsPort);
    edt_LogMonths->setValue(0);
    QHash<QString, QString> values;
    try {
        values = SystemRows::read(m_dm.connection(), parameterCodes());
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取系统参数表失败!"), e, lcUi());
        return;
    }
    if (const auto rate = db::Decimal::parse(values.value(QStringLiteral("B999"))))
        edt_Commission->setText(rate->normalized().toString());
    chk_GPS->setChecked(values.value(QStringLiteral("B801")).trimmed() == QStringLiteral("1"));
    edt_GPSServerIP->setText(values.value(QStringLiteral("B802")).trimmed());
    edt_GPSServerID->setText(values.value(QStringLiteral("B803")).trimmed());
    edt_GPSWeb->setText(values.value(QStringLiteral("B804")).trimmed());
    edt_GPSUser->setText(values.value(QStringLiteral("B805")).trimmed());
    edt_GPSPWD->setText(TSecurity().Decrypt(values.value(QStringLiteral("B806")).trimmed()));
    bool ok = false;
    const int port = values.value(QStringLiteral("B807")).trimmed().toInt(&ok);
    edt_GPSPort->setValue(ok ? port : kDefaultGpsPort);
    const int months = values.value(QStringLiteral("B901")).trimmed().toInt(&ok);
    edt_LogMonths->setValue(ok && months > 0 ? months : 0);
}

// Runs again whenever the form is shown, so a button revealed earlier is hidden once more.
void Tfm_SysSet::showEvent(QShowEvent* event) {
    Tfm_BaseForm::showEvent(event);
    btn_SQL->setVisible(false);  // revealed again only by F11
}

bool Tfm_SysSet::eventFilter(QObject* watched, QEvent* event) {
    // The type must be tested first, because only then is the cast to QKeyEvent valid. Modifier
    // keys are not looked at, so Shift+F11 matches as well.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F11) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Accepts the key from any widget inside this form but not from other windows, including a
        // dialog opened from it, since window() gives that dialog instead. Returning true stops
        // the key press from going further.
        if (w && w->window() == this) {
            btn_SQL->setVisible(true);
            return true;
        }
    }
    return Tfm_BaseForm::eventFilter(watched, event);
}

void Tfm_SysSet::openConsole() {
    // exec() blocks until the console is closed, so the local object lives long enough and is
    // destroyed on return, before its parent form.
    Tfm_ExecSQL console(this);
    console.exec();
}

bool Tfm_SysSet::writeOptions() {
    IniFile ini(m_iniPath);
    bool ok = true;
    ok &= ini.writeString(kSysSet, QStringLiteral("RefreshFrequency"), QString::number(edt_RefreshFrequency->value()));
    ok &= ini.writeBool(kSysSet, QStringLiteral("ShowDRVSTAT"), chk_ShowDRVSTAT->isChecked());
    ok &= ini.writeInteger(kSysSet, QStringLiteral("QuerySL"), edt_QuerySL->value());
    ok &= ini.writeInteger(kSysSet, QStringLiteral("QueryDW"), cmb_QueryDW->currentIndex());
    ok &= ini.writeBool(kSysSet, QStringLiteral("OutBill"), chk_OutBill->isChecked());
    ok &= ini.writeBool(kSysSet, QStringLiteral("PRSKD"), chk_PRSKD->isChecked());
    ok &= ini.writeBool(kSysSet, QStringLiteral("ShowNote"), chk_ShowNote->isChecked());
    ok &= ini.writeInteger(kSysSet, QStringLiteral("NoteDays"), qMax(0, edt_NoteDays->value()));
    ok &= ini.writeInteger(kSysSet, QStringLiteral("AnomalyPercent"), edt_AnomalyPercent->value());
    ok &= ini.writeBool(kSysSet, QStringLiteral("ShowToolBar"), chk_ShowToolBar->isChecked());
    ok &= ini.writeBool(kSysSet, QStringLiteral("ShowCarStatus"), chk_ShowCarStatus->isChecked());
    ok &= ini.writeString(kSysSet, QStringLiteral("XDPL"), QString::number(edt_XDPL->value()));
    ok &= ini.writeString(kSysSet, QStringLiteral("GPL"), QString::number(edt_GPL->value()));
    ok &= ini.writeBool(kSysSet, QStringLiteral("XDSY"), chk_XDSY->isChecked());
    ok &= ini.writeBool(kSysSet, QStringLiteral("UNG"), chk_UNG->isChecked());
    m_dm.changeSession([&](Session& s) { s.SoundAlert = chk_XDSY->isChecked(); });
    return ok;
}

QString Tfm_SysSet::parameterValue(const QString& code) const {
    if (code == QStringLiteral("B999")) {
        const QString typed = edt_Commission->text().trimmed();
        return db::Decimal::parse(typed) ? typed : QStringLiteral("0");
    }
    if (code == QStringLiteral("B801"))
        return chk_GPS->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (code == QStringLiteral("B802"))
        return edt_GPSServerIP->text().trimmed();
    if (code == QStringLiteral("B803"))
        return edt_GPSServerID->text().trimmed();
    if (code == QStringLiteral("B804"))
        return edt_GPSWeb->text().trimmed();
    if (code == QStringLiteral("B805"))
        return edt_GPSUser->text().trimmed();
    if (code == QStringLiteral("B806"))
        return TSecurity().Encrypt(edt_GPSPWD->text());
    if (code == QStringLiteral("B807"))
        return QString::number(edt_GPSPort->value());
    if (code == QStringLiteral("B901"))
        return QString::number(edt_LogMonths->value());
    return QString();
}

bool Tfm_SysSet::writeParameters() {
    if (!chk_GPS->isChecked()) {
        for (QLineEdit* e : {edt_GPSWeb, edt_GPSServerIP, edt_GPSServerID, edt_GPSUser, edt_GPSPWD})
            e->clear();
        edt_GPSPort->setValue(kDefaultGpsPort);
    }
    db::Connection& con = m_dm.connection();
    // Another statement group still open on the connection counts as a failure too: the
    // parameters were not written.
    try {
        db::Transaction tx(con);
        const QHash<QString, QString> existing = SystemRows::read(con, parameterCodes());
        for (const QString& code : parameterCodes())
            SystemRows::write(con, code, parameterValue(code), existing.contains(code));
        tx.commit();
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,设置参数失败!"), e, lcUi());
        return false;
    }
    return true;
}

void Tfm_SysSet::save() {
    if (!m_dm.HasRight(m_dm.session().UserCode, QStringLiteral("060302"))) {
        Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
        return;
    }
    if (edt_QuerySL->value() == 0) {
        Msg::info(QStringLiteral("对不起,默认查询时长不能为空!"));
        edt_QuerySL->setFocus();
        return;
    }
    if (cmb_QueryDW->currentIndex() < 0) {
        Msg::info(QStringLiteral("对不起,默认查询时长(天、月)不能为空!"));
        cmb_QueryDW->setFocus();
        return;
    }
    if (!writeOptions()) {
        // Config.ini could not be written (read-only file or folder).
        Msg::info(QStringLiteral("对不起,设置参数失败!"));
        return;
    }
    if (m_dm.session().IsAdmin && !writeParameters())
        return;
    Msg::info(QStringLiteral("设置参数成功!"));
    accept();
}
