/*
 * Fills Key and Text with a record picked in a list window or found from typed text. Choose goes
 * straight to runDialog; Lookup first builds a query for the named list and falls back to
 * runDialog when the text does not settle on one record. runDialog leaves its dialog in a static
 * registry shared by all TRefer objects, where it stays until Release or the next run for that
 * name. Both ways clear Key and Text before filling them, so no earlier pick survives.
 */
#include "client/framework/TRefer.h"

#include "common/Msg.h"
#include "client/framework/Tfm_BaseList.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"
#include "common/Log.h"

#include <QHash>
#include <QPointer>

namespace {

struct ChooserInfo {
    QString textColumn;
    bool freeText;
};

const QHash<QString, ChooserInfo>& choosers() {
    // Built once, on first use. A name that is not in the table yields a default entry through
    // value(): an empty column and no free text.
    static const QHash<QString, ChooserInfo> c = {
        {QStringLiteral("fm_Car"), {QStringLiteral("CODE"), false}},
        {QStringLiteral("fm_Driver"), {QStringLiteral("NAME"), true}},
        {QStringLiteral("fm_Department"), {QStringLiteral("NAME"), false}},
        {QStringLiteral("fm_Dictionary"), {QStringLiteral("NAME"), true}},
        {QStringLiteral("fm_Units"), {QStringLiteral("NAME"), true}},
        {QStringLiteral("fm_PJ"), {QStringLiteral("NAME"), true}},
        {QStringLiteral("fm_GBXX"), {QStringLiteral("NAME"), true}},
        {QStringLiteral("fm_YCard"), {QStringLiteral("CODE"), false}},
        {QStringLiteral("fm_ETC"), {QStringLiteral("CODE"), false}},
        {QStringLiteral("fm_UseDJList"), {QStringLiteral("BILLNO"), false}},
    };
    return c;
}

// QPointer turns null if a dialog is destroyed by other means, so Release never deletes it a
// second time.
QHash<QString, QPointer<Tfm_BaseList>>& openDialogs() {
    static QHash<QString, QPointer<Tfm_BaseList>> d;
    return d;
}

// Decimals are normalized before they become text. Keys must read as plain whole numbers, because
// the query dialog parses them with toLongLong, which would turn "12.0" into 0.
QString valueText(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<db::Decimal>())
        return v.value<db::Decimal>().normalized().toString();
    return v.toString();
}

}  // namespace

QString TRefer::textColumn(const QString& listName) {
    return choosers().value(listName).textColumn;
}

bool TRefer::allowsFreeText(const QString& listName) {
    return choosers().value(listName).freeText;
}

QString TRefer::classOf(const QString& listName) {
    return QStringLiteral("T") + listName;
}

void TRefer::Release(const QString& listName) {
    // take() removes the entry before the dialog is deleted; with an unknown name or a dialog
    // already gone it gives null and nothing happens.
    if (auto d = openDialogs().take(listName))
        delete d.data();
}

// Reads the list's current row after the dialog has closed but before it is released. A list that
// is not open or has no rows leaves both fields empty.
void TRefer::takeCurrent(Tfm_BaseList* list, const QString& listName, const QString& kind) {
    Key.clear();
    Text.clear();
    if (!list->isOpen() || list->rowCount() == 0)
        return;
    // Category "017" of the dictionary is identified by NUMFIELD instead of AUTOID. Lookup applies
    // the same rule, so both ways must change together.
    const bool destination = listName == QStringLiteral("fm_Dictionary") && kind == QStringLiteral("017");
    Key = valueText(list->currentValue(destination ? QStringLiteral("NUMFIELD") : QStringLiteral("AUTOID")));
    Text = valueText(list->currentValue(textColumn(listName)));
}

