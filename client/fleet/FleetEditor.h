#pragma once
#include "client/fleet/Photos.h"
#include "client/framework/Tfm_BaseSingleEdit.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// What the vehicle and the staff editors share: the walk buttons and a caption line above
// two tabs, "基本信息" (the fields with "保存(&S)", "保存并添加", "退出(&X)") and "图片资料"
// (the photo strip with "添加", "删除", "退出"). The photo tab is not offered while adding;
// in view mode it only shows. Activating it reloads the photos and puts the record's name
// into the caption line.
class FleetEditor : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    FleetEditor(const PhotoKind& kind, QWidget* parent = nullptr);

    QTabWidget* tab_Edit;
    QWidget* tab_Base;
    QWidget* tab_Photo;
    QLabel* lbl_Caption;
    QLabel* lbl_Hint;
    PhotoStrip* pnl_Photo;
    QPushButton* btn_AddPic;
    QPushButton* btn_DelPic;
    QPushButton* btn_ExitPic;

    void addPhoto();
    void deletePhoto();

protected:
    // The plate or the person's name, as the photo messages and the caption line show it.
    virtual QString ownerName() const = 0;

    // Derived windows call these first from their overrides.
    void afterShow() override;
    void afterWalk() override;

    // Moves built fields (by column) into a group box under the form, two to a row.
    QGroupBox* groupFields(const QString& title, const QString& name, const QStringList& columns);
    void setHint(const QString& text);
    // After the fields are arranged: the window takes the size they need.
    void fitToFields();
    // Letters typed into the field are turned to upper case.
    void upperCaseField(const QString& column);
    // The date boxes of these columns are taken into the record as they show now (an empty
    // box as NULL); the last step of the checks before a save.
    void takeDates(const QStringList& columns);

private:
    void tabChanged(int index);
    void reloadPhotos();
    // The caption row above the tabs takes no room while it is empty.
    void showCaption(const QString& text);
    PhotoKind m_kind;
    QVBoxLayout* m_basePage;
    int m_groupAt;  // where the next group box goes in the page
};
