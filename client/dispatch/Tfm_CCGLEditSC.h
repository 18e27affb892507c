#pragma once
#include "client/framework/Tfm_BaseSingleEdit.h"

class QPushButton;
class QTimeEdit;
class DateBox;

// "回车登记" / "修改回车" (the opener sets the caption): a dispatched vehicle is back. The window
// completes the trip row of the dispatch with the return time and reading, the costs, the
// subsidy and the days out; it never creates a row. "删除(&D)" empties the return data again.
// A first return and the deletion re-check the trip row under a lock, so a return registered
// meanwhile at another workstation is refused, never overwritten.
class Tfm_CCGLEditSC : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    explicit Tfm_CCGLEditSC(QWidget* parent = nullptr);

    QPushButton* btn_Delete;
    DateBox* backDate() const;
    QTimeEdit* backTime() const;

    // "删除(&D)": deletes the return data (the dispatch stays).
    void deleteReturn();
    // The ETC button: the vehicle's card when the field is empty.
    void takeVehicleCard();
    // The request-number button: the request, read-only.
    void showRequest();

protected:
    QString datasetName() const override { return QStringLiteral("dst_CCGLEditSC"); }
    QList<FieldDef> fields() const override;
    void afterShow() override;
    void fieldEdited(const QString& column) override;
    bool validate() override;
    void writeRecord(db::Connection& con) override;

private:
    QDateTime backMoment() const;
    void recomputeDays();
    void recomputeSubsidy();
    void leftReading();
    void leftDistance();
    // The first registration of this row (its return time was empty when it was opened).
    bool m_first = false;
};
