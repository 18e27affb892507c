#include "schema/AuditLog.h"

namespace schema::audit {

namespace {

QString plate(const char* column) {
    return QStringLiteral("(SELECT CODE FROM TCAR WHERE AUTOID = R.%1)").arg(QLatin1String(column));
}
QString dayOf(const char* column) {
    return QStringLiteral("CAST(CAST(R.%1 AS DATE) AS VARCHAR(10))").arg(QLatin1String(column));
}
QString code() {
    return QStringLiteral("R.CODE");
}
QString name() {
    return QStringLiteral("R.NAME");
}

// The largest text a value of the column can take in the log.
int valueLength(const Column& c) {
    switch (c.kind) {
    case Column::Text:
        return c.length;
    case Column::Number:
        return 40;
    case Column::Date:
        return 10;
    case Column::Time:
        return 13;
    case Column::Timestamp:
        return 24;
    case Column::Binary:
    case Column::TextBlob:
        return 30;
    }
    return 40;
}

QString quoted(const QString& column) {
    // ADMIN is a reserved word; every other column of the tables is a plain name.
    return column == QLatin1String("ADMIN") ? QStringLiteral("\"ADMIN\"") : column;
}

// The value of `row`.column as text for the log: "-" for NULL, else "<length>:<text>".
QString encoded(const Column& c, const QString& row, bool secret) {
    const QString ref = row + u'.' + quoted(c.name);
    if (secret)
        return QStringLiteral("CASE WHEN %1 IS NULL THEN '-' ELSE '3:***' END").arg(ref);
    switch (c.kind) {
    case Column::Text:
        break;
    case Column::Number:
    case Column::Date:
    case Column::Time:
    case Column::Timestamp:
        // Their text never holds '|' or '>': written as it is after '#'.
        return QStringLiteral("COALESCE('#' || %1, '-')").arg(ref);
    case Column::Binary:
    case Column::TextBlob: {
        // Only the size of a picture or long text is logged.
        const QString size = QStringLiteral("'(' || OCTET_LENGTH(%1) || ' bytes)'").arg(ref);
        return QStringLiteral("COALESCE(CHAR_LENGTH(%1) || ':' || %1, '-')").arg(size);
    }
    }
    return QStringLiteral("COALESCE(CHAR_LENGTH(%1) || ':' || %1, '-')").arg(ref);
}

QString literal(const QString& s) {
    QString q = s;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

QString identityOf(const LoggedTable& t, const QString& row) {
    if (t.identity.isEmpty())
        return QStringLiteral("NULL");
    QStringList parts;
    for (QString e : t.identity) {
        e.replace(QStringLiteral("R."), row + u'.');
        parts.append(QStringLiteral("COALESCE(%1, '')").arg(e));
    }
    return QStringLiteral("SUBSTRING(TRIM(%1) FROM 1 FOR 400)").arg(parts.join(QStringLiteral(" || ' ' || ")));
}

}  // namespace

const QList<LoggedTable>& tables() {
    static const QList<LoggedTable> list = {
        // master data
        {QStringLiteral("TDEPARTMENT"), QStringLiteral("部门信息"), {code(), name()}, {}, {}},
        {QStringLiteral("TDICTIONARY"), QStringLiteral("系统字典"), {QStringLiteral("R.CCODE"), code(), name()}, {}, {}},
        {QStringLiteral("TUNIT"), QStringLiteral("往来单位"), {code(), name()}, {}, {}},
        {QStringLiteral("TDRIVER"), QStringLiteral("职员信息"), {code(), name()}, {}, {}},
        {QStringLiteral("TEMPLOYEE"), QStringLiteral("员工信息"), {code(), name()}, {}, {}},
        {QStringLiteral("TGBXX"), QStringLiteral("贵宾信息"), {code(), name()}, {}, {}},
        {QStringLiteral("TPJ"), QStringLiteral("配件信息"), {code(), name()}, {}, {}},
        {QStringLiteral("TCAR"), QStringLiteral("车辆档案"), {code()}, {QStringLiteral("MAXSCLC"), QStringLiteral("MAXCCCS"), QStringLiteral("MAXYJFH")}, {}},
        // cards and top-ups: a balance is kept by the bookings, which are logged themselves
        {QStringLiteral("TYCARD"), QStringLiteral("油卡电卡"), {code()}, {QStringLiteral("YE")}, {}},
        {QStringLiteral("TCZJL"), QStringLiteral("油电充值"), {code()}, {}, {}},
        {QStringLiteral("TETC"), QStringLiteral("ETC 信息"), {code()}, {QStringLiteral("YE")}, {}},
        {QStringLiteral("TETCCZJL"), QStringLiteral("ETC 充值"), {code()}, {}, {}},
        // requests and trips
        {QStringLiteral("TUSEQUESTION"), QStringLiteral("用车申请"), {QStringLiteral("R.BILLNO")}, {}, {}},
        {QStringLiteral("TCCGL"), QStringLiteral("出车记录"), {plate("CARID"), dayOf("DTDATE")}, {}, {}},
        // the record kinds and the maintenance lines
        {QStringLiteral("TJYGL"), QStringLiteral("加油充电"), {plate("CARID"), dayOf("DTDATE")}, {}, {}},
        {QStringLiteral("TFEE"), QStringLiteral("费用管理"), {plate("CARID"), dayOf("DTDATE")}, {}, {}},
        {QStringLiteral("TWZGL"), QStringLiteral("违章记录"), {plate("CARID"), dayOf("DTDATE")}, {}, {}},
        {QStringLiteral("TSGCL"), QStringLiteral("事故记录"), {plate("CARID"), dayOf("DTDATE")}, {}, {}},
        {QStringLiteral("TNJGL"), QStringLiteral("年检记录"), {plate("CARID"), dayOf("DTDATE")}, {}, {}},
        {QStringLiteral("TBXGL"), QStringLiteral("保险记录"), {plate("CARID"), dayOf("DTDATE")}, {}, {}},
        {QStringLiteral("TWXGL"), QStringLiteral("维修保养"), {plate("CARID"), dayOf("DTDATE")}, {}, {}},
        {QStringLiteral("TSRGL"), QStringLiteral("收入管理"), {plate("CARID"), dayOf("DTDATE")}, {}, {}},
        {QStringLiteral("TBSJ"), QStringLiteral("请假记录"), {QStringLiteral("(SELECT NAME FROM TDRIVER WHERE AUTOID = R.DRIVERID)"), dayOf("DTDATE")}, {}, {}},
        {QStringLiteral("TWXMX"), QStringLiteral("维修明细"), {QStringLiteral("R.PCODE"), QStringLiteral("R.XMNAME"), QStringLiteral("R.PJNAME")}, {}, {}},
        // users, roles and grants
        {QStringLiteral("TUSER"), QStringLiteral("用户设置"), {code()}, {}, {QStringLiteral("PWD"), QStringLiteral("TOKEN")}},
        {QStringLiteral("TROLE"), QStringLiteral("角色设置"), {code(), name()}, {}, {}},
        {QStringLiteral("TUSERROLE"), QStringLiteral("用户角色"), {code(), QStringLiteral("(SELECT NAME FROM TROLE WHERE AUTOID = R.ROLEID)")}, {}, {}},
        {QStringLiteral("TRUAUTH"), QStringLiteral("权限"), {QStringLiteral("R.PID"), QStringLiteral("R.AUTHCODE")}, {}, {}},
        {QStringLiteral("TRUCDAUTH"), QStringLiteral("车队权限"), {code(), QStringLiteral("(SELECT NAME FROM TDICTIONARY WHERE AUTOID = R.SSCD)")}, {}, {}},
    };
    return list;
}

const LoggedTable* find(const QString& table) {
    for (const LoggedTable& t : tables())
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString triggerName(const QString& table) {
    return table.toUpper() + QStringLiteral("_LOG");
}

Column::Kind kindOf(int fieldType, int subType) {
    switch (fieldType) {
    case 14:  // CHAR
    case 37:  // VARCHAR
        return Column::Text;
    case 12:
        return Column::Date;
    case 13:
        return Column::Time;
    case 35:
        return Column::Timestamp;
    case 261:
        return subType == 1 ? Column::TextBlob : Column::Binary;
    default:
        return Column::Number;
    }
}

QString triggerStatement(const LoggedTable& table, const QList<Column>& columns) {
    // The change text is built in a VARCHAR, which holds 8191 characters, a group of columns
    // per statement (one statement for most tables: PSQL statements cost more than the
    // expressions in them). A table whose columns together may need more moves the text on
    // into a BLOB before a group would overflow it.
    constexpr int kBuffer = 8191;
    struct Group {
        QStringList updated, deleted, compared;
        int longest = 0;  // the most the group's update items may add
    };
    QList<Group> groups(1);
    int bound = 0;
    for (const Column& c : columns) {
        const int item = int(c.name.size()) + 4 + 2 * (valueLength(c) + 6);
        bound += item;
        if (groups.last().longest + item > kBuffer / 2)
            groups.append(Group());
        Group& g = groups.last();
        g.longest += item;
        const bool secret = table.secret.contains(c.name);
        const QString head = literal(c.name + u'=');
        const QString oldValue = encoded(c, QStringLiteral("OLD"), secret);
        g.deleted.append(QStringLiteral("%1 || %2 || '|'").arg(head, oldValue));
        if (table.derived.contains(c.name))
            continue;
        g.compared.append(QStringLiteral("OLD.%1 IS DISTINCT FROM NEW.%1").arg(quoted(c.name)));
        g.updated.append(QStringLiteral("CASE WHEN OLD.%1 IS DISTINCT FROM NEW.%1 THEN %2 || %3 || '>' || %4 || '|' ELSE '' END")
                             .arg(quoted(c.name), head, oldValue, encoded(c, QStringLiteral("NEW"), secret)));
    }
    const bool spills = bound > kBuffer;
    QString updates, deletes;
    for (const Group& g : std::as_const(groups)) {
        if (g.deleted.isEmpty())
            continue;  // the first group, when the first column is too long to share one
        const QString spill = spills ? QStringLiteral("    IF (CHAR_LENGTH(c) > %1) THEN BEGIN b = COALESCE(b || c, c); c = ''; END\n")
                                           .arg(kBuffer - g.longest)
                                     : QString();
        // A group of columns the rules keep only has nothing to compare, but its columns still
        // belong to a deleted row.
        if (!g.updated.isEmpty()) {
            const QString chain = spill + QStringLiteral("    c = c ||\n      ") + g.updated.join(QStringLiteral(" ||\n      ")) + QStringLiteral(";\n");
            // A table with columns the rules keep is updated by the rules far more often than by
            // hand, changing none of the others: for those updates one test of them is enough.
            if (!table.derived.isEmpty())
                updates += QStringLiteral("    IF (") + g.compared.join(QStringLiteral(" OR\n        ")) + QStringLiteral(") THEN BEGIN\n") + chain +
                           QStringLiteral("    END\n");
            else
                updates += chain;
        }
        deletes += spill + QStringLiteral("    c = c ||\n      ") + g.deleted.join(QStringLiteral(" ||\n      ")) + QStringLiteral(";\n");
    }
    // Short texts (nearly every change) go to the VARCHAR column, longer ones to the BLOB.
    const QString fits = spills ? QStringLiteral(":b IS NULL AND CHAR_LENGTH(:c) <= 2000") : QStringLiteral("CHAR_LENGTH(:c) <= 2000");
    const QString shortText = QStringLiteral("CASE WHEN %1 THEN NULLIF(:c, '') END").arg(fits);
    const QString longText = QStringLiteral("CASE WHEN NOT (%1) THEN %2 END")
                                 .arg(fits, spills ? QStringLiteral("COALESCE(:b || :c, :c)") : QStringLiteral(":c"));
    return QStringLiteral(
               "CREATE OR ALTER TRIGGER %1 FOR %2 ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 30000 AS\n"
               "DECLARE c VARCHAR(%3) = '';\n"
               "%4"
               "DECLARE a CHAR(1) = 'I';\n"
               "BEGIN\n"
               "  IF (UPDATING) THEN BEGIN\n"
               "    a = 'U';\n"
               "%5"
               "    IF (c = '') THEN EXIT;\n"
               "  END ELSE IF (DELETING) THEN BEGIN\n"
               "    a = 'D';\n"
               "%6"
               "  END\n"
               "  INSERT INTO TAUDITLOG (AUTOID, LOGTIME, USERCODE, HOSTNAME, TABLENAME, RECKEY, IDENT, ACTION, CHANGES, CHANGESLONG)\n"
               "  VALUES (GEN_ID(GEN_TAUDITLOG, 1), CURRENT_TIMESTAMP,\n"
               "    COALESCE(RDB$GET_CONTEXT('USER_SESSION', '%12'), CURRENT_USER),\n"
               "    COALESCE(RDB$GET_CONTEXT('USER_SESSION', '%13'), RDB$GET_CONTEXT('SYSTEM', 'CLIENT_HOST'),\n"
               "             RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS')),\n"
               "    %7, CASE WHEN :a = 'D' THEN OLD.AUTOID ELSE NEW.AUTOID END,\n"
               "    CASE WHEN :a = 'D' THEN %8 ELSE %9 END, :a, %10, %11);\n"
               "END")
        .arg(triggerName(table.name), table.name)
        .arg(kBuffer)
        .arg(spills ? QStringLiteral("DECLARE b BLOB SUB_TYPE TEXT;\n") : QString(), updates, deletes, literal(table.name),
             identityOf(table, QStringLiteral("OLD")), identityOf(table, QStringLiteral("NEW")), shortText, longText,
             QLatin1String(kUserVariable), QLatin1String(kHostVariable));
}

namespace {

// One value at `pos`: "-", "#<text>" up to the next '>' or '|', or "<length>:<text>"; the
// length counts characters (code points).
bool readValue(const QString& text, qsizetype& pos, std::optional<QString>& out) {
    if (pos < text.size() && text[pos] == u'-') {
        ++pos;
        out.reset();
        return true;
    }
    if (pos < text.size() && text[pos] == u'#') {
        qsizetype end = pos + 1;
        while (end < text.size() && text[end] != u'|' && text[end] != u'>')
            ++end;
        out = text.mid(pos + 1, end - pos - 1);
        pos = end;
        return true;
    }
    const qsizetype colon = text.indexOf(u':', pos);
    if (colon < 0)
        return false;
    bool ok = false;
    const qsizetype count = QStringView(text).mid(pos, colon - pos).toLongLong(&ok);
    if (!ok || count < 0)
        return false;
    qsizetype end = colon + 1;
    for (qsizetype n = 0; n < count; ++n) {
        if (end >= text.size())
            return false;
        end += (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()) ? 2 : 1;
    }
    out = text.mid(colon + 1, end - colon - 1);
    pos = end;
    return true;
}

}  // namespace

QList<Change> parseChanges(const QString& text, bool* ok) {
    QList<Change> out;
    qsizetype pos = 0;
    bool good = true;
    while (pos < text.size()) {
        const qsizetype eq = text.indexOf(u'=', pos);
        if (eq < 0) {
            good = false;
            break;
        }
        Change ch;
        ch.column = text.mid(pos, eq - pos);
        pos = eq + 1;
        if (!readValue(text, pos, ch.oldValue)) {
            good = false;
            break;
        }
        if (pos < text.size() && text[pos] == u'>') {
            ++pos;
            ch.hasNew = true;
            if (!readValue(text, pos, ch.newValue)) {
                good = false;
                break;
            }
        }
        if (pos >= text.size() || text[pos] != u'|') {
            good = false;
            break;
        }
        ++pos;
        out.append(ch);
    }
    if (ok)
        *ok = good;
    return out;
}

}  // namespace schema::audit
