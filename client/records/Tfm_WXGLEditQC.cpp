/*
 * Records the collection of a vehicle from the workshop, changes or removes a stored collection,
 * and shows a visit read-only in a second form. In the editing form showEvent() settles which
 * visit is meant, afterShow() fills the two date boxes and loads the lines by the visit's PCODE,
 * and validate() carries the dates and the line total back into the record before writeRecord()
 * stores it. m_collected, read when the form opens, separates a first collection from a later
 * change. In both forms the grid works on the form's own m_lines and is given the list again after
 * a reload.
 */
#include "client/records/Tfm_WXGLEditQC.h"

#include "client/framework/DetailGrid.h"
#include "client/framework/Formats.h"
#include "client/records/Maintenance.h"
#include "common/Msg.h"
#include "client/framework/TRefer.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"
#include "client/records/RecordBook.h"
#include "schema/Columns.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
const QString kQCDate = QStringLiteral("dt_JFDate");
const QString kXCBY = QStringLiteral("dt_XCBY");
const QString kCollect = QStringLiteral("维保取车");
const QString kChange = QStringLiteral("修改取车");

// A stored zero counts as set, so a next mileage of 0 still takes part in the mileage check of
// validate().
bool isSet(const QVariant& v) {
    return v.isValid() && !v.isNull();
}
// An unset value becomes a default Decimal, so comparisons and the line total need no case of
// their own for null.
db::Decimal number(const QVariant& v) {
    return isSet(v) ? Formats::toDecimal(v).normalized() : db::Decimal();
}

// The line grid under the fields, labelled, spanning the form.
void placeGrid(QGridLayout* form, QWidget* owner, DetailGrid* grid, const QString& label) {
    // Read before anything is added, so label and grid share the first row below the fields. A
    // second call would append another row, which is why both callers guard it with m_placed.
    const int row = form->rowCount();
    auto* l = new QLabel(label, owner);
    l->setObjectName(QStringLiteral("lbl_PJMX"));
    form->addWidget(l, row, 0, Qt::AlignRight | Qt::AlignTop);
    form->addWidget(grid, row, 1, 1, 3);
    grid->setMinimumHeight(190);
}
}  // namespace

// ---- collection

Tfm_WXGLEditQC::Tfm_WXGLEditQC(QWidget* parent)
    : RecordKindEdit(QStringLiteral("fm_WXGLEditQC"), kCollect, parent), m_lines(Maintenance::visitLines()) {
    resize(920, 520);
    btn_Delete = new QPushButton(QStringLiteral("删除(&D)"), this);
    btn_Delete->setObjectName(QStringLiteral("btn_Delete"));
    btn_Delete->setAutoDefault(false);
    addCommandButton(btn_Delete);
    connect(btn_Delete, &QPushButton::clicked, this, &Tfm_WXGLEditQC::removeCollection);
    btn_Continue->hide();
    gd_PJMX = Maintenance::lineGrid(this);
    gd_PJMX->setLines(&m_lines);
    connect(gd_PJMX, &DetailGrid::cellCommitted, this, &Tfm_WXGLEditQC::cellSet);
    connect(gd_PJMX, &DetailGrid::cellButton, this, &Tfm_WXGLEditQC::cellChosen);
}

// The two date boxes name no column: afterShow() fills them from DQDATE and QCDATE and validate()
// writes them back. A date box added in the same way needs both steps too.
QList<FieldDef> Tfm_WXGLEditQC::fields() const {
    auto number = [](const QString& column, const QString& label) {
        return FieldDef::of(FieldDef::Decimal, column, label).decimals(4);
    };
    return {vehicleField().readonly(),
            dictionaryField(QStringLiteral("TYPENAME"), QStringLiteral("维保类别："), QStringLiteral("009"), col::TWXGL::TYPEID,
                            QStringLiteral("edt_Type"))
                .must(),
            number(col::TWXGL::MONEY, QStringLiteral("维保费用：")).noTab(),
            number(col::TWXGL::WXLC, QStringLiteral("维保里程：")),
            number(col::TWXGL::XCBYLC, QStringLiteral("下 次 保\n养 里 程：")),
            FieldDef::of(FieldDef::Date, QString(), QStringLiteral("下 次 保\n养 日 期："), kXCBY),
            FieldDef::of(FieldDef::Date, QString(), QStringLiteral("取车日期："), kQCDate).must(),
            FieldDef::text(col::TWXGL::QCMEMO, QStringLiteral("取车备注：")).spanning()};
}

