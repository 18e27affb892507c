/*
 * Brings the rows of one worksheet into a database table, following a scheme that says which sheet
 * columns feed which table columns. ImportRun hands over to Impl, whose run() builds and prepares
 * a single INSERT and then takes the rows in order through evaluation, checks, conversion,
 * look-ups and the insert. Rows are committed in batches; counts and log lines wait in the pending
 * members until their commit succeeds. A row that cannot go in throws, and run() undoes it, then
 * retries, notes or ends. A check takes the same path, inserts included, and rolls everything back
 * at the end.
 */
#include "import/ImportRun.h"

#include "codes/DictionaryCategories.h"
#include "import/ColumnExpr.h"
#include "db/Connection.h"
#include "common/Log.h"
#include "db/Transaction.h"
#include "codes/NextCode.h"
#include "codes/Pinyin.h"
#include "import/Workbook.h"

#include <QElapsedTimer>
#include <QHash>
#include <optional>

namespace imp {

namespace {

// The USER_TRANSACTION context lasts no longer than its transaction, so begin() sets the mark anew
// for each batch.
const QString kVisitMark = QStringLiteral(
    "SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'JY_VISIT_IMPORT', '1') FROM RDB$DATABASE");

// The blank line after the heading suits a message box; noteProblem() and ensureCard() turn such
// line breaks into spaces before the text goes into the log.
QString readFailed(const QString& m) {
    return QStringLiteral("对不起,读取数据表失败\n\n") + m;
}
QString writeFailed(const QString& m) {
    return QStringLiteral("对不起,写数据表失败\n\n") + m;
}
QString createFailed(const QString& m) {
    return QStringLiteral("对不起,写取数据表失败\n\n") + m;
}

// A failure that ends the run at the current row.
struct RowFailure {
    // Shown to the user as it stands, so it has to be finished text when thrown. In a check it
    // becomes a log line and the run goes on.
    QString message;
};

// One column of the insert: where its value comes from.
struct Entry {
    QString column;
    // May still be null after add(); the value is then converted as Text and gets no look-up and
    // no rule for empties.
    const Field* field = nullptr;  // the declaration (its type and look-up)
    ColumnExpr expr;
    // With a kind other than Fixed, importRow() takes the value from the run options and does not
    // evaluate expr.
    Default::Kind special = Default::Fixed;
    // Control characters and negative numbers are refused for mapped values alone, and fuelRules()
    // computes YH only when both of its inputs are mapped.
    bool mapped = false;  // from the scheme, not a default
};

QString typeWord(ValueType t) {
    switch (t) {
    case ValueType::Date:
    case ValueType::Timestamp:
        return QStringLiteral("日期");
    case ValueType::Integer:
        return QStringLiteral("整数");
    default:
        return QStringLiteral("数字");
    }
}

}  // namespace

// Codes for new records of one table (or dictionary category): the next code after the newest
// one, stepping over codes already in use.
class CodeSeries {
public:
    // A null category means the codes are unique in the whole table; otherwise every query is
    // narrowed to that CCODE. For a numeric series, first must be readable as a number.
    CodeSeries(QString table, QString column, QString category, QString first, bool numeric)
        : m_table(std::move(table)), m_column(std::move(column)), m_category(std::move(category)),
          m_first(std::move(first)), m_numeric(numeric) {}

