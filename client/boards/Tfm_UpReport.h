#pragma once
#include "client/framework/Tfm_BaseForm.h"

class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class Tfm_DM;

// "报表上传": puts a new report of the report centre into TREPORT (FLAG 99). The file must be
// a template the report engine can read; a code that TREPORT already holds (a centre report
// or a window's print template) is refused. Closes with OK after a successful upload.
class Tfm_UpReport : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_UpReport(QWidget* parent = nullptr);

    // The mark of the report centre's own rows in TREPORT.FLAG.
    static constexpr int CentreFlag = 99;

    QLineEdit* edt_Code;
    QLineEdit* edt_Name;
    QSpinBox* edt_Ver;
    QLineEdit* edt_File;
    QToolButton* btn_File;
    QLineEdit* edt_Memo;
    QLineEdit* edt_Date;
    QPushButton* btn_Upload;
    QPushButton* btn_Exit;

public slots:
    // The file dialog of "报表文件：" (starts in the "report" folder).
    void chooseFile();
    // "上传(&U)".
    void upload();

private:
    Tfm_DM& m_dm;
};
