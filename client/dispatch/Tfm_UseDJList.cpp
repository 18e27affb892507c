/*
 * Builds the request list with its filter panel and management menu, and decides which operations
 * the current user may carry out on a request. The grid is treated as possibly stale: editing,
 * deleting, cancelling and closing first read the request's state again from the database and
 * judge by that. Commands that write hand the change to Requests, then announce it, report the
 * outcome and reload at the same key. The approval mode is shared state: approve() sets it around
 * editRecord(), and beforeEdit() and prepareEditor() read it. ListMode separates browsing from
 * choosing, which has fixed conditions and no status filter.
 */
#include "client/dispatch/Tfm_UseDJList.h"

#include "client/framework/DataEvents.h"

#include "client/framework/DateBox.h"
#include "common/IniFile.h"
#include "common/Msg.h"
#include "client/framework/Tfm_BaseFilter.h"
#include "client/framework/Tfm_DM.h"
#include "client/dispatch/Tfm_UseDJ.h"
#include "common/Log.h"
#include "schema/Columns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {
// Section and key under which the status filter's index is kept between sessions.
const QString kSysSet = QStringLiteral("SysSet");
const QString kStatusKey = QStringLiteral("USECAR");
}  // namespace

Tfm_UseDJList::Tfm_UseDJList(QWidget* parent) : Tfm_BaseOperate(parent) {
    setObjectName(QStringLiteral("fm_UseDJList"));
    setWindowTitle(QStringLiteral("用车申请单管理"));
    RightCode = QStringLiteral("0210");
    ReportCode = QStringLiteral("04002");
    hidePlate();
    lbl_Date->setText(QStringLiteral("申请日期："));

    cmb_Status = new QComboBox(pnl_Search);
    cmb_Status->setObjectName(QStringLiteral("cmb_Status"));
    // The blank first entry stands for no status filter, so a status sits one place after its
    // number. panelConditions() turns the index back with currentIndex() - 1, so the order of this
    // loop must follow the stored status numbers without gaps.
    cmb_Status->addItem(QString());
    for (int s : {Requests::New, Requests::Decided, Requests::Dispatched})
        cmb_Status->addItem(Requests::statusName(s));
    cmb_Status->setMinimumWidth(90);
    addSearchItem(QStringLiteral("申请单状态："), cmb_Status);
    chk_ShowClosed = new QCheckBox(QStringLiteral(" 显示关闭"), pnl_Search);
    chk_ShowClosed->setObjectName(QStringLiteral("chk_ShowClosed"));
    addSearchItem(QString(), chk_ShowClosed);
    // The isOpen() test keeps changes made before the list is open from starting a load.
    connect(cmb_Status, &QComboBox::currentIndexChanged, this, [this] {
        if (isOpen())
            LoadList();
    });
    connect(chk_ShowClosed, &QCheckBox::toggled, this, [this] {
        if (isOpen())
            LoadList();
    });

    addImportCommand(QStringLiteral("Tfm_UseInport"));
    btn_Manage = insertToolButton(QStringLiteral("btn_Manage"), QStringLiteral("管理"), 3);
    auto* manage = new QMenu(btn_Manage);
    manage->addAction(QStringLiteral("领导审批"), this, &Tfm_UseDJList::approve)->setObjectName(QStringLiteral("act_Approve"));
    manage->addAction(QStringLiteral("取消出车"), this, &Tfm_UseDJList::cancelDispatch)
        ->setObjectName(QStringLiteral("act_CancelDispatch"));
    manage->addAction(QStringLiteral("关闭申请"), this, &Tfm_UseDJList::closeRequest)->setObjectName(QStringLiteral("act_Close"));
    manage->addAction(QStringLiteral("打开申请"), this, &Tfm_UseDJList::reopenRequest)->setObjectName(QStringLiteral("act_Reopen"));
    btn_Manage->setMenu(manage);
    btn_Manage->setPopupMode(QToolButton::InstantPopup);

    // A refusal: decided by the leader without agreement. Closed rows stay red.
    model()->setRowColour([](const ListModel& m, int row) {
        // A missing DDCHECK converts to 0 and so counts as not agreed once the leader has decided.
        // The invalid QColor returned for other rows sets no colour of their own.
        if (m.value(row, col::TUSEQUESTION::STATUS).toInt() == Requests::Decided &&
            m.value(row, col::TUSEQUESTION::DDCHECK).toInt() != 1)
            return refusedColour();
        return QColor();
    });
}

