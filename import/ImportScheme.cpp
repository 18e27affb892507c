#include "import/ImportScheme.h"

#include "import/ColumnExpr.h"
#include "db/Connection.h"
#include "import/ImportKinds.h"
#include "import/Workbook.h"
#include "db/Transaction.h"

namespace imp {

// An unknown label and a label stored with an empty expression give the same empty text, so
// callers test the trimmed result and need not tell the two apart.
QString Scheme::expression(const QString& label) const {
    for (const auto& [l, e] : mappings)
        if (l.compare(label, Qt::CaseInsensitive) == 0)
            return e;
    return QString();
}

// A known label keeps its position and its stored spelling. Setting an empty expression leaves the
// entry in the list; it disappears from the tables at the next save.
void Scheme::setExpression(const QString& label, const QString& expr) {
    for (auto& m : mappings)
        if (m.first.compare(label, Qt::CaseInsensitive) == 0) {
            m.second = expr;
            return;
        }
    mappings.emplaceBack(label, expr);
}

QStringList SchemeStore::names(const QString& kind) {
    const db::RowSet rs = m_con.select(QStringLiteral("select name from tDRFA where ccode=? order by name"), {kind});
    QStringList out;
    for (int i = 0; i < rs.rowCount(); ++i)
        out << rs.text(i, QStringLiteral("NAME"));
    return out;
}

bool SchemeStore::exists(const QString& name) {
    return !m_con.select(QStringLiteral("select AUTOID from tDRFA where name=?"), {name}).isEmpty();
}

std::optional<Scheme> SchemeStore::load(const QString& name) {
    const db::RowSet rs = m_con.select(
        QStringLiteral("select name,sheet,qsh,jsh,zdflag,cfflag,endcol,ccode from tDRFA where name=?"), {name});
    if (rs.isEmpty())
        return std::nullopt;
    Scheme s;
    s.name = rs.text(0, QStringLiteral("NAME"));
    s.kind = rs.text(0, QStringLiteral("CCODE"));
    s.sheet = rs.text(0, QStringLiteral("SHEET"));
    // A blank sheet or end column falls back to the value a new scheme has. Other texts are kept
    // as stored, outer spaces included.
    if (s.sheet.trimmed().isEmpty())
        s.sheet = QStringLiteral("1");
    s.endColumn = rs.text(0, QStringLiteral("ENDCOL"));
    if (s.endColumn.trimmed().isEmpty())
        s.endColumn = QStringLiteral("A");
    s.firstRow = int(rs.int64(0, QStringLiteral("QSH")));
    s.lastRow = int(rs.int64(0, QStringLiteral("JSH")));
    s.generate = rs.int64(0, QStringLiteral("ZDFLAG")) == 1;
    // NULL must stay apart from 0: 0 is a real choice (skip duplicates), while -1 makes
    // checkSettings ask for one.
    s.duplicate = rs.isNull(0, rs.indexOf(QStringLiteral("CFFLAG"))) ? -1 : int(rs.int64(0, QStringLiteral("CFFLAG")));
    const db::RowSet d =
        m_con.select(QStringLiteral("select DBField,ExcelCol from tDRDetail where name=? order by AUTOID"), {name});
    for (int i = 0; i < d.rowCount(); ++i)
        s.mappings.emplaceBack(d.text(i, QStringLiteral("DBFIELD")), d.text(i, QStringLiteral("EXCELCOL")));
    return s;
}

void SchemeStore::create(const QString& name, const QString& kind) {
    // A default Scheme supplies the settings, so changing the defaults in the struct changes what
    // is inserted here. The name is not looked up first; exists answers that.
    const Scheme s;
    m_con.execute(QStringLiteral("INSERT INTO tDRFA (name,sheet,qsh,jsh,zdflag,cfflag,endcol,ccode) VALUES (?,?,?,?,?,?,?,?)"),
                  {name, s.sheet, s.firstRow, s.lastRow, 0, -1, s.endColumn, kind});
}

// The settings go in by UPDATE, so the tDRFA row must already be there from create. The kind is
// not written, so changing it in the scheme has no effect on the table.
void SchemeStore::save(const Scheme& s) {
    db::Transaction tx(m_con, {.join = true});
    m_con.execute(QStringLiteral("UPDATE tDRFA SET sheet=?,qsh=?,jsh=?,zdflag=?,cfflag=?,endcol=? WHERE name=?"),
                  {s.sheet, s.firstRow, s.lastRow, s.generate ? 1 : 0, s.duplicate, s.endColumn, s.name});
    // Old mappings are deleted first so that labels removed or blanked since the last save do not
    // survive. The surrounding transaction keeps a failed insert from leaving the scheme without
    // its mappings.
    m_con.execute(QStringLiteral("DELETE FROM tDRDetail WHERE name=?"), {s.name});
    for (const auto& [label, expr] : s.mappings) {
        const QString e = expr.trimmed();
        if (!e.isEmpty())
            m_con.execute(QStringLiteral("INSERT INTO tDRDetail (name,DBField,ExcelCol) VALUES (?,?,?)"), {s.name, label, e});
    }
    tx.commit();
}

void SchemeStore::remove(const QString& name) {
    db::Transaction tx(m_con, {.join = true});
    m_con.execute(QStringLiteral("DELETE FROM tDRDetail WHERE name=?"), {name});
    m_con.execute(QStringLiteral("DELETE FROM tDRFA WHERE name=?"), {name});
    tx.commit();
}

QString checkSettings(const KindDef& kind, Scheme& s, const QString& firstRowText, const QString& lastRowText) {
    if (s.name.trimmed().isEmpty())
        return QStringLiteral("对不起,请先选择方案!");
    if (s.sheet.trimmed().isEmpty())
        return QStringLiteral("对不起,EXCEL表名不能为空!");
    if (firstRowText.trimmed().isEmpty())
        return QStringLiteral("对不起,起始行不能为空!");
    if (lastRowText.trimmed().isEmpty())
        return QStringLiteral("对不起,结束行不能为空!");
    if (s.endColumn.trimmed().isEmpty())
        return QStringLiteral("对不起,结束行检测列不能为空!");
    // columnNumber gives 0 for letters that name no column: "AA" is 27 and passes. The blank test
    // above comes first so that a missing column gets its own message.
    if (sheets::columnNumber(s.endColumn) == 0)
        return QStringLiteral("对不起,结束行检测列〖%1〗不是EXCEL的列!").arg(s.endColumn.trimmed());
    // The row texts serve just to detect missing input; the numbers tested are those in the
    // scheme, which the caller must have filled in. A last row of 0 is valid and leaves the end to
    // detection.
    if (s.firstRow < 1)
        return QStringLiteral("对不起,起始行必须大于0!");
    if (s.lastRow < 0)
        return QStringLiteral("对不起,结束行不能小于0!");
    if (kind.hasKey) {
        const KeyRule& k = kind.key;
        // Cleared before the tests below, so a generate setting left from earlier cannot clash
        // with a mapped key when the choice is not offered.
        if (!k.generateShown)
            s.generate = false;
        if (k.duplicateEntries.size() == 1)
            s.duplicate = 0;  // the only choice is made by the save and the import themselves
        // The first mapping row is taken as the key's column, so a kind with hasKey needs at least
        // one mapping row and the key must lead.
        const bool mapped = !s.expression(kind.mappingRows().first()->label).trimmed().isEmpty();
        if (mapped && s.generate)
            return k.mappedAndGenerated;
        // The choice is an index into duplicateEntries: with two entries 0 and 1 pass, while -1
        // and 2 are refused.
        if (mapped && (s.duplicate < 0 || s.duplicate >= k.duplicateEntries.size()))
            return k.noDuplicateChoice;
        if (!mapped && !s.generate)
            return k.notMapped;
        if (!mapped && s.generate)
            s.duplicate = -1;
    }
    // A separate pass, so a missing required mapping in the last row is reported ahead of a faulty
    // expression in the first.
    for (const Field* f : kind.mappingRows())
        if (!f->requiredMessage.isEmpty() && s.expression(f->label).trimmed().isEmpty())
            return f->requiredMessage;
    for (const Field* f : kind.mappingRows()) {
        QString why;
        const QString e = s.expression(f->label);
        if (!ColumnExpr::parse(e, &why))
            return QStringLiteral("对不起,\"%1\"对应的EXCEL列〖%2〗有误:%3!").arg(f->label, e.trimmed(), why);
    }
    return QString();
}

}  // namespace imp
