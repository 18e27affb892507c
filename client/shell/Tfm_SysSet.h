#pragma once
#include "common/IniFile.h"
#include "client/framework/Tfm_BaseForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class Tfm_DM;

// "系统参数设置": the options of this workstation (Config.ini, section SysSet) and, for
// administrators, the system parameters shared by every workstation (dictionary rows
// 'B999' and 'B801'…'B807'). F11 reveals the "SQL" button that opens the SQL console.
class Tfm_SysSet : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_SysSet(QWidget* parent = nullptr, const QString& iniPath = IniFile::defaultPath());

    // Workstation options.
    QSpinBox* edt_RefreshFrequency;
    QCheckBox* chk_ShowDRVSTAT;
    QSpinBox* edt_QuerySL;
    QComboBox* cmb_QueryDW;
    QCheckBox* chk_OutBill;
    QCheckBox* chk_PRSKD;
    QCheckBox* chk_ShowNote;
    QSpinBox* edt_NoteDays;
    QSpinBox* edt_AnomalyPercent;  // "油耗异常--偏离阈值：" of the vehicle analysis
    QCheckBox* chk_ShowToolBar;
    QCheckBox* chk_ShowCarStatus;
    QSpinBox* edt_XDPL;
    QSpinBox* edt_GPL;  // hidden
    QCheckBox* chk_XDSY;
    QCheckBox* chk_UNG;

    // System parameters (administrators only).
    QGroupBox* grp_Admin;
    QLineEdit* edt_Commission;   // 'B999'
    QCheckBox* chk_GPS;          // 'B801'
    QWidget* pnl_GPS;
    QLineEdit* edt_GPSWeb;       // 'B804'
    QLineEdit* edt_GPSServerIP;  // 'B802', hidden
    QLineEdit* edt_GPSServerID;  // 'B803', hidden
    QLineEdit* edt_GPSUser;      // 'B805', hidden
    QLineEdit* edt_GPSPWD;       // 'B806', hidden
    QSpinBox* edt_GPSPort;       // 'B807', hidden
    QSpinBox* edt_LogMonths;     // 'B901', months the operation log keeps (0: everything)

    QPushButton* btn_SQL;
    QPushButton* btn_Save;
    QPushButton* btn_Exit;

    // The parameter codes in the order they are written.
    static const QStringList& parameterCodes();

public slots:
    void save();
    void openConsole();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void loadOptions();
    void loadParameters();
    // False when Config.ini could not be written.
    bool writeOptions();
    // Writes the eight parameter rows in one transaction; false (after the message) when
    // nothing was written.
    bool writeParameters();
    QString parameterValue(const QString& code) const;

    Tfm_DM& m_dm;
    QString m_iniPath;
};