// A missing FLAG converts to 0 and so counts as a repair visit, not as maintenance.
bool Tfm_WXGLEditQC::isMaintenance() const {
    return value(col::TWXGL::FLAG).toInt() == 1;
}

// fields() declares the type with list 009; a maintenance visit gets list 012 instead. The flag is
// read at the time of the call, and only a copy of the declaration is changed.
FieldDef Tfm_WXGLEditQC::chooserOf(const FieldDef& declared) const {
    FieldDef f = declared;
    if (f.column == QStringLiteral("TYPENAME"))
        f.chooserKind = isMaintenance() ? QStringLiteral("012") : QStringLiteral("009");
    return f;
}

void Tfm_WXGLEditQC::lookupCancelled(const QString& column) {
    if (column == QStringLiteral("TYPENAME"))
        focusField(QStringLiteral("edt_Type"));
}

void Tfm_WXGLEditQC::showEvent(QShowEvent* e) {
    // Key and mode are settled before the base class handles the event. Once afterShow() has set
    // m_placed, showing the form again leaves them alone.
    if (!m_placed) {
        // Always an existing visit; for a vehicle, its visit still at the workshop.
        if (ForVehicle) {
            try {
                const QVariant visit = Maintenance::openVisit(RecordKey);
                // A vehicle without an open visit and a failed read both end with the key -1, so
                // the form still opens and afterShow() can report that there is nothing to
                // collect.
                RecordKey = isSet(visit) ? visit.toString() : QStringLiteral("-1");
            } catch (const db::DbError& e) {
                Log::dbFailure(lcRecords(), e);
                RecordKey = QStringLiteral("-1");
            }
            // RecordKey now holds a visit's key, so it must not be taken for a vehicle's key
            // again.
            ForVehicle = false;
        }
        EditMode = Edit;
    }
    RecordKindEdit::showEvent(e);
}

void Tfm_WXGLEditQC::afterShow() {
    if (!m_placed) {
        placeGrid(formLayout(), this, gd_PJMX, QStringLiteral("配 件："));
        gd_PJMX->restoreLayout(objectName());
        m_placed = true;
    }
    lockField(QStringLiteral("edt_Code"));
    // Kept in a member because validate() sets QCDATE before writeRecord() runs. Asked at that
    // point, the record would look collected even on a first collection, and the check under the
    // vehicle's lock would be skipped.
    m_collected = isSet(value(col::TWXGL::QCDATE));
    setWindowTitle(m_collected ? kChange : kCollect);
    setBoxDate(kXCBY, value(col::TWXGL::DQDATE).toDate());
    // A first collection proposes today; a change starts from the stored date.
    setBoxDate(kQCDate, m_collected ? value(col::TWXGL::QCDATE).toDate() : Tfm_DM::instance().today());
    btn_Delete->setEnabled(m_collected);
    // A visit without a link code takes its key as the code of its lines.
    if (record().isLoaded() && !record().isNew() && text(col::TWXGL::PCODE).isEmpty())
        setValue(col::TWXGL::PCODE, record().key().toString());
    // The next mileage and next date belong to maintenance visits only, and validate() compares
    // them under the same condition.
    const bool maintenance = isMaintenance();
    showFieldRow(col::TWXGL::XCBYLC, maintenance);
    showFieldRow(kXCBY, maintenance);
    try {
        // The lines are found by PCODE, so the fallback to the visit's key has to come first: a
        // visit with key 57 and no code loads the lines stored under 57.
        m_lines.load(Tfm_DM::instance().connection(), value(col::TWXGL::PCODE));
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcRecords());
    }
    gd_PJMX->setLines(&m_lines);
    // Lines hang on a stored visit, so without one the grid takes no input.
    gd_PJMX->setEditable(record().isLoaded() && !record().isNew());
    if (record().isNew()) {
        // Nothing to collect: no visit of that key (or none still at the workshop).
        btn_Save->setEnabled(false);
        btn_Delete->setEnabled(false);
        Msg::info(QStringLiteral("对不起,当前无数据!"));
    }
    focusField(QStringLiteral("edt_Type"));
}

// Runs for a cancelled form as well as a saved one, so column changes are kept either way. The
// name must be the one restoreLayout() is given in afterShow().
void Tfm_WXGLEditQC::done(int r) {
    gd_PJMX->saveLayout(objectName());
    RecordKindEdit::done(r);
}

// ---- lines

