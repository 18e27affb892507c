#pragma once
#include "client/framework/DetailLines.h"
#include "client/framework/RecordKindEdit.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_BaseOperate.h"
#include "schema/Columns.h"

class QComboBox;
class QToolButton;

// "维修保养": workshop visits, each registered when the vehicle is handed over and collected when
// it comes back ("维保取车", "修改取车"), with its parts and labour and a voucher of the visit.
class Tfm_WXGL : public Tfm_BaseOperate {
    Q_OBJECT
public:
    explicit Tfm_WXGL(QWidget* parent = nullptr);

    QToolButton* btn_QC;  // "维保取车" / "修改取车" for the current row

    // "维保取车" / "修改取车": the collection editor on the current row.
    void collect();
    // "单据打印": the voucher of the current row with its lines (template 04029).
    void printVoucher();

protected:
    QString datasetName() const override { return QStringLiteral("dst_WXGL"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_WXGLEdit"); }
    Tfm_BaseFilter* createQueryDialog() override;
    void OpenEditor(int mode, const QString& key) override;
    void addExtraFieldSets(QList<ListPrintJob::FieldSet>& sets) override;

private:
    void showCollectCommand();
    bool m_voucher = false;
    db::RowSet m_voucherLines;  // the lines of the row whose voucher prints
};

class Tfm_WXGLFilter : public Tfm_BaseFilter {
    Q_OBJECT
public:
    explicit Tfm_WXGLFilter(QWidget* parent = nullptr);

    QComboBox* cmb_Flag;  // "维保标志：" empty, "维修记录", "保养记录"
};

// "维保登记": a vehicle handed to a workshop. Saving makes sure the database's rule that puts
// the vehicle into "维修" is active.
class Tfm_WXGLEdit : public RecordKindEdit {
    Q_OBJECT
public:
    explicit Tfm_WXGLEdit(QWidget* parent = nullptr);

    // The database rule TWXGL_BI0 switched on when it was found off (otherwise no statement at
    // all); false after "对不起,启用新增触发器失败…".
    static bool activateRule();

protected:
    QString datasetName() const override { return QStringLiteral("dst_WXGLEdit"); }
    QList<FieldDef> fields() const override;
    QString firstField() const override { return col::TWXGL::UNITNAME; }
    void onNewRecord() override;
    void afterShow() override;
    void afterWalk() override;
    void fieldCommitted(const QString& column) override;
    bool validate() override;
    void writeRecord(db::Connection& con) override;

private:
    void showDates();
    // While adding: the vehicle must be "可用"; otherwise it is emptied (after the refusal).
    bool vehicleAvailable();
};
