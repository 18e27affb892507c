/*
 * Manages workshop visits from registration to collection. The list opens the registration editor
 * for adding and changing, a separate window for viewing, and the collection editor for the
 * current row, whose command changes with the row's collection date. The registration editor moves
 * its two dates between boxes and record by hand and checks the vehicle's status when it is
 * chosen, when the input is validated and again when a new visit is written. The voucher print
 * loads the visit's lines first and then offers them to the shared printing code through a member
 * flag.
 */
#include "client/records/Tfm_WXGL.h"

#include "client/records/Maintenance.h"
#include "common/Msg.h"
#include "client/framework/Tfm_DM.h"
#include "client/records/Tfm_WXGLEditQC.h"
#include "common/Log.h"
#include "client/records/RecordBook.h"
#include "schema/Columns.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace {
// Both texts are more than captions: collect() compares the button's text with kChange to choose
// the right to check, and uses it as the window title.
const QString kCollect = QStringLiteral("维保取车");
const QString kChange = QStringLiteral("修改取车");
const QString kVoucher = QStringLiteral("04029");
// Names of the two date boxes that have no column behind them; all reading and writing of these
// dates goes through the names.
const QString kJFDate = QStringLiteral("dt_JFDate");
const QString kYJQC = QStringLiteral("dt_YJQC");
bool isSet(const QVariant& v) {
    return v.isValid() && !v.isNull();
}
}  // namespace

// ---- list

Tfm_WXGL::Tfm_WXGL(QWidget* parent) : Tfm_BaseOperate(parent) {
    setObjectName(QStringLiteral("fm_WXGL"));
    setWindowTitle(QStringLiteral("维修保养"));
    RightCode = QStringLiteral("0203");
    ReportCode = QStringLiteral("04003");
    setDateLabel(QStringLiteral("送修日期："));
    addImportCommand(QStringLiteral("Tfm_WXGLInport"));
    btn_QC = insertToolButton(QStringLiteral("btn_QC"), kCollect, 3);
    connect(btn_QC, &QToolButton::clicked, this, &Tfm_WXGL::collect);
    // The command depends on the current row and on the number of rows, so it is refreshed when
    // the current row changes, after a reload and after a deletion. The direct call below sets the
    // first state.
    connect(gd_List->selectionModel(), &QItemSelectionModel::currentChanged, this, &Tfm_WXGL::showCollectCommand);
    connect(model(), &QAbstractItemModel::modelReset, this, &Tfm_WXGL::showCollectCommand);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &Tfm_WXGL::showCollectCommand);
    showCollectCommand();

    // The voucher's entries are appended to the menu the base class has already built, after a
    // separator. Design and upload are shown but disabled.
    QMenu* print = btn_Print->menu();
    print->addSeparator();
    print->addAction(QStringLiteral(" 单据打印"), this, &Tfm_WXGL::printVoucher)->setObjectName(QStringLiteral("act_VoucherPrint"));
    QAction* design = print->addAction(QStringLiteral(" 单据设计"));
    design->setObjectName(QStringLiteral("act_VoucherDesign"));
    design->setEnabled(false);
    QAction* upload = print->addAction(QStringLiteral(" 单据上传"));
    upload->setObjectName(QStringLiteral("act_VoucherUpload"));
    upload->setEnabled(false);
    print->addAction(QStringLiteral(" 单据下载"), this, [this] {
            ListPrintJob job;
            job.action = ListPrintJob::Download;
            job.reportCode = kVoucher;
            ListPrinting::run(job, this);
        })->setObjectName(QStringLiteral("act_VoucherDownload"));
}