int TRefer::runDialog(const QString& listName, const QString& kind, bool includeStopped, const QString& partnerType) {
    // Only one dialog per list name is kept, so the one left by an earlier run goes first.
    Release(listName);
    Tfm_BaseForm* form = Windows::create(classOf(listName), nullptr);
    auto* list = qobject_cast<Tfm_BaseList*>(form);
    // The cast gives null both when nothing was created and when the form is not a list; deleting
    // a null form does nothing, so one branch serves both.
    if (!list) {
        delete form;
        Key.clear();
        Text.clear();
        Msg::info(QStringLiteral("对不起,该选择窗口暂不可用!"));
        return QDialog::Rejected;
    }
    list->setObjectName(listName);
    // Mode and kind are set before exec(), which blocks until the user closes the dialog.
    list->ListMode = includeStopped ? Tfm_BaseList::ChooseAll : Tfm_BaseList::ChooseInUse;
    list->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    list->applyChooserKind(kind, partnerType);
    openDialogs().insert(listName, list);
    // The request chooser fills the screen. It is maximized before exec() shows it: shown
    // beforehand, exec() would find it visible already and it would never become modal.
    if (listName == QStringLiteral("fm_UseDJList"))
        list->setWindowState(list->windowState() | Qt::WindowMaximized);
    const int result = list->exec();
    // Runs whatever exec() returned, so after Rejected the fields may still hold the current row.
    // Callers must test the result before using them.
    takeCurrent(list, listName, kind);
    return result;
}

int TRefer::Choose(const QString& listName, const QString& kind, const QString& includeStopped, const QString& partnerType) {
    // Any non-empty string includes stopped records; its content is not looked at.
    return runDialog(listName, kind, !includeStopped.isEmpty(), partnerType);
}

