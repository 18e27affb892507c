#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "连接参数设置": edits section Connect of Config.ini. The backup program's form tries the
// connection with the entered values before it saves; the client's form does not.
// "本机数据库文件" (chk_Embedded) chooses an embedded database file instead of a server: the
// server name is then left empty (Config.ini's way of saying so) and "…" picks the file; it is
// checked when the settings name no server.
class Tfm_Connet : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Client, Backup };
    explicit Tfm_Connet(Mode mode, const QString& iniPath, QWidget* parent = nullptr);

    QLineEdit* edt_ServerName;
    QLineEdit* edt_UserName;
    QLineEdit* edt_PWD;
    QLineEdit* edt_DBAlias;
    QCheckBox* chk_Embedded;
    QPushButton* btn_DBFile;

private:
    void save();
    Mode m_mode;
    QString m_iniPath;
};
