#pragma once
#include "client/framework/Tfm_BaseForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class Tfm_DM;

// "登录系统": checks the regional formats, connects from Config.ini, signs the user in by
// code, name or initials and fills the login context.
class Tfm_Login : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_Login(Tfm_DM& dm, const QString& iniPath, QWidget* parent = nullptr);

    QLineEdit* edt_Code;
    QLineEdit* edt_PWD;
    QCheckBox* chk_PWD;
    QPushButton* sbtnLogin;
    QPushButton* sbtnCancel;
    QToolButton* btn_Connect;

    // True after the formats were changed: the program must end.
    bool terminateRequested() const { return m_terminate; }

signals:
    void terminateApplication();

public slots:
    void login();

private:
    bool checkRegionalFormats();
    bool connectDatabase();
    bool findUser(QVariantMap& row);
    bool loadContext(const QVariantMap& row);
    void remember();
    void fail(const QString& text, QWidget* focus);

    Tfm_DM& m_dm;
    QString m_iniPath;
    bool m_terminate = false;
};