void Tfm_WXGLEditQC::cellSet(int line, const QString& column) {
    // Typed text is used as the search text for the two look-ups: the item name in the dictionary,
    // part code or part name in the catalogue. Other columns only go through the shared line
    // rules.
    if (column == QStringLiteral("XMNAME")) {
        TRefer refer;
        // A repair item of the list, or the text as typed.
        if (refer.Lookup(QStringLiteral("fm_Dictionary"), m_lines.value(line, column).toString(), {}, 0, QStringLiteral("019")) ==
                QDialog::Accepted &&
            !refer.Text.isEmpty())
            m_lines.setValue(line, column, refer.Text);
        TRefer::Release(QStringLiteral("fm_Dictionary"));
    } else if (column == QStringLiteral("PJCODE") || column == QStringLiteral("PJNAME")) {
        TRefer refer;
        const int r = refer.Lookup(QStringLiteral("fm_PJ"), m_lines.value(line, column).toString());
        // The answer is already held in r and refer.Key, so the list can be released here, whether
        // or not a part was picked.
        TRefer::Release(QStringLiteral("fm_PJ"));
        // If the look-up is cancelled or the part can't be read, the line is left as it was typed
        // and the cursor isn't moved.
        if (r == QDialog::Accepted && !refer.Key.isEmpty() && takePart(line, refer.Key)) {
            gd_PJMX->refresh();
            gd_PJMX->goTo(line, QStringLiteral("PJDW"));
        }
    } else {
        Maintenance::lineRules(m_lines, line, column);
    }
    gd_PJMX->refresh();
}

// The cell's button opens the list without a search text, unlike cellSet(). After a part is taken
// the cursor goes on to the price DJ here, and to the unit PJDW after typing.
void Tfm_WXGLEditQC::cellChosen(int line, const QString& column) {
    TRefer refer;
    if (column == QStringLiteral("XMNAME")) {
        if (refer.Choose(QStringLiteral("fm_Dictionary"), QStringLiteral("019")) == QDialog::Accepted)
            m_lines.setValue(line, column, refer.Text);
        TRefer::Release(QStringLiteral("fm_Dictionary"));
    } else {
        const int r = refer.Choose(QStringLiteral("fm_PJ"));
        TRefer::Release(QStringLiteral("fm_PJ"));
        if (r == QDialog::Accepted && !refer.Key.isEmpty() && takePart(line, refer.Key)) {
            gd_PJMX->refresh();
            gd_PJMX->goTo(line, QStringLiteral("DJ"), true);
        }
    }
    gd_PJMX->refresh();
}

// Copies code, name, specification, unit and price into the line, so the line keeps these values
// itself. Nothing is written to the line before the part has been read successfully.
bool Tfm_WXGLEditQC::takePart(int line, const QString& key) {
    std::optional<RecordBook::Part> part;
    try {
        part = RecordBook::part(Tfm_DM::instance().connection(), key.toLongLong());
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,请取数据表失败!"), e, lcRecords());
        return false;
    }
    // A key without a part returns false with no message; only a failed read is reported.
    if (!part)
        return false;
    m_lines.setValue(line, QStringLiteral("PJCODE"), part->code);
    m_lines.setValue(line, QStringLiteral("PJNAME"), part->name);
    m_lines.setValue(line, QStringLiteral("PJSPEC"), part->spec);
    m_lines.setValue(line, QStringLiteral("PJDW"), part->unit);
    m_lines.setValue(line, QStringLiteral("DJ"), part->price);
    // The price was set by code, not typed into the cell, so the rules that cellSet() applies to a
    // typed price are run by hand, after the price is in place.
    Maintenance::lineRules(m_lines, line, QStringLiteral("DJ"));
    return true;
}

// ---- saving

