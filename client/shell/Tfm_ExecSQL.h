#pragma once
#include "client/framework/Tfm_BaseForm.h"

class QPlainTextEdit;
class QPushButton;
class Tfm_DM;

// "SQL": the administrator's console. Runs the whole text as one statement on the client's
// connection, for the few maintenance statements no window offers.
class Tfm_ExecSQL : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_ExecSQL(QWidget* parent = nullptr);

    QPlainTextEdit* edt_SQL;
    QPushButton* btn_Exec;
    QPushButton* btn_Exit;

public slots:
    void execute();

private:
    Tfm_DM& m_dm;
};
