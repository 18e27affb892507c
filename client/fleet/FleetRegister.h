#pragma once
#include "client/fleet/Photos.h"
#include "client/framework/Tfm_BaseSingle.h"

class QComboBox;
class QToolButton;

// What the vehicle and the staff registers share besides the master-data list: the add
// button's menu ("基本信息", "图片资料", "批量导入"), the selection marks of the column SMS
// with "群发" ("群 发", "全 选", "全 消"), a second "选择" button for chooser mode, and the
// conditions of the list: the search item, the window's own filters, the status box, the
// user's fleets and the stopped rows.
class FleetRegister : public Tfm_BaseSingle {
    Q_OBJECT
public:
    QToolButton* btn_SMS;
    QToolButton* btn_Select2;
    QComboBox* cmb_Status = nullptr;  // filters A.STATUS unless empty

    // Every mark to 1 or 0, then back to the first row.
    void selectAllMarks() { setAllMarks(1); }
    void clearAllMarks() { setAllMarks(0); }
    int markedCount() const;
    // "群发": right RightCode + "08", at least one ticked row, then the group-message window
    // with a complete copy of the rows and their marks.
    void sendGroupMessage();
    // "图片资料": a photo for the current row.
    void addPhoto();
    // "批量导入".

protected:
    struct Setup {
        PhotoKind photo;
        QString nameColumn;     // named in the photo message: "CODE" (plate) or "NAME"
        QString importClass;    // "Tfm_CarInport"
        QString smsClass;       // "Tfm_CarSMS"
        QString noMarkText;     // shown when no row is ticked
    };
    FleetRegister(const Setup& setup, QWidget* parent);

    // A box of the search panel whose change reloads the list.
    QComboBox* addSearchBox(const QString& name, const QString& label, const QStringList& items);
    void applyListMode() override;
    db::SqlWhere conditions() const override;
    // The window's own boxes of the search panel, between the search item and the status.
    virtual db::SqlWhere filterConditions() const { return {}; }

private:
    void setAllMarks(int mark);
    Setup m_setup;
};
