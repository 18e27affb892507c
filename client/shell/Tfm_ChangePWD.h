#pragma once
#include "client/framework/Tfm_BaseForm.h"

class QLineEdit;
class QPushButton;
class Tfm_DM;

// "修改密码": the signed-in user changes his own password.
class Tfm_ChangePWD : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_ChangePWD(QWidget* parent = nullptr);

    QLineEdit* edt_OldPWD;
    QLineEdit* edt_NewPWD;
    QLineEdit* edt_ConfirmPWD;
    QPushButton* btn_OK;
    QPushButton* btn_Exit;

public slots:
    void change();

private:
    // Bound once in the constructor; the data module must outlive the dialog.
    Tfm_DM& m_dm;
};