QList<ListColumn> Tfm_WXGL::listColumns() const {
    using C = ListColumn;
    const QString four = QStringLiteral("0.####");
    return {C::text(QStringLiteral("CARNO"), QStringLiteral("车牌号")).width(80).count(),
            C::text(col::TWXGL::FLAG, QStringLiteral("保养")).width(45).check(),
            C::text(col::TWXGL::DTDATE, QStringLiteral("送修日期")).width(90),
            C::text(col::TWXGL::CAUSE, QStringLiteral("送修原因")).width(140),
            C::text(col::TWXGL::UNITNAME, QStringLiteral("修理厂")).width(140),
            C::text(col::TWXGL::HANDLER, QStringLiteral("经手人")).width(70),
            C::text(col::TWXGL::YJQCDATE, QStringLiteral("预计取车日期")).width(90),
            C::text(col::TWXGL::SXMEMO, QStringLiteral("送修备注")).width(120),
            C::text(col::TWXGL::QCDATE, QStringLiteral("取车日期")).width(90),
            C::text(QStringLiteral("TYPENAME"), QStringLiteral("维保类别")).width(90),
            C::number(col::TWXGL::MONEY, QStringLiteral("维保费用"), QStringLiteral("0.00##;-0.00##"))
                .width(80)
                .sum(QStringLiteral(".00##")),
            C::number(col::TWXGL::WXLC, QStringLiteral("维保里程"), four).width(80),
            C::text(col::TWXGL::QCMEMO, QStringLiteral("取车备注")).width(120),
            C::number(col::TWXGL::XCBYLC, QStringLiteral("下次保养里程"), four).width(90),
            C::text(col::TWXGL::DQDATE, QStringLiteral("下次保养日期")).width(90)};
}

void Tfm_WXGL::showCollectCommand() {
    const int row = currentRow();
    // A row with a collection date offers the change command; a row without one, or no current row
    // (a negative index), offers the collection command.
    btn_QC->setText(row >= 0 && isSet(model()->value(row, col::TWXGL::QCDATE)) ? kChange : kCollect);
    btn_QC->setEnabled(isOpen() && rowCount() > 0);
}