bool Tfm_WXGLEditQC::validate() {
    const bool maintenance = isMaintenance();
    if (!passes({emptyCheck(col::TWXGL::CARID, QStringLiteral("对不起,车牌号不能为空!"), QStringLiteral("edt_Code")),
                 dateCheck(kQCDate, QStringLiteral("对不起,取车日期不能为空!")),
                 emptyCheck(col::TWXGL::TYPEID, QStringLiteral("对不起,维保类别不能为空!"), QStringLiteral("edt_Type")),
                 {[this, maintenance] {
                      // A blank next mileage passes. With 15000 now, a next mileage of 12000 is
                      // refused, while 15000 itself is accepted.
                      return maintenance && isSet(value(col::TWXGL::XCBYLC)) &&
                             number(value(col::TWXGL::WXLC)) > number(value(col::TWXGL::XCBYLC));
                  },
                  QStringLiteral("对不起,下次保养里程不能小于本次保养里程!"), col::TWXGL::XCBYLC},
                 {[this, maintenance] { return maintenance && boxDate(kXCBY).isValid() && boxDate(kQCDate) > boxDate(kXCBY); },
                  QStringLiteral("对不起,下次保养日期不能小于本次保养日期!"), kXCBY}}))
        return false;
    // Only a first collection needs the vehicle to be under repair. Once it is collected its state
    // has moved on, and this check would block later changes to the visit.
    if (!m_collected) {
        const QString refusal = Maintenance::checkVehicle(value(col::TWXGL::CARID), QStringLiteral("维修"), [](const QString&) {
            return QStringLiteral("对不起,该车辆当前不是维保状态,\r\r不能进行取车操作!");
        });
        if (!refusal.isEmpty()) {
            Msg::info(refusal);
            return false;
        }
    }
    setValue(col::TWXGL::QCDATE, boxDate(kQCDate));
    // The date box holds the stored date also while it is hidden (a repair visit), so a
    // date stored with the visit is kept.
    const QDate next = boxDate(kXCBY);
    // An emptied box stores null, which clears the earlier date.
    setValue(col::TWXGL::DQDATE, next.isValid() ? QVariant(next) : QVariant());
    // Text still in an open cell has to reach m_lines first, or the item check and the total below
    // would miss it.
    gd_PJMX->commitEditing();
    db::Decimal total;
    for (int i = 0; i < m_lines.count(); ++i) {
        // An item name made of spaces counts as empty. The cursor goes to the first such line and
        // the save stops there.
        if (m_lines.value(i, QStringLiteral("XMNAME")).toString().trimmed().isEmpty()) {
            Msg::info(QStringLiteral("对不起,维保项目不能为空!"));
            gd_PJMX->goTo(i, QStringLiteral("XMNAME"));
            return false;
        }
        // Amounts are added as decimals, so no binary rounding creeps in: 120.5 and 80 give
        // exactly 200.5.
        total = total + number(m_lines.value(i, QStringLiteral("JE")));
    }
    // With lines present their sum replaces whatever was typed as the cost. Without lines the
    // typed cost stays, so a visit can be saved with a lump sum.
    if (m_lines.count() > 0)
        setValue(col::TWXGL::MONEY, QVariant::fromValue(total));
    return true;
}

// There is no return value for a refusal, so it leaves as a SaveRefusal carrying the text for the
// user. A change to a collected visit is stored directly, without asking for the vehicle's state.
void Tfm_WXGLEditQC::writeRecord(db::Connection& con) {
    if (m_collected) {
        saveWithLines(con, record(), m_lines, col::TWXGL::PCODE);
        return;
    }
    // Checked again under the vehicle's lock: another workstation may have collected it since
    // the form was opened.
    const QString refusal = Maintenance::collectVisit(con, record(), m_lines);
    if (!refusal.isEmpty())
        throw SaveRefusal{refusal};
}

void Tfm_WXGLEditQC::removeCollection() {
    if (EditMode != Edit || !record().isLoaded() || record().isNew())
        return;
    Tfm_DM& dm = Tfm_DM::instance();
    if (!dm.HasRight(dm.session().UserCode, QStringLiteral("020310"))) {
        Msg::info(QStringLiteral("对不起,您无该项操作权限!"));
        return;
    }
    // The reverse of the check in validate(): a collected vehicle must be available again. If it
    // is in another state, taking the collection back is refused.
    const QString refusal = Maintenance::checkVehicle(value(col::TWXGL::CARID), QStringLiteral("可用"), [](const QString&) {
        return QStringLiteral("对不起,该车辆当前不是\"可用\"状态,\r\r不能删除其维保取车信息!");
    });
    if (!refusal.isEmpty()) {
        Msg::info(refusal);
        return;
    }
    // Asked last, so the user confirms only a removal that the right and the vehicle's state
    // allow.
    if (!Msg::ask(QStringLiteral("请确认是否删除维保取车信息")))
        return;
    // Only the columns of the collection step are emptied. The visit itself, its vehicle, FLAG and
    // PCODE stay, and with QCDATE null the visit counts as not collected when it is opened again.
    for (QLatin1String c : {col::TWXGL::QCDATE, QLatin1String("TYPENAME"), col::TWXGL::TYPEID, col::TWXGL::MONEY, col::TWXGL::WXXM, col::TWXGL::SYCL, col::TWXGL::QCMEMO, col::TWXGL::WXLC, col::TWXGL::XCBYLC, col::TWXGL::DQDATE})
        setValue(c, QVariant());
    m_lines.removeAll();
    gd_PJMX->setLines(&m_lines);
    try {
        // Saved directly and not through validate(), which would refuse the emptied type and put a
        // collection date back into the record.
        saveWithLines(dm.connection(), record(), m_lines, col::TWXGL::PCODE);
    } catch (const db::DbError& e) {
        Log::dbFailure(lcRecords(), e);
        Msg::info(QStringLiteral("写数据表失败,\r") + e.message());
        // The record in memory has already lost its collection values, so the form closes instead
        // of staying open on a state that was not stored.
        done(QDialog::Rejected);
        return;
    }
    Msg::info(QStringLiteral("删除维保取车信息成功!"));
    done(QDialog::Accepted);
}

