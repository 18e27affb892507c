#pragma once
#include <QDialog>

class QLineEdit;

// "连接参数设置": edits section Connect of Config.ini. The backup program's form tries the
// connection with the entered values before it saves; the client's form does not.
class Tfm_Connet : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Client, Backup };
    explicit Tfm_Connet(Mode mode, const QString& iniPath, QWidget* parent = nullptr);

    QLineEdit* edt_ServerName;
    QLineEdit* edt_UserName;
    QLineEdit* edt_PWD;
    QLineEdit* edt_DBAlias;

private:
    void save();
    Mode m_mode;
    QString m_iniPath;
};