QList<ListColumn> Tfm_UseDJList::listColumns() const {
    using C = ListColumn;
    // STATUSNAME and CARNO are given as plain names because they are not among the TUSEQUESTION
    // column constants used for the rest, so the dataset must deliver them under exactly these
    // names.
    return {C::text(col::TUSEQUESTION::BILLNO, QStringLiteral("编号")).width(70).count(QStringLiteral("记录数:0")).align(Qt::AlignHCenter),
            C::text(col::TUSEQUESTION::DEPTNAME, QStringLiteral("用车部门")).width(100),
            C::text(col::TUSEQUESTION::USENAME, QStringLiteral("用车人")).width(70),
            C::text(col::TUSEQUESTION::DTDATE, QStringLiteral("用车时间")).width(140),
            C::text(col::TUSEQUESTION::USELEN, QStringLiteral("估计用时")).width(70),
            C::text(col::TUSEQUESTION::CAUSE, QStringLiteral("用车事由")).width(140),
            C::text(col::TUSEQUESTION::PCOUNT, QStringLiteral("随车人数")).width(60),
            C::text(col::TUSEQUESTION::DESTINATION, QStringLiteral("目的地")).width(120),
            C::text(QStringLiteral("STATUSNAME"), QStringLiteral("当前状态")).width(70),
            C::text(QStringLiteral("CARNO"), QStringLiteral("申请车型")).width(80),
            C::text(col::TUSEQUESTION::CMEMO, QStringLiteral("用车备注")).width(120),
            C::text(col::TUSEQUESTION::OPTNAME, QStringLiteral("制单人")).width(70),
            C::text(col::TUSEQUESTION::MKDATE, QStringLiteral("申请时间")).width(140),
            C::text(col::TUSEQUESTION::DDCHECK, QStringLiteral("领导同意")).width(60).check(),
            C::text(col::TUSEQUESTION::DDNAME, QStringLiteral("领导姓名")).width(70),
            C::text(col::TUSEQUESTION::DDMEMO, QStringLiteral("领导备注")).width(120),
            C::text(col::TUSEQUESTION::STOP, QStringLiteral("是否关闭")).width(60).check(),
            C::text(col::TUSEQUESTION::CTFLAG, QStringLiteral("长途")).hidden(),
            C::text(col::TUSEQUESTION::DEDPTCHECK, QStringLiteral("部门同意")).hidden(),
            C::text(col::TUSEQUESTION::DEPTMEMO, QStringLiteral("部门备注")).hidden(),
            C::text(col::TUSEQUESTION::ZGCHECK, QStringLiteral("主管同意")).hidden(),
            C::text(col::TUSEQUESTION::ZGMEMO, QStringLiteral("主管备注")).hidden(),
            C::text(col::TUSEQUESTION::DRIVERNAME, QStringLiteral("驾驶员")).hidden(),
            C::text(col::TUSEQUESTION::DCSJ, QStringLiteral("调车时间")).hidden()};
}