void Tfm_WXGL::collect() {
    // Refreshed first so that the right checked, the window title and the row all agree: 09 guards
    // a change, 08 a first collection.
    showCollectCommand();
    const bool change = btn_QC->text() == kChange;
    if (!checkRight(change ? QStringLiteral("09") : QStringLiteral("08")))
        return;
    if (rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    // The key is taken before the dialog opens because LoadList() may move the row; afterwards it
    // brings the selection back to the same visit.
    const QVariant key = keyOf(currentRow());
    Tfm_WXGLEditQC w(this);
    w.setWindowTitle(btn_QC->text());
    w.EditMode = Tfm_BaseSingleEdit::Edit;
    w.RecordKey = key.toString();
    if (w.exec() == QDialog::Accepted) {
        LoadList();
        selectKey(key);
    }
}

void Tfm_WXGL::OpenEditor(int mode, const QString& key) {
    // Only viewing has its own window, which gets this list as its walker. Its result goes into
    // EditResult here because the base class, which handles the other modes, is not called.
    if (mode != Tfm_BaseSingleEdit::View) {
        Tfm_BaseOperate::OpenEditor(mode, key);
        return;
    }
    Tfm_WXGLView w(this);
    w.RecordKey = key;
    w.setWalker(this);
    EditResult = w.exec();
}

void Tfm_WXGL::printVoucher() {
    if (rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    // The lines belong to the visit through PCODE and are read before printing starts, so a failed
    // read ends with a message and no voucher without its lines.
    try {
        DetailLines lines = Maintenance::visitLines();
        lines.load(Tfm_DM::instance().connection(), currentValue(col::TWXGL::PCODE));
        m_voucherLines = lines.rows();
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcRecords());
        return;
    }
    // The flag is set only around this one print. addExtraFieldSets() checks it, so the list's
    // ordinary reports do not receive the lines of a voucher printed earlier.
    m_voucher = true;
    printWith(kVoucher);
    m_voucher = false;
}

void Tfm_WXGL::addExtraFieldSets(QList<ListPrintJob::FieldSet>& sets) {
    if (m_voucher)
        sets << ListPrintJob::FieldSet{QStringLiteral("报表字段配件"), m_voucherLines, Maintenance::lineColumns(), 0};
}

Tfm_BaseFilter* Tfm_WXGL::createQueryDialog() {
    return new Tfm_WXGLFilter(this);
}

// ---- query dialog

Tfm_WXGLFilter::Tfm_WXGLFilter(QWidget* parent)
    : Tfm_BaseFilter(QStringLiteral("维修记录"),
                     {Criterion::plate(),
                      Criterion::fleet(QStringLiteral("车  队：")),
                      Criterion::contains(QStringLiteral("修 理 厂："), QStringLiteral("A.UNITName"), QStringLiteral("edt_Unit"))
                          .from(QStringLiteral("fm_Units"), QStringLiteral("1")),
                      Criterion::key(QStringLiteral("维保类别："), QStringLiteral("A.TYPEID"), QStringLiteral("edt_Type"),
                                     QStringLiteral("fm_Dictionary")),
                      Criterion::contains(QStringLiteral("经 手 人："), QStringLiteral("A.HANDLER"), QStringLiteral("edt_Handler"))
                          .from(QStringLiteral("fm_Driver"))},
                     QStringLiteral("A.DTDATE"), parent) {
    setDateLabel(QStringLiteral("送修日期："));
    const Range collected = addRange(QStringLiteral("取车日期："), QStringLiteral("A.QCDATE"), QStringLiteral("QC"));
    addRangeTick(collected, QStringLiteral(" 维修未取车"), QStringLiteral("chk_WQC"), QStringLiteral(" AND A.QCDATE IS NULL"));
    // ByPosition makes the criterion use the position of the chosen entry and not its text.
    // Position 0 is the empty choice, 1 repairs and 2 maintenance, so the order of the entries
    // matters here and in the lambdas below.
    cmb_Flag = addList(QStringLiteral("维保标志："), QStringLiteral("A.FLAG"), QStringLiteral("cmb_Flag"),
                       {QStringLiteral("维修记录"), QStringLiteral("保养记录")}, ByPosition);
    addRange(QStringLiteral("维保到期："), QStringLiteral("A.DQDATE"), QStringLiteral("DQ"));
    // The category's chooser lists the categories of the kind chosen.
    setChooserGuard(QStringLiteral("edt_Type"), [this] {
        if (cmb_Flag->currentIndex() > 0)
            return true;
        Msg::info(QStringLiteral("对不起,请先选择维保标志!"));
        return false;
    });
    // The position picks the dictionary: 2 gives 012, anything else 009. The guard above has
    // already stopped position 0, so 009 is reached only for 1.
    setChooserKind(QStringLiteral("edt_Type"),
                   [this] { return cmb_Flag->currentIndex() == 2 ? QStringLiteral("012") : QStringLiteral("009"); });
    // A category chosen for one kind does not belong to the other kind's dictionary, so a change
    // of kind empties it.
    connect(cmb_Flag, &QComboBox::currentIndexChanged, this, [this] { clearCriterion(QStringLiteral("edt_Type")); });
}

// ---- registration

Tfm_WXGLEdit::Tfm_WXGLEdit(QWidget* parent) : RecordKindEdit(QStringLiteral("fm_WXGLEdit"), QStringLiteral("维保登记"), parent) {
    resize(560, 300);
}

// The two date fields have an empty column name and are not tied to the record. showDates() fills
// them and validate() writes them back.
QList<FieldDef> Tfm_WXGLEdit::fields() const {
    return {vehicleField(),
            FieldDef::of(FieldDef::Check, col::TWXGL::FLAG, QStringLiteral("保养："), QStringLiteral("chk_Flag")),
            FieldDef::of(FieldDef::Date, QString(), QStringLiteral("送修日期："), kJFDate).must(),
            FieldDef::of(FieldDef::Date, QString(), QStringLiteral("预计取车："), kYJQC),
            partnerField(col::TWXGL::UNITNAME, QStringLiteral("修 理 厂："), QStringLiteral("1")).must(),
            staffField(col::TWXGL::HANDLER, QStringLiteral("经 手 人：")),
            FieldDef::text(col::TWXGL::CAUSE, QStringLiteral("送修原因：")).spanning(),
            FieldDef::text(col::TWXGL::SXMEMO, QStringLiteral("送修备注：")).spanning()};
}

void Tfm_WXGLEdit::onNewRecord() {
    RecordKindEdit::onNewRecord();
    // The visit gets its PCODE before it is saved, as this is the key by which its detail lines
    // are found. The invalid QDate below leaves the expected collection date empty.
    setValue(col::TWXGL::PCODE, DetailLines::newKey());
    setValue(col::TWXGL::FLAG, 0);
    setBoxDate(kJFDate, Tfm_DM::instance().today());
    setBoxDate(kYJQC, QDate());
}

void Tfm_WXGLEdit::showDates() {
    // A null column converts to an invalid QDate, which empties the box, so no date of a record
    // shown earlier stays behind.
    setBoxDate(kJFDate, value(col::TWXGL::DTDATE).toDate());
    setBoxDate(kYJQC, value(col::TWXGL::YJQCDATE).toDate());
    // The kind is fixed once the vehicle was collected.
    if (QWidget* flag = field(QStringLiteral("chk_Flag")))
        flag->setEnabled(EditMode != View && !isSet(value(col::TWXGL::QCDATE)));
}

void Tfm_WXGLEdit::afterShow() {
    RecordKindEdit::afterShow();
    // A new record has its dates only in the boxes, put there by onNewRecord(). Going on to
    // showDates() would replace today's date with the still empty column.
    if (EditMode == Add)
        return;
    if (EditMode == View) {
        lockField(kJFDate);
        lockField(kYJQC);
    }
    showDates();
}

void Tfm_WXGLEdit::afterWalk() {
    // The base class cannot refill boxes without a column, so they are filled again for each
    // record walked to.
    showDates();
}

bool Tfm_WXGLEdit::vehicleAvailable() {
    // An empty text means the vehicle may be used. On a refusal both the key and the plate are
    // cleared, so no plate stays on screen without a vehicle behind it and the empty check on
    // CARID refuses a later save.
    const QString refusal = Maintenance::checkVehicle(value(col::TWXGL::CARID), QStringLiteral("可用"), [](const QString& status) {
        return Maintenance::visitRefusal(status);
    });
    if (refusal.isEmpty())
        return true;
    Msg::info(refusal);
    setValue(col::TWXGL::CARID, QVariant());
    setValue(QStringLiteral("CARNO"), QVariant());
    return false;
}

void Tfm_WXGLEdit::fieldCommitted(const QString& column) {
    // Only a newly chosen vehicle is checked. An existing visit has its own vehicle, whose status
    // need not be available any more.
    if (column != QStringLiteral("CARNO") || EditMode != Add || !isSet(value(col::TWXGL::CARID)))
        return;
    if (!vehicleAvailable())
        focusField(QStringLiteral("edt_Code"));
}

bool Tfm_WXGLEdit::activateRule() {
    db::Connection& con = Tfm_DM::instance().connection();
    try {
        // Any database error ends in a logged entry, a message and false, on which validate()
        // stops the save.
        RecordBook::activateVisitNumbering(con);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcRecords(), e);
        Msg::info(QStringLiteral("对不起,启用新增触发器失败\r\r") + e.message());
        return false;
    }
    return true;
}