    // Returns a code not in use at this moment and remembers it. With a numeric series and a
    // stored maximum of 41 the first call gives 42 and the next 43, without reading the maximum
    // again. A code given to a row that is undone later is not handed out a second time by this
    // series.
    QString next(db::Connection& con) {
        QString candidate;
        if (m_numeric) {
            if (!m_started) {
                const QVariant max = con.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(m_column, m_table));
                // One below the first code, because the next line adds one: a first code of 1 in
                // an empty table gives 0 here and 1 as the candidate.
                m_last = max.isNull() ? QString::number(m_first.toLongLong() - 1) : max.toString();
            }
            candidate = QString::number(m_last.toLongLong() + 1);
        } else {
            if (!m_started) {
                // The newest record is the one with the highest AUTOID, whose code need not be the
                // highest, so the candidate may be taken already and the loop below has to test
                // it.
                const QVariant newest = m_category.isNull()
                    ? con.scalar(QStringLiteral("select FIRST 1 %1 from %2 ORDER BY AUTOID DESC").arg(m_column, m_table))
                    : con.scalar(QStringLiteral("select FIRST 1 %1 from %2 WHERE CCODE=? ORDER BY AUTOID DESC").arg(m_column, m_table),
                                 {m_category});
                m_last = newest.toString();
            }
            candidate = m_last.isEmpty() ? m_first : NextCode(m_last);
            // NextCode() can yield an empty text when it has no successor to offer; the series
            // then starts over from the first code and steps past those in use.
            if (candidate.isEmpty())
                candidate = m_first;
        }
        m_started = true;
        // One query for each code tried. The guard ends a search that would go on through more
        // than a million used codes, and a series without a successor ends it as well.
        for (int guard = 0; inUse(con, candidate); ++guard) {
            const QString following = m_numeric ? QString::number(candidate.toLongLong() + 1) : NextCode(candidate);
            if (following.isEmpty() || guard > 1000000)
                throw RowFailure{QStringLiteral("对不起,无法生成新编码(%1)!").arg(candidate)};
            candidate = following;
        }
        // Kept even though the record is not inserted yet, so a second request before that insert
        // gets a different code.
        m_last = candidate;
        return candidate;
    }

private:
    bool inUse(db::Connection& con, const QString& code) {
        // A numeric code is bound as a number, matching the column that MAX() was taken from.
        const QVariant v = m_numeric ? QVariant(code.toLongLong()) : QVariant(code);
        if (m_category.isNull())
            return !con.scalar(QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2=?").arg(m_table, m_column), {v}).isNull();
        return !con.scalar(QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE CCODE=? AND %2=?").arg(m_table, m_column), {m_category, v})
                    .isNull();
    }

    QString m_table, m_column, m_category, m_first;
    bool m_numeric;
    // Tells a series not read yet from one whose table was read and found empty.
    bool m_started = false;
    QString m_last;
};

struct ImportRun::Impl {
    // The connection and the kind are held by reference and must outlive the run; the scheme and
    // the options are copies.
    db::Connection& con;
    const KindDef& kind;
    Scheme scheme;
    RunOptions opt;
    // Gives access to the callbacks onLog and onProgress. The ImportRun constructor sets it, and
    // it must be set before run(), which uses it without a test.
    ImportRun* owner = nullptr;

    // Position i means the same column in entries, columns, raw and value, and in the question
    // marks of the INSERT. Anything that adds or reorders columns has to keep all of them in step.
    QList<Entry> entries;
    QStringList columns;  // insert columns in order
    QString insertSql;
    // Holds three forms of key: "card|" and "etc|" with the card number, whose value is a flag,
    // and look-up number, category and name joined by bars, whose value is the record's key.
    QHash<QString, QVariant> cache;  // look-up results of the run
    // Keyed by table and category. A series has to survive from row to row, as it remembers the
    // last code it gave.
    QHash<QString, std::shared_ptr<CodeSeries>> series;

    // the current row
    int row = 0;
    // Values of the current row by insert column (the columns' positions are fixed for the run).
    class RowValues {
    public:
        explicit RowValues(const QHash<QString, int>& index) : m_index(index) {}
        // Sets the length to n and makes every value null, so nothing of the previous row shows
        // through.
        void reset(qsizetype n) { m_values.fill(QVariant(), n); }
        // A column that is not part of the insert reads as null, the same as an empty one.
        QVariant value(const QString& column) const {
            const int i = m_index.value(column, -1);
            return i < 0 ? QVariant() : m_values.at(i);
        }
        // Writing to a column that is not part of the insert does nothing, so rules may set a
        // column without asking whether this kind of record has it.
        void insert(const QString& column, const QVariant& v) {
            const int i = m_index.value(column, -1);
            if (i >= 0)
                m_values[i] = v;
        }
        QVariant& at(qsizetype i) { return m_values[i]; }
        const QVariantList& all() const { return m_values; }

    private:
        // A reference, because the map is still empty when raw and value are made and is filled
        // later by buildValueList().
        const QHash<QString, int>& m_index;
        QVariantList m_values;
    };
    // Keys are upper case and the search is exact, so callers have to pass upper-case names. It is
    // declared before raw and value, which refer to it.
    QHash<QString, int> index;  // insert column → position
    RowValues raw{index};       // evaluated expressions
    RowValues value{index};     // values to bind
    db::Statement insertStatement;

    // batching
    QStringList pending;
    // Rows inserted since the last commit; skipped rows do not count. Reaching opt.batchSize
    // triggers the commit.
    int pendingImported = 0;
    int pendingShown = 0;    // lines of `pending` handed to onLog already
    QElapsedTimer sinceShown;
    // Zero means no record yet, which works because sheet rows start at 1.
    int pendingFirst = 0, pendingLast = 0;  // rows of the records since the last commit
    // Survives the repeats of a row and goes back to zero once importRow() returns, so it limits
    // the tries of each row on its own.
    int conflictsOfRow = 0;                 // conflicts the current row met so far
    RunResult result;

    Impl(db::Connection& c, const KindDef& k, const Scheme& s, const RunOptions& o) : con(c), kind(k), scheme(s), opt(o) {}

    // Runs once, before the statement is prepared. The order sets the precedence: columns mapped
    // by the scheme come first, then the key, then the defaults, and the has() test keeps a later
    // source from adding a column again.
    void buildValueList() {
        auto has = [this](const QString& column) {
            return columns.contains(column, Qt::CaseInsensitive);
        };
        auto add = [&](Entry e) {
            if (!e.field)
                e.field = kind.field(e.column);
            columns << e.column;
            entries << e;
        };
        for (const Field* f : kind.mappingRows()) {
            // A field whose expression is empty or does not parse gets no column here, though a
            // default may still supply one further down.
            const auto expr = ColumnExpr::parse(scheme.expression(f->label));
            if (expr && !expr->isEmpty())
                add(Entry{f->column, f, *expr, Default::Fixed, true});
        }
        // Reserves a place in the insert for the code that keyCode() generates when the scheme
        // does not map the key column.
        if (kind.hasKey && !has(kind.key.column))
            add(Entry{kind.key.column, nullptr, ColumnExpr::fixedText(QStringLiteral("-1")), Default::Fixed, false});
        for (const Default& d : kind.defaults)
            if (!has(d.column))
                add(Entry{d.column, nullptr, ColumnExpr::fixedText(d.text), d.kind, false});
        // columns that receive a look-up's result or a copied text
        for (const Entry& e : QList<Entry>(entries)) {
            // The loop runs over a copy of the list because add() appends to entries while it is
            // under way.
            if (!e.field)
                continue;
            for (const QString& extra : {e.field->into, e.field->copyTextTo})
                if (!extra.isEmpty() && !has(extra))
                    add(Entry{extra, nullptr, ColumnExpr::fixedText(QString()), Default::Fixed, false});
        }
        // Without this column the result of fuelRules() would have nowhere to go and would be
        // dropped.
        if (kind.fuelRules && !has(QStringLiteral("YH")))
            add(Entry{QStringLiteral("YH"), nullptr, ColumnExpr::fixedText(QString()), Default::Fixed, false});
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        for (int i = 0; i < columns.size(); ++i)
            index.insert(columns.at(i).toUpper(), i);
        // For a table T with columns A and B this gives INSERT INTO T (A,B) VALUES (?,?). The
        // names come from the kind's declarations; cell contents enter as bound values.
        insertSql = QStringLiteral("INSERT INTO ") + kind.table + QStringLiteral(" (") + columns.join(u',') +
                    QStringLiteral(") VALUES (") + marks.join(u',') + u')';
    }

    // The pointer leads into entries and stays good because the list does not change after
    // buildValueList(). Null when the column is not part of the insert.
    const Entry* entry(const QString& column) const {
        for (const Entry& e : entries)
            if (e.column.compare(column, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }
    // Reads the evaluated cell text, not the converted value. It therefore still gives the name
    // after a look-up has put a key into value.
    QString text(const QString& column) const {
        return rawText(raw.value(column));
    }
    // Names the field in messages by its label, falling back to the database column.
    QString label(const Entry& e) const {
        return e.field && !e.field->label.isEmpty() ? e.field->label : e.column;
    }

    // The first call for a table and category fixes the first code, the numbering and the column;
    // later calls get the same series whatever they pass. Sharing it keeps the codes for key
    // columns and for records made by look-ups from being handed out twice.
    CodeSeries& codeSeries(const QString& table, const QString& category, const QString& first, bool numeric = false,
                           const QString& column = QStringLiteral("CODE")) {
        const QString k = table + u'|' + category;
        auto& s = series[k];
        if (!s)
            s = std::make_shared<CodeSeries>(table, column, category, first, numeric);
        return *s;
    }

    // --- transactions --------------------------------------------------------------------
    // The batch under way: rows since the last commit.
    std::optional<db::Transaction> batch;
    bool inBatch() const { return batch && batch->isActive(); }
    // Destroying the Transaction object without a commit is what rolls it back.
    void rollbackBatch() { batch.reset(); }

    // The mark has to follow emplace(), since it belongs to the transaction just started. Throws
    // DbError when either step fails.
    void begin() {
        batch.emplace(con);
        if (kind.visitMark)
            con.scalar(kVisitMark);  // scalar fetches, so the function runs
    }
    // Commits the rows since the last commit; false (after rolling back) when that fails.
    bool commit(QString* error) {
        try {
            // Needs a batch under way; callers see to that, as the optional is not tested here.
            batch->commit();
            batch.reset();
        } catch (const db::DbError& e) {
            Log::dbFailure(lcImport(), e);
            rollbackBatch();
            pending.clear();
            pendingImported = 0;
            pendingShown = 0;
            pendingFirst = pendingLast = 0;
            if (error)
                *error = writeFailed(e.message());
            return false;
        }
        // Counts and lines enter the result after the commit has gone through, so a lost batch
        // adds nothing to it.
        result.imported += pendingImported;
        if (pendingImported > 0) {
            // firstKept is set by the first batch that keeps a record and lastKept moves on with
            // each one. A batch of skipped rows leaves both alone, since its pendingLast is 0.
            if (!result.firstKept)
                result.firstKept = pendingFirst;
            result.lastKept = pendingLast;
        }
        pendingFirst = pendingLast = 0;
        result.log += pending;
        // Must come before pending is cleared, because it picks out the lines not shown yet from
        // that list.
        showPending(result.imported);
        pending.clear();
        pendingImported = 0;
        pendingShown = 0;
        return true;
    }
    void addLine(const QString& line) {
        pending << line;
    }
    // Hands the lines not shown yet to onLog with the count so far. The lines of rows not
    // committed yet are shown as they are done; a batch whose commit fails is taken back by
    // the result (its log and count).
    void showPending(int imported) {
        // With five pending lines and pendingShown at 3, the last two are handed over.
        if (owner->onLog && pendingShown < pending.size())
            owner->onLog(pending.mid(pendingShown), imported);
        pendingShown = pending.size();
        sinceShown.restart();
    }
    // After each row: the window follows the rows, at most every showEveryMs.
    void showProgress() {
        // The timer is not valid before its first start, so the first row is shown at once. A
        // check reports a count of 0, as it keeps no record.
        if (!sinceShown.isValid() || sinceShown.elapsed() >= opt.showEveryMs)
            showPending(opt.checkOnly ? 0 : result.imported + pendingImported);
    }

    // --- one row -------------------------------------------------------------------------
    // false when the row is skipped by a check
    bool importRow(const sheets::Sheet& sheet) {
        // Takes one row through all its steps, which depend on each other: key codes need the
        // category's code, and the card check comes before the look-ups so that a row skipped
        // there creates no cars, names or departments. Returns true once the row is inserted.
        raw.reset(columns.size());
        value.reset(columns.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Entry& e = entries.at(i);
            QVariant v;
            switch (e.special) {
            case Default::Today:
                v = opt.today;
                break;
            case Default::Now:
                v = opt.now;
                break;
            case Default::Operator:
                v = opt.operatorName;
                break;
            case Default::Fixed:
                v = e.expr.evaluate(sheet, row);
                break;
            }
            raw.at(i) = v;
        }
        // row checks of the record kinds
        for (const RowCheck& c : kind.checks) {
            // Works on the raw text, before any conversion. An empty text fails the check even
            // when no list of allowed values is given; with 0 and 1 allowed, a 2 skips the row and
            // logs the check's own line.
            const QString t = text(c.column);
            if (t.isEmpty() || (!c.allowed.isEmpty() && !c.allowed.contains(t))) {
                addLine(c.line.arg(row));
                return false;
            }
        }
        // typed values
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Entry& e = entries.at(i);
            const ValueType type = e.field ? e.field->type : ValueType::Text;
            const QVariant& r = raw.at(i);
            // Defaults come from the kind's declaration, so the test is limited to values mapped
            // by the scheme.
            if (e.mapped)
                refuseControlCharacters(e, r);
            // No result means the text does not fit the type, which ends the row; an empty cell is
            // dealt with further down by the field's own rule.
            const auto v = convertValue(r, type);
            if (!v)
                throw RowFailure{QStringLiteral("对不起,第〖%1〗行\"%2\"的值〖%3〗不是有效的%4!")
                                     .arg(row)
                                     .arg(label(e), rawText(r), typeWord(type))};
            QVariant out = *v;
            if (e.mapped && !(e.field && e.field->negativeAllowed) && isNegative(out))
                throw RowFailure{QStringLiteral("对不起,第〖%1〗行\"%2\"的值〖%3〗不能为负数!").arg(row).arg(label(e), rawText(r))};
            const bool empty = out.isNull() || (out.typeId() == QMetaType::QString && out.toString().isEmpty());
            if (empty && e.field) {
                // Some fields must not be empty at all; they bring their own message and take
                // precedence over the replacement values below.
                if (!e.field->emptyEndsRun.isEmpty())
                    throw RowFailure{e.field->emptyEndsRun};
                // An empty Key field stays as it is here, because the look-up step chooses between
                // -1 and null for it.
                if (type != ValueType::Key) {
                    switch (e.field->empty) {
                    case Empty::Zero: out = qint64(0); break;
                    case Empty::MinusOne: out = qint64(-1); break;
                    case Empty::Today: out = opt.today; break;
                    case Empty::Now: out = opt.now; break;
                    case Empty::Operator: out = opt.operatorName; break;
                    case Empty::Null: break;
                    }
                }
            }
            value.at(i) = out;
        }
        // the dictionary's category name → its code
        for (const Entry& e : entries)
            if (e.field && e.field->lookup == Lookup::CategoryName) {
                const QString code = Codes::dictionaryCategoryCode(text(e.column));
                if (code.isEmpty())
                    throw RowFailure{QStringLiteral("对不起,\"所属分类\"值错误,只能为规定值")};
                // Replaces the category name in value by its code. This has to happen before
                // keyCode(), which reads CCODE from value to number and compare within the
                // category.
                value.insert(e.column, code);
            }
        // the key code
        if (kind.hasKey && !keyCode())
            return false;
        // the fuel card decides the row's kind
        for (const Entry& e : entries)
            if (e.field && e.field->lookup == Lookup::RowCard && !rowCard(e))
                return false;
        // look-ups
        for (const Entry& e : entries) {
            if (!e.field)
                continue;
            // Category names and the row's card have been handled above, each before a step that
            // depends on it.
            const Lookup l = e.field->lookup;
            if (l == Lookup::None || l == Lookup::RowCard || l == Lookup::CategoryName)
                continue;
            const QString t = text(e.column);
            // Copied even when the text is empty and whatever the look-up finds, so the wording of
            // the sheet is stored next to the key.
            if (!e.field->copyTextTo.isEmpty())
                value.insert(e.field->copyTextTo, t);
            if (l == Lookup::FuelCard || l == Lookup::ChargeCard || l == Lookup::EtcCard) {
                // Only makes sure the card's record exists; the column itself keeps the card
                // number as converted.
                ensureCard(l, t);
                continue;
            }
            // An empty name makes no look-up and so creates no record: it becomes -1 where the
            // field asks for MinusOne, and null otherwise.
            const QVariant key = t.isEmpty() ? (e.field->empty == Empty::MinusOne ? QVariant(qint64(-1)) : QVariant())
                                             : lookUp(*e.field, t);
            // With a target column the key goes there and the name's own column keeps its text;
            // without one the key takes the name's place.
            value.insert(e.field->into.isEmpty() ? e.column : e.field->into, key);
        }
        if (kind.fuelRules)
            fuelRules();
        // Has to run before the insert, otherwise the row would find itself.
        if (opt.checkOnly)
            warnOfStoredTwin();
        // the insert
        try {
            // Values are bound by position, in the order in which buildValueList() listed the
            // columns.
            insertStatement.execute(value.all());
        } catch (const db::DbError& e) {
            // In a check the conflict is reported as a problem of the row instead, since a retry
            // would commit the rows before it.
            if (e.isConflict() && !opt.checkOnly)
                throw;  // another workstation's booking of the same card: the loop tries the row again
            Log::dbFailure(lcImport(), e);
            throw RowFailure{writeFailed(e.message())};
        }
        // Also counted in a check, where endCheck() sets it back to zero without adding it to the
        // result.
        ++pendingImported;
        if (!pendingFirst)
            pendingFirst = row;
        pendingLast = row;
        const QString done = opt.checkOnly ? QStringLiteral("可以导入") : QStringLiteral("已导入");
        // The code is read from value, not from raw, because a generated one exists only there.
        if (kind.hasKey)
            addLine(QStringLiteral("第〖%1〗行%2〖%3〗").arg(row).arg(kind.key.word, value.value(kind.key.column).toString()) + done);
        else
            addLine(QStringLiteral("第〖%1〗行%2〖车牌号：%3〗").arg(row).arg(kind.recordWord, text(QStringLiteral("CARID"))) + done);
        return true;
    }

    // NUL and the other C0 control codes (tab, CR and LF aside) never reach a record.
    void refuseControlCharacters(const Entry& e, const QVariant& r) const {
        // Values that arrive as numbers or dates have no characters to test.
        if (r.typeId() != QMetaType::QString)
            return;
        for (const QChar c : r.toString()) {
            const char16_t u = c.unicode();
            // A character with code 7 is refused and named by that number in the message; a tab,
            // code 9, passes.
            if (u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n')
                throw RowFailure{QStringLiteral("对不起,第〖%1〗行\"%2\"(%3列)含有控制字符(代码%4),不能导入!")
                                     .arg(row)
                                     .arg(label(e), e.expr.toString())
                                     .arg(int(u))};
        }
    }
    // Knows decimals and integers. Any other type counts as not negative, so a text column may
    // hold "-5".
    static bool isNegative(const QVariant& v) {
        if (v.metaType() == QMetaType::fromType<db::Decimal>())
            return v.value<db::Decimal>().units() < 0;
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return v.toLongLong() < 0;
        return false;
    }

    // A check warns of a row like a record already stored: the same vehicle, date and amount
    // (and card, for fuel), as a file imported before would have.
    void warnOfStoredTwin() {
        // All three values must be there: a comparison with null in SQL matches nothing, and fewer
        // columns would say too little about a twin.
        for (const char* c : {"CARID", "DTDATE", "MONEY"})
            if (!index.contains(QLatin1String(c)) || value.value(QLatin1String(c)).isNull())
                return;
        QString sql = QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE CARID=? AND DTDATE=? AND MONEY=?").arg(kind.table);
        // The order follows the question marks in the SQL; the card number is appended below
        // together with its condition.
        QVariantList params{value.value(QStringLiteral("CARID")), value.value(QStringLiteral("DTDATE")),
                            value.value(QStringLiteral("MONEY"))};
        if (index.contains(QStringLiteral("YCODE"))) {
            // coalesce makes a stored null card compare as an empty text, where a plain comparison
            // would not match it.
            sql += QStringLiteral(" AND coalesce(YCODE,'')=?");
            params << text(QStringLiteral("YCODE"));
        }
        try {
            if (con.scalar(sql, params).isNull())
                return;
        } catch (const db::DbError& e) {
            Log::dbFailure(lcImport(), e);
            throw RowFailure{readFailed(e.message())};
        }
        // A warning and no more: the row goes on to the insert and is not counted as a problem, so
        // a check with duplicates can still end as Completed.
        ++result.duplicates;
        addLine(QStringLiteral("第〖%1〗行与已有记录相同(车牌号、日期、金额%2),可能已经导入过")
                    .arg(row)
                    .arg(index.contains(QStringLiteral("YCODE")) ? QStringLiteral("、卡号") : QString()));
    }

    // --- the row's savepoint ---------------------------------------------------------------
    // Set before the row's first write of a record of its own (a look-up's new record, a card);
    // a failing row goes back to it, so nothing it made is kept with the rows before it.
    bool rowSavepoint = false;
    // Once set, run() no longer retries the row, and fail() adds the text to its message.
    QString undoFailure;  // the server's message when going back to the savepoint failed
    // Call it right before a write. Later calls for the same row do nothing, which keeps the
    // savepoint in front of the row's first write.
    void markRow() {
        if (rowSavepoint)
            return;
        // The name is the same for every row; setting it again moves the savepoint forward, past
        // the rows already done. The flag follows the statement, so it stays false when that
        // fails.
        con.execute(QStringLiteral("SAVEPOINT JY_IMPORT_ROW"));
        rowSavepoint = true;
    }
    void undoRow() {
        // A row that wrote nothing besides its failed insert has no savepoint and needs none, as a
        // failed statement leaves nothing behind.
        if (!rowSavepoint || !inBatch())
            return;
        rowSavepoint = false;
        try {
            con.execute(QStringLiteral("ROLLBACK TO SAVEPOINT JY_IMPORT_ROW"));
        } catch (const db::DbError& e) {
            Log::dbFailure(lcImport(), e);
            // nothing of the batch is kept rather than half a row; the run's message says why
            Log::dbFailure(lcImport(), e);
            // The rows before go too, so the pending lines and counts that speak of them are
            // cleared along with the batch.
            rollbackBatch();
            pending.clear();
            pendingImported = 0;
            pendingFirst = pendingLast = 0;
            undoFailure = writeFailed(e.message());
        }
    }

    // The key code of a master-data row; false when the row is skipped as a duplicate.
    bool keyCode() {
        // Decides the key in this order: the scheme asks for generated codes; the cell is empty
        // and the converted value stays; the code is free and stays; the code is taken, and then
        // scheme.duplicate tells whether the row gets a new code or is skipped.
        const KeyRule& k = kind.key;
        const bool numeric = k.codes == KeyRule::MaxPlusOne;
        // Left null for kinds numbered over the whole table, which CodeSeries takes as no
        // category.
        const QString category = k.byCategory ? value.value(QStringLiteral("CCODE")).toString() : QString();
        auto generate = [&]() -> QVariant {
            // A kind without a numbering rule cannot make a code, so the row ends with the kind's
            // own message.
            if (k.codes == KeyRule::NoCodes)
                throw RowFailure{k.notMapped};
            const QString code = codeSeries(k.table, category, k.firstCode, numeric, k.column).next(con);
            return numeric ? QVariant(code.toLongLong()) : QVariant(code);
        };
        if (scheme.generate) {
            value.insert(k.column, generate());
            return true;
        }
        const QString t = text(k.column);
        if (t.isEmpty())
            return true;
        bool found = false;
        try {
            // Compares the converted value, in the type that will be stored. Rows inserted earlier
            // in the same transaction are seen as well, so a code that stands twice in the sheet
            // is a duplicate the second time.
            const QVariant v = value.value(k.column);
            found = k.byCategory
                ? !con.scalar(QStringLiteral("SELECT AUTOID FROM TDICTIONARY WHERE ccode=? AND code=?"), {category, v}).isNull()
                : !con.scalar(QStringLiteral("SELECT AUTOID FROM %1 WHERE %2=?").arg(k.table, k.column), {v}).isNull();
        } catch (const db::DbError& e) {
            Log::dbFailure(lcImport(), e);
            throw RowFailure{readFailed(e.message())};
        }
        if (!found)
            return true;
        // With 1 the taken code is replaced by a generated one; with any other setting the row is
        // left out and logged.
        if (scheme.duplicate != 1) {
            addLine(QStringLiteral("第〖%1〗行%2〖%3〗重复,不导入").arg(row).arg(k.word, t));
            return false;
        }
        value.insert(k.column, generate());
        return true;
    }

    // The fuel row's card: made with the row's flag when missing; a card of the other kind
    // skips the row.
    bool rowCard(const Entry& e) {
        // Unlike ensureCard(), a database error here ends the row, because the comparison of flags
        // decides whether the row may go in at all.
        const QString number = text(e.column);
        if (number.isEmpty())
            return true;
        const qint64 flag = value.value(QStringLiteral("YDFLAG")).toLongLong();
        const QString cacheKey = QStringLiteral("card|") + number;
        // A card made below gets the row's own flag, so the comparison at the end passes for it.
        qint64 cardFlag = flag;
        if (cache.contains(cacheKey)) {
            cardFlag = cache.value(cacheKey).toLongLong();
        } else {
            db::RowSet rs;
            try {
                // A stored null flag counts as 0.
                rs = con.select(QStringLiteral("select FIRST 1 AUTOID,coalesce(YDFLAG,0) AS YDFLAG from TYCARD WHERE CODE=?"), {number});
            } catch (const db::DbError& ex) {
                Log::dbFailure(lcImport(), ex);
                throw RowFailure{readFailed(ex.message())};
            }
            if (rs.isEmpty()) {
                try {
                    markRow();
                    con.execute(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,YDFLAG) VALUES (?,current_date,0,?)"), {number, flag});
                } catch (const db::DbError& ex) {
                    Log::dbFailure(lcImport(), ex);
                    throw RowFailure{createFailed(ex.message())};
                }
            } else {
                cardFlag = rs.int64(0, QStringLiteral("YDFLAG"));
            }
            cache.insert(cacheKey, cardFlag);
        }
        // For example, a row with YDFLAG 1 whose card is stored with 0 is logged and skipped.
        if (cardFlag != flag) {
            addLine(QStringLiteral("第〖%1〗行的标识值与油电卡号的标识值不一致,不导入").arg(row));
            return false;
        }
        return true;
    }

    void fuelRules() {
        const qint64 flag = value.value(QStringLiteral("YDFLAG")).toLongLong();
        // A row with a card number gets its way of payment from the flag: 1 writes 电卡, anything
        // else 油卡. Without a number JYFS keeps the value it has.
        if (!text(QStringLiteral("YCODE")).isEmpty())
            value.insert(QStringLiteral("JYFS"), flag == 1 ? QStringLiteral("电卡") : QStringLiteral("油卡"));
        const Entry* trip = entry(QStringLiteral("BCXC"));
        const Entry* amount = entry(QStringLiteral("ACOUNT"));
        // The figure is worked out from the sheet's own numbers; when either column is a default
        // or absent, YH stays as it is.
        if (!trip || !amount || !trip->mapped || !amount->mapped)
            return;
        const QVariant t = value.value(QStringLiteral("BCXC"));
        const QVariant a = value.value(QStringLiteral("ACOUNT"));
        if (t.isNull() || a.isNull())
            return;
        const db::Decimal td = t.value<db::Decimal>().rounded(4);
        const db::Decimal ad = a.value<db::Decimal>().rounded(4);
        // Tested after rounding to four places, so a trip of 0.00004 counts as zero too. This
        // keeps the division below from having a zero divisor.
        if (td.isZero() || ad.isZero())
            return;
        // ACOUNT per hundred of BCXC, to four places: 32 over 400 gives 32 × 100 / 400 = 8.
        if (const auto yh = (ad * db::Decimal::fromInt(100)).dividedBy(td, 4))
            value.insert(QStringLiteral("YH"), QVariant::fromValue(*yh));
    }

    // Vehicle cards: made when missing; failures are logged and the run goes on.
    void ensureCard(Lookup l, const QString& number) {
        if (number.isEmpty())
            return;
        const bool etc = l == Lookup::EtcCard;
        // TYCARD numbers use the same prefix as in rowCard(), so both share what is known of a
        // card; ETC cards live in another table and need their own prefix.
        const QString cacheKey = (etc ? QStringLiteral("etc|") : QStringLiteral("card|")) + number;
        if (cache.contains(cacheKey))
            return;
        const QString table = etc ? QStringLiteral("TETC") : QStringLiteral("TYCARD");
        bool found = false;
        try {
            found = !con.scalar(QStringLiteral("select FIRST 1 AUTOID from %1 WHERE CODE=?").arg(table), {number}).isNull();
        } catch (const db::DbError& e) {
            Log::dbFailure(lcImport(), e);
            addLine(QStringLiteral("第〖%1〗行卡号〖%2〗:").arg(row).arg(number) + readFailed(e.message()).replace(u'\n', u' '));
            // Leaves before the cache is filled, so the next row with this card asks the database
            // again.
            return;
        }
        try {
            if (!found) {
                // Lets a later failure of this row take the new card back as well.
                markRow();
                if (etc)
                    con.execute(QStringLiteral("INSERT INTO TETC (CODE,DTDATE,STOP) VALUES (?,current_date,0)"), {number});
                else
                    con.execute(QStringLiteral("INSERT INTO TYCARD (CODE,DTDATE,STOP,YDFLAG) VALUES (?,current_date,0,?)"),
                                {number, l == Lookup::ChargeCard ? 1 : 0});
            }
            // Reached after the card was found or made without an error; a card that could not be
            // made is tried again by the next row that names it.
            cache.insert(cacheKey, etc ? 1 : (l == Lookup::ChargeCard ? 1 : 0));
        } catch (const db::DbError& e) {
            Log::dbFailure(lcImport(), e);
            addLine(QStringLiteral("第〖%1〗行卡号〖%2〗:").arg(row).arg(number) + createFailed(e.message()).replace(u'\n', u' '));
        }
    }

    // A name (or plate) → the key of its record, creating the record when none is found.
    QVariant lookUp(const Field& f, const QString& name) {
        // Each name is searched once and then answered from the cache. A name that is not found is
        // created, and the new key is cached in the same way.
        QString category = f.category;
        // FLAG 1 selects category 012, any other value 009. It is settled before the cache key is
        // built, so the same name can have a record in each category.
        if (f.lookup == Lookup::DictionaryPy && category.isEmpty())  // maintenance: by the row's flag
            category = value.value(QStringLiteral("FLAG")).toLongLong() == 1 ? QStringLiteral("012") : QStringLiteral("009");
        // The look-up number keeps equal names apart, for instance a driver and a requester, whose
        // keys differ in kind.
        const QString cacheKey = QString::number(int(f.lookup)) + u'|' + category + u'|' + name;
        if (const auto it = cache.constFind(cacheKey); it != cache.constEnd())
            return *it;
        QVariant key;
        try {
            switch (f.lookup) {
            case Lookup::Car:
                key = con.scalar(QStringLiteral("select FIRST 1 AUTOID from TCAR WHERE CODE=?"), {name});
                break;
            case Lookup::Dictionary:
            case Lookup::DictionaryPy:
                key = con.scalar(QStringLiteral("select FIRST 1 AUTOID from TDICTIONARY WHERE CCODE=? AND NAME=?"), {category, name});
                break;
            case Lookup::Department:
                key = con.scalar(QStringLiteral("select FIRST 1 AUTOID from TDEPARTMENT WHERE NAME=?"), {name});
                break;
            case Lookup::Driver:
                // Only records marked with SJFLAG 1 match, so a person stored without the mark
                // leads to a new record.
                key = con.scalar(QStringLiteral("select FIRST 1 AUTOID from TDRIVER WHERE coalesce(SJFLAG,0)=1 AND NAME=?"), {name});
                break;
            case Lookup::Requester:
                // A requester is stored by CODE, where the other look-ups yield the AUTOID;
                // create() makes the same distinction.
                key = con.scalar(QStringLiteral("select FIRST 1 CODE from TDRIVER WHERE NAME=?"), {name});
                break;
            default:
                return QVariant();
            }
        } catch (const db::DbError& e) {
            Log::dbFailure(lcImport(), e);
            throw RowFailure{readFailed(e.message())};
        }
        if (key.isNull())
            key = create(f.lookup, category, name);
        cache.insert(cacheKey, key);
        return key;
    }

    // Inserts the record missing for a look-up and returns its key as lookUp() would have found
    // it. A RowFailure from the code series passes through unchanged; database errors are turned
    // into one.
    QVariant create(Lookup l, const QString& category, const QString& name) {
        try {
            // Set ahead of the insert so that the new record disappears together with its row if a
            // later step fails.
            markRow();
            switch (l) {
            case Lookup::Car:
                // RETURNING hands back the new AUTOID with the insert itself, so no second query
                // is needed.
                return con.scalar(QStringLiteral("INSERT INTO TCAR (CODE,STATUS,STOP) VALUES (?,'可用',0) RETURNING AUTOID"), {name});
            case Lookup::Dictionary: {
                const QString code = codeSeries(QStringLiteral("TDICTIONARY"), category, QStringLiteral("001")).next(con);
                return con.scalar(QStringLiteral("INSERT INTO TDICTIONARY (CODE,NAME,CCODE,STOP) VALUES (?,?,?,0) RETURNING AUTOID"),
                                  {code, name, category});
            }
            case Lookup::DictionaryPy: {
                const QString code = codeSeries(QStringLiteral("TDICTIONARY"), category, QStringLiteral("001")).next(con);
                return con.scalar(
                    QStringLiteral("INSERT INTO TDICTIONARY (CODE,NAME,PY,CCODE,STOP) VALUES (?,?,?,?,0) RETURNING AUTOID"),
                    {code, name, PinyinInitials(name), category});
            }
            case Lookup::Department: {
                const QString code = codeSeries(QStringLiteral("TDEPARTMENT"), QString(), QStringLiteral("001")).next(con);
                return con.scalar(QStringLiteral("INSERT INTO TDEPARTMENT (CODE,NAME,STOP) VALUES (?,?,0) RETURNING AUTOID"), {code, name});
            }
            case Lookup::Driver:
            case Lookup::Requester: {
                // Drivers and requesters are in one table and so draw from one series of codes.
                const QString code = codeSeries(QStringLiteral("TDRIVER"), QString(), QStringLiteral("00001")).next(con);
                const QVariant id = con.scalar(
                    QStringLiteral("INSERT INTO TDRIVER (CODE,NAME,DEPTID,SJFLAG,STOP,STATUS) VALUES (?,?,-1,?,0,'空闲') RETURNING AUTOID"),
                    {code, name, l == Lookup::Driver ? 1 : 0});
                // The code for a requester and the id for a driver, matching what the two queries
                // in lookUp() select.
                return l == Lookup::Driver ? id : QVariant(code);
            }
            default:
                return QVariant();
            }
        } catch (const db::DbError& e) {
            Log::dbFailure(lcImport(), e);
            throw RowFailure{createFailed(e.message())};
        }
    }

    // --- the loop ------------------------------------------------------------------------
    RunResult run(const sheets::Sheet& sheet) {
        const int endColumn = sheets::columnNumber(scheme.endColumn);
        // Used for the progress display alone. With a last row of 500 and a sheet of 320 rows it
        // is 320; a last row of 0 means no limit.
        const int expectedLast = scheme.lastRow > 0 ? qMin(scheme.lastRow, sheet.rowCount()) : sheet.rowCount();
        // The batches need transactions of their own to commit and roll back, so a transaction
        // left open by the caller is refused before anything is written.
        if (con.inTransaction()) {
            result.outcome = RunResult::Failed;
            result.message = QStringLiteral("对不起,数据库连接上已有未完成的事务!");
            return result;
        }
        try {
            buildValueList();
            insertStatement = con.prepare(insertSql);
            begin();
        } catch (const db::DbError& e) {
            Log::dbFailure(lcImport(), e);
            rollbackBatch();
            result.outcome = RunResult::Failed;
            result.message = writeFailed(e.message());
            return result;
        }
        for (row = qMax(1, scheme.firstRow);; ++row) {
            // The run ends at the first row whose end column is empty, even if filled rows follow,
            // or once the last row is passed. With a last row of 10 it ends at row 11 and reports
            // 10.
            if (cellText(sheet.cell(row, endColumn)).isEmpty() || (scheme.lastRow != 0 && row > scheme.lastRow)) {
                if (opt.checkOnly)
                    return endCheck(row - 1);
                QString error;
                // What is left since the last full batch is committed here. Row 0 tells fail()
                // that no particular row is to blame.
                if (!commit(&error))
                    return fail(error, 0);
                result.outcome = RunResult::Completed;
                result.message = QStringLiteral("导入完成!");
                if (owner->onProgress)
                    owner->onProgress(row - 1, row - 1);
                return result;
            }
            if (owner->onProgress && (row - scheme.firstRow) % 50 == 0)
                owner->onProgress(row, qMax(expectedLast, row));
            // The savepoint of the row before must not serve this one: going back to it would undo
            // that row as well.
            rowSavepoint = false;
            // Marks where this row's lines begin, so that a retry can drop them and not log them
            // twice.
            const qsizetype linesBefore = pending.size();
            try {
                if (opt.checkOnly)
                    markRow();  // every row is undone on its own when it fails
                // A row left out by a check is not a failure: it is counted, its line stays in the
                // log and the run goes on.
                if (!importRow(sheet))
                    ++result.skipped;
                conflictsOfRow = 0;
            } catch (const RowFailure& f) {
                // Undone before anything else, because fail() commits what the batch still holds.
                undoRow();
                if (opt.checkOnly) {
                    noteProblem(f.message);
                    continue;
                }
                return fail(f.message, row);
            } catch (const db::DbError& e) {
                Log::dbFailure(lcImport(), e);
                undoRow();
                // With tries at 3, the first and second conflict of a row lead to another attempt
                // and the third ends the run. A retry also needs the batch to be alive, which it
                // is not when going back to the savepoint failed.
                if (!opt.checkOnly && e.isConflict() && inBatch() && undoFailure.isEmpty() &&
                    conflictsOfRow + 1 < db::kRetryShared.tries) {
                    // Another workstation books the same card (or row) at this moment. The rows
                    // before are committed, which lets go of what this batch holds (two imports
                    // waiting for each other's cards would otherwise meet again), and the row is
                    // tried again on what the other committed.
                    pending.resize(linesBefore);
                    QString error;
                    // Once this commit has failed the rows before are lost, so going on from the
                    // present row would leave a gap; the run ends instead.
                    if (!commit(&error))
                        return fail(error, row);
                    db::pauseBeforeRetry(db::kRetryShared, ++conflictsOfRow);
                    ++result.conflictsRetried;
                    try {
                        begin();
                    } catch (const db::DbError& again) {
                        Log::dbFailure(lcImport(), again);
                        return fail(writeFailed(again.message()), row);
                    }
                    // The continue still runs the loop's increment, which brings the counter back
                    // to this row.
                    --row;  // the same row again
                    continue;
                }
                // When undoRow() had to drop the batch, the check cannot go on and falls through
                // to fail().
                if (opt.checkOnly && inBatch()) {
                    noteProblem(writeFailed(e.message()));
                    continue;
                }
                return fail(writeFailed(e.message()), row);
            } catch (const std::exception& e) {
                undoRow();
                return fail(QString::fromLocal8Bit(e.what()), row);
            }
            showProgress();
            // Counts inserted rows, so a stretch of skipped rows does not cause a commit. A check
            // stays in one transaction to the end, as it must be able to take everything back.
            if (pendingImported >= opt.batchSize && !opt.checkOnly) {
                QString error;
                try {
                    if (!commit(&error))
                        return fail(error, row);
                    // The next row needs an open transaction, and begin() also sets the visit mark
                    // for it.
                    begin();
                } catch (const db::DbError& e) {
                    Log::dbFailure(lcImport(), e);
                    return fail(writeFailed(e.message()), row);
                }
            }
        }
    }

    void noteProblem(const QString& message) {
        ++result.problems;
        // Keeps the first row with a problem; later ones are counted and logged.
        if (!result.failedRow)
            result.failedRow = row;
        QString line = message;
        line.replace(QStringLiteral("\n\n"), QStringLiteral(" ")).replace(u'\n', u' ');
        addLine(QStringLiteral("第〖%1〗行不能导入:").arg(row) + line);
    }

    // The end of a check: nothing it did stays.
    RunResult endCheck(int lastRow) {
        rollbackBatch();
        // The log lines outlive the rollback, since they are the outcome of the check.
        result.log += pending;
        showPending(0);
        pending.clear();
        pendingImported = 0;
        pendingShown = 0;
        if (owner->onProgress)
            owner->onProgress(lastRow, lastRow);
        // Both ends count: starting at row 2 and ending at row 11 makes 10 rows. If the very first
        // row is empty, lastRow is one less than the start and the result is 0.
        const int checked = lastRow - qMax(1, scheme.firstRow) + 1;
        result.outcome = result.problems == 0 ? RunResult::Completed : RunResult::Failed;
        result.message = QStringLiteral("检查完成:共检查%1行,").arg(qMax(0, checked)) +
                         (result.problems == 0 ? QStringLiteral("未发现不能导入的行")
                                               : QStringLiteral("有%1行不能导入(见日志),请修改后再导入").arg(result.problems)) +
                         (result.duplicates > 0 ? QStringLiteral(";有%1行与已有记录相同,可能已经导入过").arg(result.duplicates) : QString()) +
                         QStringLiteral("。数据库未作任何修改。");
        return result;
    }

    // Ends the run at `failedRow`: the rows before it are committed and kept.
    RunResult fail(const QString& message, int failedRow) {
        // By now the failing row has been undone, so what remains in the batch are whole rows that
        // can be kept.
        QString message2 = message;
        if (!undoFailure.isEmpty())
            message2 += QStringLiteral("\n\n") + undoFailure;
        if (opt.checkOnly) {
            rollbackBatch();  // a check never keeps anything
            pending.clear();
            pendingImported = 0;
            pendingShown = 0;
        }
        if (inBatch()) {
            QString error;
            // If this commit fails too, its message is added, and the count and row range below
            // speak of the earlier batches alone.
            if (!commit(&error))
                message2 += QStringLiteral("\n\n") + error;
        }
        result.outcome = RunResult::Failed;
        result.failedRow = failedRow;
        result.message = message2;
        // Without a row number there is no place to start again from, so the advice is left out.
        if (failedRow > 0) {
            // Say plainly what stays, so that the file is not imported twice once it is mended.
            const QStringList lines{
                QStringLiteral("第〖%1〗行导入失败").arg(failedRow),
                result.imported > 0
                    ? QStringLiteral("第〖%1〗行之前的%2条记录(第〖%3〗至第〖%4〗行)已经导入并保留;修改文件后请从第〖%1〗行开始导入,以免重复。")
                          .arg(failedRow)
                          .arg(result.imported)
                          .arg(result.firstKept)
                          .arg(result.lastKept)
                    : QStringLiteral("没有导入任何记录。")};
            // Added directly to the result, because the pending list has already been handed over
            // or cleared at this point.
            result.log << lines;
            if (owner->onLog)
                owner->onLog(lines, result.imported);
        }
        return result;
    }
};

ImportRun::ImportRun(db::Connection& con, const KindDef& kind, const Scheme& scheme, const RunOptions& options)
    : d(std::make_unique<Impl>(con, kind, scheme, options)) {
    d->owner = this;
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header does
// not have.
ImportRun::~ImportRun() = default;

// Use a new ImportRun for each sheet: the columns, the result and the cache stay filled after a
// run, and buildValueList() would append to them.
RunResult ImportRun::run(const sheets::Sheet& sheet) {
    return d->run(sheet);
}

// The highest column number that the end-of-data test or a mapped expression reads. With the end
// column at 3 and an expression using column 6 it is 6; expressions that do not parse add nothing.
int lastColumnRead(const KindDef& kind, const Scheme& scheme) {
    int last = sheets::columnNumber(scheme.endColumn);
    for (const Field* f : kind.mappingRows())
        if (const auto expr = ColumnExpr::parse(scheme.expression(f->label)))
            for (const ColumnExpr::Part& p : expr->parts())
                last = qMax(last, p.column);
    return last;
}

std::unique_ptr<sheets::Sheet> schemeSheet(sheets::Workbook& book, const KindDef& kind, const Scheme& scheme, QString* error) {
    // Set before the sheet is opened, so that it applies to the reading of that sheet.
    book.setColumnLimit(lastColumnRead(kind, scheme));
    return schemeSheet(book, scheme.sheet, error);
}

// The setting is either a position counted from 1 or a sheet name. Returns null with a message in
// error when no sheet fits.
std::unique_ptr<sheets::Sheet> schemeSheet(sheets::Workbook& book, const QString& sheetSetting, QString* error) {
    const QString s = sheetSetting.trimmed();
    bool number = false;
    const int index = s.toInt(&number);
    const QStringList names = book.sheetNames();
    int at = -1;
    // "2" picks the second sheet even if another one is named "2", while "0" and negative numbers
    // are looked up as names.
    if (number && index >= 1)
        at = index - 1;
    else
        at = int(names.indexOf(s));
    // Catches both a name that was not found, where at is -1, and a position beyond the last
    // sheet.
    if (at < 0 || at >= names.size()) {
        if (error)
            *error = QStringLiteral("对不起,EXCEL文件中没有工作表〖%1〗!").arg(s);
        return nullptr;
    }
    return book.sheet(at, error);
}

}  // namespace imp