// ---- view

Tfm_WXGLView::Tfm_WXGLView(QWidget* parent)
    : RecordKindEdit(QStringLiteral("fm_WXGLView"), QStringLiteral("维修记录"), parent), m_lines(Maintenance::visitLines()) {
    resize(920, 600);
    gd_PJMX = Maintenance::lineGrid(this);
    gd_PJMX->setLines(&m_lines);
}

// The dates are bound to their columns here, so nothing has to be copied in or out. The type is
// plain text because no chooser is needed for reading.
QList<FieldDef> Tfm_WXGLView::fields() const {
    auto number = [](const QString& column, const QString& label) {
        return FieldDef::of(FieldDef::Decimal, column, label).decimals(4);
    };
    return {vehicleField(),
            FieldDef::of(FieldDef::Check, col::TWXGL::FLAG, QStringLiteral("保养："), QStringLiteral("chk_Flag")),
            FieldDef::of(FieldDef::Date, col::TWXGL::DTDATE, QStringLiteral("送修日期："), QStringLiteral("dt_JFDate")),
            FieldDef::of(FieldDef::Date, col::TWXGL::YJQCDATE, QStringLiteral("预计取车："), QStringLiteral("dt_YJQC")),
            FieldDef::text(col::TWXGL::UNITNAME, QStringLiteral("修 理 厂：")),
            FieldDef::text(col::TWXGL::HANDLER, QStringLiteral("经 手 人：")),
            FieldDef::text(col::TWXGL::CAUSE, QStringLiteral("送修原因：")).spanning(),
            FieldDef::text(col::TWXGL::SXMEMO, QStringLiteral("送修备注：")).spanning(),
            FieldDef::of(FieldDef::Date, col::TWXGL::QCDATE, QStringLiteral("取车日期："), QStringLiteral("dt_QCDate")),
            FieldDef::text(QStringLiteral("TYPENAME"), QStringLiteral("维保类别："), QStringLiteral("edt_Type")),
            number(col::TWXGL::MONEY, QStringLiteral("维保费用：")),
            number(col::TWXGL::WXLC, QStringLiteral("维保里程：")),
            number(col::TWXGL::XCBYLC, QStringLiteral("下次保养里程：")),
            FieldDef::of(FieldDef::Date, col::TWXGL::DQDATE, QStringLiteral("下次保养日期："), QStringLiteral("dt_XCBY")),
            FieldDef::text(col::TWXGL::QCMEMO, QStringLiteral("取车备注：")).spanning()};
}

// Set at each showing and before the base class acts, so the mode a caller left in EditMode has no
// effect.
void Tfm_WXGLView::showEvent(QShowEvent* e) {
    EditMode = View;
    RecordKindEdit::showEvent(e);
}

void Tfm_WXGLView::afterShow() {
    if (!m_placed) {
        placeGrid(formLayout(), this, gd_PJMX, QStringLiteral("配 件："));
        gd_PJMX->restoreLayout(objectName());
        m_placed = true;
    }
    lockField(QStringLiteral("edt_Code"));
    showVisit();
}

void Tfm_WXGLView::afterWalk() {
    showVisit();
}

// Shared by opening and by walking to another record, because caption and lines both depend on the
// current visit and would otherwise still show the previous one.
void Tfm_WXGLView::showVisit() {
    setWindowTitle(isSet(value(col::TWXGL::QCDATE)) ? QStringLiteral("维修记录『已取车』") : QStringLiteral("维修记录『未取车』"));
    try {
        m_lines.load(Tfm_DM::instance().connection(), value(col::TWXGL::PCODE));
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcRecords());
    }
    gd_PJMX->setLines(&m_lines);
}

void Tfm_WXGLView::done(int r) {
    gd_PJMX->saveLayout(objectName());
    RecordKindEdit::done(r);
}
