#pragma once
#include "client/framework/Tfm_BaseForm.h"

class QLineEdit;
class QPushButton;
class Tfm_DM;

// "单位信息": the organisation's name (dictionary row 'A999'), printed on the reports.
class Tfm_Company : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_Company(QWidget* parent = nullptr);

    QLineEdit* edt_Name;
    QPushButton* btn_Save;
    QPushButton* btn_Exit;

public slots:
    void save();

private:
    Tfm_DM& m_dm;
};
