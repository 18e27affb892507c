#pragma once
#include "Tfm_BaseList.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

// A master-data list: the search panel ("查询：" with the search item, the text and
// " 显示停用记录") over the grid of Tfm_BaseList.
class Tfm_BaseSingle : public Tfm_BaseList {
    Q_OBJECT
public:
    explicit Tfm_BaseSingle(QWidget* parent = nullptr);

    QComboBox* cmb_Query;
    QLineEdit* edt_Value;
    QToolButton* btn_Search;
    QCheckBox* chk_ShowStop;
    QWidget* pnl_Search;

protected:
    // The standard conditions: the search item on CODE, NAME, PY of `prefix` (default "A."),
    // then the stop condition.
    db::SqlWhere conditions() const override;
    // The search condition alone (windows with other items override it).
    virtual db::SqlWhere searchCondition() const;
    // " AND A.STOP=0" by default.
    virtual QString stopCondition() const { return QStringLiteral(" AND A.STOP=0"); }
    // Whether stopped rows are hidden now (mode 1, or mode 0 with the box unticked).
    bool hidesStopped() const;
    virtual QString searchPrefix() const { return QStringLiteral("A."); }

    void applyListMode() override;
    void beforeFirstLoad() override;
    void saveWindowSettings() override;
};
