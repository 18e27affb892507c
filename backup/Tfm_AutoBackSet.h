#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "自动备份设置": edits section AutoBack of Config.ini. A successful save ends the program,
// which reads its schedule only at start.
class Tfm_AutoBackSet : public QDialog {
    Q_OBJECT
public:
    Tfm_AutoBackSet(const QString& iniPath, const QString& programDir, QWidget* parent = nullptr);

    QComboBox* cmb_Mode;
    QSpinBox* edt_Hour;
    QSpinBox* edt_Minute;
    QComboBox* cmb_Week;
    QLineEdit* edt_Path;
    QPushButton* btn_Path;
    QPushButton* btn_Save;
    QPushButton* btn_Exit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void modeChanged();
    void choosePath();
    void save();

    QString m_iniPath;
    QString m_programDir;
    int m_frequency = 12;
};
