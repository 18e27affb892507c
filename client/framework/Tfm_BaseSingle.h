#pragma once
#include "client/framework/Tfm_BaseList.h"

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

    // One entry of the search box: its caption and the columns the text is looked for in
    // (in any of them when there are several).
    struct SearchItem {
        QString caption;
        QStringList columns;
    };

protected:
    // Replaces the search box's entries ("按编码名称助记码", "按编码", "按名称", "按助记码" on
    // CODE, NAME, PY of searchPrefix()) with the window's own.
    void setSearchItems(const QList<SearchItem>& items);
    // The standard conditions: the search item, then the stop condition.
    db::SqlWhere conditions() const override;
    // The search condition alone: the typed text in the columns of the chosen item.
    virtual db::SqlWhere searchCondition() const;
    // " AND A.STOP=0" by default.
    virtual QString stopCondition() const { return QStringLiteral(" AND A.STOP=0"); }
    // Whether stopped rows are hidden now (mode 1, or mode 0 with the box unticked).
    bool hidesStopped() const;
    virtual QString searchPrefix() const { return QStringLiteral("A."); }

    void applyListMode() override;
    void beforeFirstLoad() override;
    void saveWindowSettings() override;

private:
    QList<SearchItem> m_searchItems;  // empty: the standard items
};
