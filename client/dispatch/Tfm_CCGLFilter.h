#pragma once
#include "client/framework/Tfm_BaseFilter.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QTimeEdit;
class DateBox;

// "出车记录『查询』": dispatch and return time (date and time), "出车未回车：", vehicle, fleet,
// department, passenger, driver, passenger kind and ETC card.
class Tfm_CCGLFilter : public Tfm_BaseFilter {
    Q_OBJECT
public:
    explicit Tfm_CCGLFilter(QWidget* parent = nullptr);

    QTimeEdit* tm_Begin;
    QTimeEdit* tm_End;
    QCheckBox* chk_NotBack;
    DateBox* dt_BackBegin;
    QTimeEdit* tm_BackBegin;
    DateBox* dt_BackEnd;
    QTimeEdit* tm_BackEnd;
    QComboBox* cmb_YCType;

    // The condition on a time range: from only ">=", to only "<=", both " BETWEEN ".
    static db::SqlWhere timeRange(const QString& column, const QDateTime& from, const QDateTime& to);

protected:
    void addConditions(db::SqlWhere& where) override;

private:
    void addChooser(const QString& fieldName, const std::function<void(QString&, QString&)>& list);
};