db::SqlWhere Tfm_UseDJList::panelConditions() const {
    // The date range applies in each mode and is taken on dateColumn(), the time the request was
    // made, not the time the vehicle is wanted.
    db::SqlWhere w = Tfm_BaseFilter::dateRange(dateColumn(), dt_Begin->date(), dt_End->date());
    // The fleet is the requester's.
    w.add(Tfm_DM::instance().FleetCondition(QStringLiteral("C.SSCD")));
    // A chooser gets its fixed conditions and returns early, so the status box and the closed
    // check box, both hidden then, have no influence. The coalesce calls make an empty STOP or
    // STATUS count as 0, while an empty DDCHECK counts as not agreed.
    if (ListMode != Browse) {
        w.add(QStringLiteral(" AND coalesce(A.STOP,0)=0 AND coalesce(A.DDCHECK,0)=1 AND coalesce(A.STATUS,0)<>2"));
        return w;
    }
    // Index 0 is the blank entry and -1 means no selection; neither filters. Index 2, for example,
    // asks for STATUS=1.
    if (cmb_Status->currentIndex() > 0)
        w.add(QStringLiteral(" AND A.STATUS=?"), {cmb_Status->currentIndex() - 1});
    if (!chk_ShowClosed->isChecked())
        w.add(QStringLiteral(" AND coalesce(A.STOP,0)=0"));
    return w;
}

void Tfm_UseDJList::applyListMode() {
    // The base class goes first so that the visibility set below is what remains.
    Tfm_BaseOperate::applyListMode();
    showButton(btn_Print, false);
    showButton(btn_Query, false);
    const bool browsing = ListMode == Browse;
    showButton(btn_Manage, browsing);
    // The caption belonging to the status box is looked up by object name because no member holds
    // it. Without it the label would stay behind beside a hidden box.
    if (QWidget* l = pnl_Search->findChild<QLabel*>(QStringLiteral("lbl_Status")))
        l->setVisible(browsing);
    cmb_Status->setVisible(browsing);
    chk_ShowClosed->setVisible(browsing);
}

void Tfm_UseDJList::beforeFirstLoad() {
    if (ListMode != Browse)
        return;
    // The stored index is checked against the entries there are now. With four entries 0 to 3 are
    // accepted; -1 or 7 from the settings falls back to 0, no filter.
    const int index = IniFile().readInteger(kSysSet, kStatusKey, 0);
    // Restoring the index must not fire currentIndexChanged, whose handler could load the list a
    // second time around the first load.
    const QSignalBlocker b(cmb_Status);
    cmb_Status->setCurrentIndex(index >= 0 && index < cmb_Status->count() ? index : 0);
}

void Tfm_UseDJList::saveWindowSettings() {
    // A chooser does not restore the filter and hides it, so saving its index would overwrite the
    // choice made while browsing.
    if (ListMode == Browse)
        IniFile().writeInteger(kSysSet, kStatusKey, cmb_Status->currentIndex());
}

void Tfm_UseDJList::prepareEditor(Tfm_BaseSingleEdit* editor) {
    // Runs for the editor that editRecord() opens. The mode set by approve() reaches the form here
    // and decides whether it opens for entry or for the leader's decision.
    if (auto* request = qobject_cast<Tfm_UseDJ*>(editor)) {
        request->ApprovalMode = m_approvalMode;
        request->ForVehicle = false;
    }
}

// A request that no longer exists and a database error both end in nullopt with the user already
// told, so callers simply return without a message of their own.
std::optional<Requests::State> Tfm_UseDJList::currentState() {
    try {
        std::optional<Requests::State> s = Requests::readState(Tfm_DM::instance().connection(), keyOf(currentRow()));
        if (!s)
            Msg::info(QStringLiteral("对不起,读取数据表失败!"));
        return s;
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
        return std::nullopt;
    }
}

// An administrator counts as the owner of every request, which lifts the ownership test in
// editing, closing and reopening alike.
bool Tfm_UseDJList::isOwner(const Requests::State& s) const {
    const Tfm_DM& dm = Tfm_DM::instance();
    return dm.session().IsAdmin || s.owner == dm.session().UserName.trimmed();
}

void Tfm_UseDJList::reloadAt(const QVariant& key) {
    LoadList();
    selectKey(key);
}