void Tfm_WXGLEdit::writeRecord(db::Connection& con) {
    // Changes take the base's ordinary path; only a new visit goes through registerVisit(), whose
    // refusal text is thrown so that the save does not count as done.
    if (EditMode != Add) {
        RecordKindEdit::writeRecord(con);
        return;
    }
    // Checked again under the vehicle's lock: a dispatch at another workstation may have taken
    // the vehicle since it was chosen.
    const QString refusal = Maintenance::registerVisit(con, record());
    if (!refusal.isEmpty())
        throw SaveRefusal{refusal};
}

bool Tfm_WXGLEdit::validate() {
    // Checks on the input come first, then the steps that may need the database. The dates are
    // copied into the record only after all of them have passed, so a refused save leaves those
    // columns as they were.
    if (!passes({emptyCheck(col::TWXGL::CARID, QStringLiteral("对不起,车牌号不能为空!"), QStringLiteral("edt_Code")),
                 dateCheck(kJFDate, QStringLiteral("对不起,送修日期不能为空!")),
                 emptyCheck(col::TWXGL::UNITNAME, QStringLiteral("对不起,修理厂不能为空!"))}))
        return false;
    // Runs for changes as well as for new visits, unlike the vehicle check below.
    if (!activateRule())
        return false;
    if (EditMode == Add && !vehicleAvailable()) {
        focusField(QStringLiteral("edt_Code"));
        return false;
    }
    setValue(col::TWXGL::DTDATE, boxDate(kJFDate));
    const QDate expected = boxDate(kYJQC);
    // The expected date is optional: an empty box gives an invalid QDate, stored as null, while a
    // filled one is stored as it is.
    setValue(col::TWXGL::YJQCDATE, expected.isValid() ? QVariant(expected) : QVariant());
    return true;
}