// Settles typed text in steps: empty text is accepted with empty fields, one match is taken at
// once, and otherwise the text is kept as it is or the chooser opens. The extra condition is used
// for fm_Car only.
int TRefer::Lookup(const QString& listName, const QString& typedIn, const db::SqlWhere& extra, int mustPick, const QString& kind) {
    const QString typed = typedIn.trimmed();
    Key.clear();
    Text.clear();
    if (typed.isEmpty())
        return QDialog::Accepted;
    Tfm_DM& dm = Tfm_DM::instance();
    db::SqlWhere sql;
    const db::SqlWhere anyOf =
        db::SqlWhere::containingAny({QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("PY")}, typed);
    if (listName == QStringLiteral("fm_YCard")) {
        sql.add(QStringLiteral("SELECT AUTOID,CODE FROM TYCARD WHERE STOP=0 "));
        if (!kind.isEmpty())
            sql.add(kind == QStringLiteral("电卡") ? QStringLiteral(" AND coalesce(YDFLAG,0)=1") : QStringLiteral(" AND coalesce(YDFLAG,0)=0"));
        sql.add(db::SqlWhere::containing(QStringLiteral("CODE"), typed));
    } else if (listName == QStringLiteral("fm_ETC")) {
        sql.add(QStringLiteral("SELECT AUTOID,CODE FROM TETC WHERE STOP=0 "));
        sql.add(db::SqlWhere::containing(QStringLiteral("CODE"), typed));
    } else if (listName == QStringLiteral("fm_Department")) {
        sql.add(QStringLiteral("SELECT AUTOID,NAME FROM TDEPARTMENT WHERE STOP=0"));
        sql.add(anyOf);
    } else if (listName == QStringLiteral("fm_PJ")) {
        sql.add(QStringLiteral("SELECT AUTOID,NAME FROM TPJ WHERE STOP=0"));
        sql.add(anyOf);
    } else if (listName == QStringLiteral("fm_Dictionary")) {
        sql.add(QStringLiteral("SELECT AUTOID,NAME,NUMFIELD FROM TDICTIONARY WHERE coalesce(STOP,0)<>1 "));
        if (kind == QStringLiteral("020") && dm.session().FleetFilter.trimmed().compare(QStringLiteral("ALL"), Qt::CaseInsensitive) != 0) {
            const QList<qint64> keys = dm.FleetKeys();
            // An empty key list would leave "in ()", which is not valid SQL, so a condition that
            // matches nothing takes its place.
            if (keys.isEmpty()) {
                sql.add(QStringLiteral(" AND 1=0"));
            } else {
                // Placeholders are bound by position, so the keys must be added before the
                // category below. With fleet keys 3 and 7 the parameters start 3, 7, "020".
                QVariantList p;
                for (qint64 k : keys)
                    p << k;
                sql.add(QStringLiteral(" AND coalesce(AUTOID,0) in (") + db::SqlWhere::placeholders(keys.size()) + u')', p);
            }
        }
        sql.add(QStringLiteral(" AND CCODE=?"), {kind});
        sql.add(anyOf);
    } else if (listName == QStringLiteral("fm_GBXX")) {
        sql.add(QStringLiteral("SELECT AUTOID,NAME FROM TGBXX WHERE STOP=0"));
        sql.add(anyOf);
    } else if (listName == QStringLiteral("fm_Driver")) {
        sql.add(QStringLiteral("SELECT AUTOID,NAME FROM TDRIVER WHERE STOP=0 "));
        sql.add(dm.FleetCondition(QStringLiteral("SSCD")));
        if (kind == QStringLiteral("职员"))
            sql.add(QStringLiteral(" AND coalesce(SJFLAG,0)<>1"));
        else if (kind == QStringLiteral("驾驶员"))
            sql.add(QStringLiteral(" AND SJFLAG=1"));
        sql.add(anyOf);
    } else if (listName == QStringLiteral("fm_Units")) {
        sql.add(QStringLiteral("SELECT AUTOID,NAME FROM TUNIT WHERE STOP=0"));
        bool ok = false;
        const int type = kind.toInt(&ok);
        // A kind that is empty or not a number sets no limit; kind "2" keeps units whose CCODE is
        // 0 or 2.
        if (ok)
            sql.add(QStringLiteral(" AND (CCODE=0 OR CCODE=?)"), {type});
        sql.add(anyOf);
    } else if (listName == QStringLiteral("fm_Car")) {
        sql.add(QStringLiteral("SELECT AUTOID,CODE FROM TCAR WHERE STOP=0 "));
        sql.add(dm.FleetCondition(QStringLiteral("SSCD")));
        sql.add(extra);
        sql.add(db::SqlWhere::containing(QStringLiteral("CODE"), typed));
    } else if (listName == QStringLiteral("fm_UseDJList")) {
        bool ok = false;
        const qint64 bill = typed.toLongLong(&ok);
        // Text that is no request number names no request: a pick must be made in the chooser.
        if (!ok)
            return mustPick ? runDialog(listName, kind, false, QString()) : QDialog::Rejected;
        sql.add(QStringLiteral("SELECT AUTOID,BILLNO FROM TUSEQUESTION WHERE coalesce(STOP,0)=0 "));
        if (dm.session().FleetFilter.trimmed().compare(QStringLiteral("ALL"), Qt::CaseInsensitive) != 0) {
            sql.add(QStringLiteral(" AND USERCODE in (SELECT A.CODE FROM TDRIVER A WHERE 1=1 "));
            sql.add(dm.FleetCondition(QStringLiteral("A.SSCD")));
            sql.add(QStringLiteral(")"));
        }
        // The number must match exactly, unlike the text searches of the other lists. This list
        // allows no free text, so a number that finds nothing opens the chooser even when mustPick
        // is 0.
        sql.add(QStringLiteral(" AND coalesce(DDCHECK,0)=1 AND coalesce(STATUS,0)<>2 AND BILLNO=?"), {bill});
    } else {
        return QDialog::Rejected;
    }
    try {
        db::RowSet rows;
        {
            db::Cursor c = dm.connection().openCursor(sql.text, sql.params);
            rows = db::RowSet(c.columns());
            // Two rows are enough to tell a unique match from an ambiguous one, so a short text
            // with thousands of matches costs no more.
            for (int n = 0; n < 2 && c.next(); ++n)
                c.appendTo(rows);
            c.close();
        }
        if (rows.rowCount() == 1) {
            const bool destination = listName == QStringLiteral("fm_Dictionary") && kind == QStringLiteral("017");
            // Positions follow the SELECT lists above: 0 is AUTOID, 1 the shown text, and 2
            // NUMFIELD, which only the dictionary query has.
            Key = valueText(rows.value(0, destination ? 2 : 0));
            Text = valueText(rows.value(0, 1));
            return QDialog::Accepted;
        }
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        // A database error ends the lookup without opening a chooser; to the caller it looks like
        // a cancelled pick.
        return QDialog::Rejected;
    }
    // Reached with no match or with several. If three drivers match "王" and mustPick is 0, Text
    // becomes "王" and Key stays empty.
    if (allowsFreeText(listName) && mustPick == 0) {
        Text = typed;
        return QDialog::Accepted;
    }
    return runDialog(listName, kind, false, listName == QStringLiteral("fm_Units") ? kind : QString());
}