// Returns true to let the edit go on; each refusal has shown its reason. A closed request is
// refused in both modes, before anything else is looked at.
bool Tfm_UseDJList::beforeEdit() {
    const std::optional<Requests::State> s = currentState();
    if (!s)
        return false;
    if (s->closed) {
        Msg::info(QStringLiteral("对不起,当前用车申请单已为关闭状态!"));
        return false;
    }
    // The leader need not be the owner, and a request already decided may be decided again. Only a
    // dispatched one is out of reach, since a trip already rests on the decision.
    if (m_approvalMode == Tfm_UseDJ::Decide) {
        if (s->status == Requests::Dispatched) {
            Msg::info(QStringLiteral("对不起,当前申请单已经出车,不能再审批!"));
            return false;
        }
        return true;
    }
    if (!isOwner(*s)) {
        Msg::info(QStringLiteral("对不起,不能编辑他人录入的用车申请单!"));
        return false;
    }
    // For the requester the form is locked as soon as the status has moved beyond New, so that
    // what the leader decided on cannot change afterwards.
    if (s->status > Requests::New) {
        Msg::info(QStringLiteral("对不起,当前用车申请单为〖") + Requests::statusName(s->status) +
                  QStringLiteral("〗状态,不能编辑!"));
        return false;
    }
    return true;
}

void Tfm_UseDJList::approve() {
    if (!checkRight(QStringLiteral("10")))
        return;
    // The mode must be set before editRecord(), as beforeEdit() and prepareEditor() both read it,
    // and reset afterwards. If it stayed at Decide, the next ordinary edit would skip the
    // ownership test and open for approval.
    m_approvalMode = Tfm_UseDJ::Decide;
    editRecord();
    m_approvalMode = Tfm_UseDJ::Request;
}

// The result is the reverse of beforeEdit(): true refuses the deletion. One unsuitable row refuses
// the whole selection, and a failed read refuses as well. An administrator passes without any
// state being read, so closed or dispatched requests are not held back here for them.
bool Tfm_UseDJList::CheckBeforeDelete(const QList<int>& rows) {
    Tfm_DM& dm = Tfm_DM::instance();
    if (dm.session().IsAdmin)
        return false;
    for (int r : rows) {
        std::optional<Requests::State> s;
        try {
            s = Requests::readState(dm.connection(), keyOf(r));
        } catch (const db::DbError& e) {
            Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
            return true;
        }
        if (!s)
            continue;  // deleted meanwhile: nothing to refuse
        if (s->closed) {
            Msg::info(QStringLiteral("对不起,当前用车申请单已为关闭状态!"));
            return true;
        }
        if (!isOwner(*s)) {
            Msg::info(QStringLiteral("对不起,不能删除他人录入的用车申请单!"));
            return true;
        }
        if (s->status > Requests::New) {
            Msg::info(QStringLiteral("对不起,当前用车申请单为〖") + Requests::statusName(s->status) +
                      QStringLiteral("〗状态,不能删除!"));
            return true;
        }
    }
    return false;
}

// The conditions are tested before the question so that the user is not asked in vain, and the
// outcome of Requests::cancelDispatch() is examined again because the request may change while the
// question is open. The texts are shared by both passes.
void Tfm_UseDJList::cancelDispatch() {
    if (!checkRight(QStringLiteral("11")))
        return;
    if (rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    // Kept for the whole command: the write, the announcement and the reload must all concern the
    // row that was focused at the start.
    const QVariant key = keyOf(currentRow());
    const std::optional<Requests::State> s = currentState();
    if (!s)
        return;
    const QString closed = QStringLiteral("对不起,当前用车申请单已关闭,不能取消出车!");
    const QString notDispatched = QStringLiteral("对不起,用车申请单不是\"已经出车\"状态,不能取消出车!");
    const QString returned = QStringLiteral("对不起,当前用车申请单的车辆已经回车,不能取消出车!");
    if (s->closed) {
        Msg::info(closed);
        return;
    }
    if (s->status != Requests::Dispatched) {
        Msg::info(notDispatched);
        return;
    }
    try {
        // A trip whose vehicle is already back has been completed, so its dispatch can no longer
        // be withdrawn.
        if (Requests::hasReturnedTrip(Tfm_DM::instance().connection(), key)) {
            Msg::info(returned);
            return;
        }
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcDispatch());
        return;
    }
    if (!Msg::ask(QStringLiteral("请确认是否取消出车!")))
        return;
    const Requests::Result r = Requests::cancelDispatch(Tfm_DM::instance().connection(), key);
    switch (r.outcome) {
    case Requests::Outcome::Done:
        DataEvents::announce(QStringLiteral("TUSEQUESTION"), key);
        Msg::info(QStringLiteral("取消出车成功,当前为领导审批状态!"));
        reloadAt(key);
        return;
    case Requests::Outcome::Closed:
        Msg::info(closed);
        break;
    case Requests::Outcome::NotDispatched:
        Msg::info(notDispatched);
        break;
    case Requests::Outcome::TripReturned:
        Msg::info(returned);
        break;
    default:
        Msg::info(QStringLiteral("对不起,取消出车失败!"));
        break;
    }
    // A refusal at this point means the list shows an outdated state, so it is reloaded as after a
    // success.
    reloadAt(key);
}

void Tfm_UseDJList::closeRequest() {
    setClosed(true);
}

void Tfm_UseDJList::reopenRequest() {
    setClosed(false);
}

void Tfm_UseDJList::setClosed(bool close) {
    // The two commands differ only in their right and their texts.
    struct Texts {
        // The suffix of the right that checkRight() tests: 12 for closing, 13 for reopening.
        const char* right;
        QString notOwner, already, confirm, done, failed;
    };
    const Texts t = close ? Texts{"12", QStringLiteral("对不起,不能关闭他人录入的用车申请单!"),
                                  QStringLiteral("对不起,当前用车申请单已为关闭状态!"), QStringLiteral("请确认是否关闭当前用车申请单!"),
                                  QStringLiteral("关闭用车申请单成功!"), QStringLiteral("关闭用车申请单失败!")}
                          : Texts{"13", QStringLiteral("对不起,不能打开他人录入的用车申请单!"),
                                  QStringLiteral("对不起,当前用车申请单已为打开状态!"), QStringLiteral("请确认是否打开当前用车申请单!"),
                                  QStringLiteral("打开用车申请单成功!"), QStringLiteral("打开用车申请单失败!")};
    if (!checkRight(QLatin1String(t.right)))
        return;
    if (rowCount() == 0) {
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        return;
    }
    const QVariant key = keyOf(currentRow());
    const std::optional<Requests::State> s = currentState();
    if (!s)
        return;
    if (!isOwner(*s)) {
        Msg::info(t.notOwner);
        return;
    }
    // One comparison serves both directions: closing a closed request and reopening an open one
    // both have nothing to do.
    if (s->closed == close) {
        Msg::info(t.already);
        return;
    }
    if (!Msg::ask(t.confirm))
        return;
    // The state may have changed since it was read. Closed when closing, or AlreadyOpen when
    // reopening, means someone else got there first and gives the same text as the earlier test;
    // other outcomes are reported as failure. The list is reloaded in each case.
    const Requests::Result r = Requests::setClosed(Tfm_DM::instance().connection(), key, close);
    if (r.outcome == Requests::Outcome::Done) {
        DataEvents::announce(QStringLiteral("TUSEQUESTION"), key);
        Msg::info(t.done);
    }
    else if (r.outcome == (close ? Requests::Outcome::Closed : Requests::Outcome::AlreadyOpen))
        Msg::info(t.already);
    else
        Msg::info(t.failed);
    reloadAt(key);
}
