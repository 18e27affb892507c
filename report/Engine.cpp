/*
 * Lays out a report in one forward pass, turning template bands and row sets into items placed on
 * pages. Data and variables come first, through addData, setVariable and fetch; layout then works
 * out how each aggregate gets its rows and walks the master rows. Each band goes through place,
 * which renders it at the current row, breaks the page if it does not fit and appends its items.
 * Evaluation reads shared state: the current row of every dataset, the context set by setContext,
 * and the running accumulators, so the order of these steps decides what a text shows. Texts that
 * depend on page numbers are left blank and filled in by resolveDeferred once the page count is
 * known.
 */
#include "report/Engine.h"

#include "db/Connection.h"
#include "report/Format.h"

#include <QFontMetricsF>
#include <QImage>
#include <QSet>
#include <QTextLayout>

#include <atomic>
#include <cmath>

namespace report {

namespace {

// Shared by all engines and atomic, so that each fetch and each layout takes a number no other run
// has, even when engines work in parallel threads.
std::atomic<int> g_generation{0};

// Texts are measured at 720 dots per inch: one point is ten pixels.
constexpr double kMeasureDpi = 720.0;
constexpr double kMmPerMeasurePx = 25.4 / kMeasureDpi;
// Millimetres. Absorbs rounding in sums of positions, so that content which fits exactly neither
// counts as overflowing nor breaks the page.
constexpr double kEps = 0.001;

// Font metrics take their resolution from a paint device, and this one-pixel image serves only for
// that. It is built on first use and then shared. QImage keeps the resolution as whole dots per
// metre: 720 / 0.0254 = 28346.46 becomes 28346, which is close enough to 720 dpi for widths in
// millimetres.
const QImage& measureDevice() {
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(qRound(kMeasureDpi / 0.0254));
        i.setDotsPerMeterY(qRound(kMeasureDpi / 0.0254));
        return i;
    }();
    return img;
}

// How an aggregate gets its rows: Whole goes over the full dataset once and keeps the result,
// Running adds rows as the layout passes them, Scan reads ahead over the rows in m_scanRows.
enum Mode { Whole, Running, Scan };
// When a Running aggregate takes in a row. MasterRow comes before the master band is placed and
// MasterPlaced after it; the difference matters when that band moves to a new page.
enum Trigger { NoTrigger, MasterRow, MasterPlaced, DetailRow };
enum Reset { Never, AtGroup, AtPage, AtMasterRow };

bool isIdentStart(QChar c) {
    // U+2E80 and above takes in CJK characters whatever their Unicode category, so names in those
    // scripts can be used as variables.
    return c.isLetter() || c == u'_' || c.unicode() >= 0x2E80;
}
bool isIdentPart(QChar c) {
    return isIdentStart(c) || c.isDigit();
}

}  // namespace

QFont TextStyle::font() const {
    QFont f(family);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// One dataset with its reading order. An empty `order` means all rows as they come; otherwise it
// lists row numbers and count() is its length, so it can also leave rows out.
struct Engine::Set {
    QString name;
    db::RowSet rows;
    QHash<QString, int> lookup;  // upper-case caption or column name → column
    QList<int> order;
    int current = 0;
    // A row number in `rows`, not a position in `order`; -1 means there is no current row, and
    // fields then evaluate to null.
    int cur = -1;
    int count() const { return order.isEmpty() ? rows.rowCount() : int(order.size()); }
    int rowAt(int pos) const { return order.isEmpty() ? pos : order[pos]; }
};

// Running state of one aggregate. Decimals and floating-point values are summed apart, so decimal
// sums stay exact until a floating-point value turns up; then the result is a double made from
// both parts.
struct Engine::Acc {
    qint64 rows = 0;
    qint64 values = 0;
    db::Decimal sum;
    double dsum = 0;
    bool dbl = false;
    QVariant min, max;

    // Every call counts as a row, but nulls and empty strings do not count as values. For 5, an
    // empty string and a null, Count() gives 3, Count(x) gives 1 and Avg gives 5, not 5/3. A value
    // that is no decimal still takes part in Count, Min and Max but adds nothing to the sum.
    void add(const QVariant& v, bool hasArg) {
        ++rows;
        if (!hasArg || value::isNull(v) || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty()))
            return;
        ++values;
        if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
            dbl = true;
            dsum += v.toDouble();
        } else if (auto d = value::toDecimal(v)) {
            sum = sum + *d;
        }
        if (!min.isValid() || value::compare(v, min) < 0)
            min = v;
        if (!max.isValid() || value::compare(v, max) > 0)
            max = v;
    }

    QVariant result(const Expr& n) const {
        switch (n.agg) {
        case AggFunc::Count:
            return n.args.empty() ? rows : values;
        case AggFunc::Sum:
            if (dbl)
                return dsum + sum.toDouble();
            return QVariant::fromValue(sum);
        case AggFunc::Avg: {
            // Without values there is no average, so the result is null and nothing is divided by
            // zero. Min and Max are null in that case too, as they were never set.
            if (values == 0)
                return QVariant();
            if (dbl)
                return (dsum + sum.toDouble()) / double(values);
            auto r = sum.dividedBy(db::Decimal::fromInt(values), 10);
            return r ? QVariant::fromValue(r->normalized()) : QVariant();
        }
        case AggFunc::Min:
            return min;
        case AggFunc::Max:
            return max;
        }
        return QVariant();
    }
};

// What classifyAggregates decided for one aggregate slot. The table is rebuilt by each layout,
// which also drops cached results that belong to earlier data.
struct Engine::AggInfo {
    Expr* node = nullptr;
    int mode = Whole;
    int set = -1;
    int trigger = NoTrigger;
    int reset = Never;
    QString group;
    bool cached = false;
    QVariant cache;
};

// A text to be made after the last page, with everything its evaluation depends on. The item is
// found by page and index, not by pointer, because the vectors still grow; indexes stay right
// since items are only ever appended.
struct Engine::Deferred {
    int page = 0;
    int item = 0;
    const Element* element = nullptr;
    const Band* band = nullptr;
    std::vector<int> rows;  // current row of every dataset
    int line = 0;
    int detailLine = 0;
};

// One grouping level; the vector of groups runs from the outermost to the innermost. `open` means
// the header has been placed and the footer has not, which is what makes the header repeat on a
// new page.
struct Engine::Group {
    const Band* header = nullptr;
    const Band* footer = nullptr;
    QVariant value;
    bool open = false;
    QList<int> rows;  // the group's rows, when its header shows aggregates
};

// A rendered band that has no place yet: its items are relative to the band's top-left corner
// until place moves them onto the sheet.
struct Engine::BandOut {
    std::vector<Item> items;
    std::vector<std::pair<int, const Element*>> deferred;  // item index, element
    std::vector<int> rowsSnapshot;
    double height = 0;
};

// Metrics of one style's font. The member order matters: lineHeight is computed from fm, so fm
// must be declared, and thereby initialised, before it. For a 9 point font em is 9 * 25.4 / 72 =
// 3.175 mm.
struct Engine::Measure {
    QFont font;
    QFontMetricsF fm;
    double lineHeight;  // mm
    double em;          // mm
    explicit Measure(const QFont& f)
        : font(f), fm(f, &measureDevice()), lineHeight(fm.lineSpacing() * kMmPerMeasurePx),
          em(f.pointSizeF() * 25.4 / 72.0) {}
    double width(const QString& s) const { return fm.horizontalAdvance(s) * kMmPerMeasurePx; }
};

Engine::Engine(Template t) : m_template(std::move(t)) {}
Engine::~Engine() = default;

// ---------------------------------------------------------------- data and variables

void Engine::addData(const DataSource& data) {
    Set s;
    s.name = data.name;
    s.rows = data.rows;
    const auto& cols = s.rows.columns();
    for (int i = 0; i < cols.size(); ++i)
        s.lookup.insert(cols[i].name.toUpper(), i);
    // Captions go in after the column names, so a caption equal to the name of another column
    // takes over that name. Fields whose column is not in the row set are ignored.
    for (const Field& f : data.fields) {
        const int c = s.rows.indexOf(f.column);
        if (c >= 0 && !f.caption.trimmed().isEmpty())
            s.lookup.insert(f.caption.trimmed().toUpper(), c);
    }
    // Row numbers outside the row set are dropped here, so rowAt can be used later without a range
    // check.
    for (int r : data.order)
        if (r >= 0 && r < s.rows.rowCount())
            s.order << r;
    s.current = data.current;
    // A set with a known name is replaced in its old position, which keeps the indexes of all the
    // sets unchanged.
    const int existing = findSet(data.name);
    if (existing >= 0)
        m_sets[size_t(existing)] = std::move(s);
    else
        m_sets.push_back(std::move(s));
}

bool Engine::hasData(const QString& name) const {
    return findSet(name) >= 0;
}

// The pointer leads into the engine's own storage, so do not hold on to it across a later addData.
// It is null when there is no such dataset.
const db::RowSet* Engine::rows(const QString& name) const {
    const int s = findSet(name);
    return s >= 0 ? &m_sets[size_t(s)].rows : nullptr;
}

void Engine::setVariable(const QString& name, const QVariant& value) {
    const QString key = name.trimmed().toUpper();
    // Remembering the name keeps prepareVariables from overwriting the caller's value with the
    // template's definition.
    m_callerVars.insert(key);
    auto it = m_varIndex.find(key);
    if (it != m_varIndex.end()) {
        m_varValues[*it] = value;
        return;
    }
    m_varIndex.insert(key, int(m_varNames.size()));
    m_varNames << name.trimmed();
    m_varValues << value;
}

int Engine::findSet(const QString& name) const {
    for (size_t i = 0; i < m_sets.size(); ++i)
        if (m_sets[i].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The name must be in upper case already, since the lookup keys are. A negative set is allowed and
// gives -1, so results of findSet can be passed straight in.
int Engine::fieldOf(int set, const QString& upperName) const {
    if (set < 0)
        return -1;
    return m_sets[size_t(set)].lookup.value(upperName, -1);
}

// Runs in fetch and again in layout. Definitions are evaluated in template order, so one can use
// those before it. The second run writes to the same indexes but may give other values, as the
// datasets are loaded by then. A definition without an expression becomes an empty string.
void Engine::prepareVariables() {
    m_ctxSet = -1;
    m_dataCtx = false;
    for (const VariableDef& v : m_template.variables) {
        const QString key = v.name.toUpper();
        if (m_callerVars.contains(key))
            continue;
        const QVariant value = v.value ? eval(v.value) : QVariant(QString());
        auto it = m_varIndex.find(key);
        if (it != m_varIndex.end()) {
            m_varValues[*it] = value;
        } else {
            m_varIndex.insert(key, int(m_varNames.size()));
            m_varNames << v.name;
            m_varValues << value;
        }
    }
}

bool Engine::needsConnection() const {
    for (const DatasetDef& d : m_template.datasets)
        if (!d.sql.isEmpty() && !hasData(d.name))
            return true;
    return false;
}

// Replaces each :name with placeholders and collects the values in the same order, so values never
// become part of the SQL text. With x = 1, "a = :x AND b = ':x'" becomes "a = ? AND b = ':x'" with
// one parameter, because quoted text and comments are copied unchanged.
db::SqlWhere Engine::bindParameters(const QString& sql,
                                    const std::function<std::optional<QVariant>(const QString&)>& lookup) {
    db::SqlWhere out;
    const int n = int(sql.size());
    int i = 0;
    auto copyUntil = [&](int end) {
        out.text += sql.mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote stands for a quote inside the literal and does not end it:
                    // 'it''s :x' is one literal and its :x stays as it is.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated literal leaves j at n, so the end is limited to the length of the
            // text. An unclosed comment below likewise runs to the end.
            copyUntil(std::min(n, j + 1));
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = int(sql.indexOf(u'\n', i));
            copyUntil(j < 0 ? n : j);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            copyUntil(j < 0 ? n : j + 2);
        } else if (c == u':' && i + 1 < n && isIdentStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isIdentPart(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            const std::optional<QVariant> v = lookup(name);
            if (!v)
                throw ReportError{QStringLiteral("SQL中的变量“:%1”没有定义").arg(name)};
            if (v->metaType().id() == QMetaType::QVariantList || v->metaType().id() == QMetaType::QStringList) {
                const QVariantList list = v->toList();
                // An empty list becomes a single null parameter, because "IN ()" is not valid in
                // most SQL dialects, while "IN (NULL)" is and matches no row.
                if (list.isEmpty()) {
                    out.text += QStringLiteral("?");
                    out.params << QVariant();
                } else {
                    out.text += db::SqlWhere::placeholders(list.size());
                    out.params += list;
                }
            } else {
                out.text += QStringLiteral("?");
                out.params << *v;
            }
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

// Loads the SQL datasets that were not supplied through addData. Variables are prepared first
// because the queries take their parameters from them. What is loaded counts as supplied
// afterwards, so a second fetch does not query the same dataset again.
void Engine::fetch(db::Connection& connection) {
    m_generation = ++g_generation;
    prepareVariables();
    for (const DatasetDef& d : m_template.datasets) {
        if (d.sql.isEmpty() || hasData(d.name))
            continue;
        const db::SqlWhere q = bindParameters(d.sql, [this](const QString& name) -> std::optional<QVariant> {
            auto it = m_varIndex.find(name.toUpper());
            if (it == m_varIndex.end())
                return std::nullopt;
            return m_varValues[*it];
        });
        DataSource ds;
        ds.name = d.name;
        ds.rows = connection.select(q.text, q.params);
        addData(ds);
    }
}

// ---------------------------------------------------------------- evaluation

QVariant Engine::eval(const ExprPtr& e) {
    return e ? evaluate(*e, *this) : QVariant();
}

// Decides what a name refers to; the first match wins. The order is: the dataset of the current
// data band, variables, the master dataset, the other datasets in the order they were added,
// "dataset.field", then the built-in words. A column called DATE therefore hides the built-in
// date, and a variable hides a field of the same name except in bands with their own data context.
Binding Engine::bind(const QString& rawName) {
    const QString name = rawName.trimmed();
    const QString up = name.toUpper();
    Binding b;
    auto field = [&](int s, const QString& key) {
        const int c = fieldOf(s, key);
        if (c < 0)
            return false;
        b.kind = Binding::Field;
        b.set = s;
        b.column = c;
        return true;
    };
    if (m_dataCtx && m_ctxSet >= 0 && field(m_ctxSet, up))
        return b;
    if (auto it = m_varIndex.find(up); it != m_varIndex.end()) {
        b.kind = Binding::Variable;
        b.index = *it;
        return b;
    }
    if (m_master >= 0 && field(m_master, up))
        return b;
    for (int s = 0; s < int(m_sets.size()); ++s)
        if (s != m_master && field(s, up))
            return b;
    // Tried only after the full name failed as a column, so a column whose name contains a dot is
    // still found.
    const int dot = int(name.indexOf(u'.'));
    if (dot > 0) {
        const int s = findSet(name.left(dot));
        if (s >= 0 && field(s, up.mid(dot + 1)))
            return b;
    }
    if (up == QLatin1String("PAGE") || up == QLatin1String("PAGE#"))
        b.kind = Binding::Page;
    else if (up == QLatin1String("PAGES") || up == QLatin1String("TOTALPAGES"))
        b.kind = Binding::Pages;
    else if (up == QLatin1String("LINE") || up == QLatin1String("LINE#"))
        b.kind = Binding::Line;
    else if (up == QLatin1String("DATE"))
        b.kind = Binding::Date;
    else if (up == QLatin1String("TIME"))
        b.kind = Binding::Time;
    else if (up == QLatin1String("NOW"))
        b.kind = Binding::Now;
    else {
        b.kind = Binding::Unknown;
        // Each unknown name gets one index however often it is used, which lets value() warn about
        // it once per layout.
        int idx = int(m_unknown.indexOf(name));
        if (idx < 0) {
            idx = int(m_unknown.size());
            m_unknown << name;
        }
        b.index = idx;
    }
    return b;
}

QVariant Engine::value(const Binding& b) {
    switch (b.kind) {
    case Binding::Field: {
        const Set& s = m_sets[size_t(b.set)];
        if (s.cur < 0 || s.cur >= s.rows.rowCount())
            return QVariant();
        return s.rows.value(s.cur, b.column);
    }
    case Binding::Variable:
        return m_varValues.value(b.index);
    case Binding::Page:
        // The page index counts from 0, printed pages from 1. The total in the next case stays 0
        // until layout has placed the last page.
        return qint64(m_pageIndex + 1);
    case Binding::Pages:
        return qint64(m_pageCount);
    case Binding::Line:
        return qint64(m_currentLine);
    case Binding::Date:
        return m_now.date();
    case Binding::Time:
        return m_now.time();
    case Binding::Now:
        return m_now;
    case Binding::Unknown:
        // m_doc is set only while layout runs; during fetch an unknown name gives null without a
        // warning.
        if (m_doc && !m_unknownWarned.contains(b.index)) {
            m_unknownWarned.insert(b.index);
            m_doc->warnings << QStringLiteral("未知的字段或变量“%1”").arg(m_unknown.value(b.index));
        }
        return QVariant();
    case Binding::Unbound:
        break;
    }
    return QVariant();
}

QVariant Engine::variable(const QString& name) {
    auto it = m_varIndex.find(name.trimmed().toUpper());
    return it == m_varIndex.end() ? QVariant() : m_varValues[*it];
}

// Evaluates the argument once for each listed row by moving the dataset's current row. Row and
// context are put back afterwards, since this runs in the middle of rendering a band and the texts
// after it must still see the band's own row.
QVariant Engine::scan(const AggInfo& info, const Expr& node, const QList<int>& rows) {
    Acc a;
    if (info.set < 0)
        return a.result(node);
    Set& s = m_sets[size_t(info.set)];
    const int savedCur = s.cur;
    const int savedCtx = m_ctxSet;
    const bool savedData = m_dataCtx;
    m_ctxSet = info.set;
    m_dataCtx = true;
    const bool hasArg = !node.args.empty();
    for (int r : rows) {
        s.cur = r;
        a.add(hasArg ? eval(node.args[0]) : QVariant(), hasArg);
    }
    s.cur = savedCur;
    m_ctxSet = savedCtx;
    m_dataCtx = savedData;
    return a.result(node);
}

QVariant Engine::aggregate(const Expr& node) {
    // Also covers an aggregate evaluated before classifyAggregates has sized the table, such as
    // one in a variable definition during the first layout; it gives null.
    if (node.slot < 0 || node.slot >= int(m_aggInfo.size()))
        return QVariant();
    AggInfo& info = m_aggInfo[size_t(node.slot)];
    switch (info.mode) {
    case Running:
        return m_acc[size_t(node.slot)].result(node);
    case Scan:
        // The read-ahead rows apply only while a header of the matching dataset is being placed.
        // Otherwise the aggregate falls back to the whole dataset.
        if (m_scanSet == info.set)
            return scan(info, node, m_scanRows);
        [[fallthrough]];
    case Whole:
    default:
        if (!info.cached) {
            QList<int> rows;
            if (info.set >= 0) {
                const Set& s = m_sets[size_t(info.set)];
                rows.reserve(s.count());
                for (int p = 0; p < s.count(); ++p)
                    rows << s.rowAt(p);
            }
            info.cache = scan(info, node, rows);
            info.cached = true;
        }
        return info.cache;
    }
}

// Chooses for each aggregate, from the band it stands in, which rows it covers and when it starts
// afresh. Needs m_master and m_detail, so layout calls it after finding the datasets.
void Engine::classifyAggregates() {
    m_aggInfo.assign(size_t(m_template.aggregateSlots), AggInfo());
    const int mainSet = m_master >= 0 ? m_master : findSet(m_template.mainDataset());
    for (const Band& b : m_template.bands) {
        for (Expr* e : b.aggregates) {
            AggInfo& info = m_aggInfo[size_t(e->slot)];
            info.node = e;
            // An aggregate that names its dataset covers all of it, whatever band it stands in.
            if (!e->scope.isEmpty()) {
                info.mode = Whole;
                info.set = findSet(e->scope);
                if (info.set < 0)
                    throw ReportError{QStringLiteral("合计函数%1用到的数据集“%2”不存在").arg(e->name, e->scope)};
                continue;
            }
            info.set = mainSet;
            switch (b.type) {
            // These bands are placed before the rows have been passed, so a running total would be
            // incomplete there.
            case BandType::Title:
            case BandType::PageHeader:
            case BandType::ColumnHeader:
                info.mode = Whole;
                break;
            // There is no reset, so an aggregate in the row itself is a cumulative total: amounts
            // 10, 20 and 30 show 10, 30 and 60.
            case BandType::MasterData:
                info.mode = Running;
                info.trigger = MasterRow;
                break;
            case BandType::GroupHeader:
                info.mode = Scan;
                break;
            case BandType::GroupFooter:
                info.mode = Running;
                info.trigger = MasterRow;
                info.reset = AtGroup;
                info.group = b.name;
                break;
            case BandType::Summary:
                // Without a master band no rows are passed and a running total would stay empty,
                // so the main dataset is read as a whole.
                info.mode = m_master >= 0 ? Running : Whole;
                info.trigger = MasterRow;
                break;
            case BandType::PageFooter:
                info.mode = m_master >= 0 ? Running : Whole;
                // Counts a row only once it is on the page. If three rows of 10 fill a page and
                // the fourth moves on, the footer is printed while the fourth is being placed and
                // shows 30; the fourth then counts towards the next page.
                info.trigger = MasterPlaced;
                info.reset = AtPage;
                break;
            case BandType::DetailHeader:
                info.mode = Scan;
                info.set = m_detail;
                break;
            case BandType::DetailData:
            case BandType::DetailFooter:
                info.mode = Running;
                info.set = m_detail;
                info.trigger = DetailRow;
                info.reset = AtMasterRow;
                break;
            }
        }
    }
}

void Engine::accumulate(int trigger) {
    const int savedCtx = m_ctxSet;
    const bool savedData = m_dataCtx;
    for (AggInfo& info : m_aggInfo) {
        // Slots that no band uses keep mode Whole and a null node, so this test also guards the
        // use of info.node below.
        if (info.mode != Running || info.trigger != trigger || info.set < 0)
            continue;
        m_ctxSet = info.set;
        m_dataCtx = true;
        const bool hasArg = !info.node->args.empty();
        m_acc[size_t(info.node->slot)].add(hasArg ? eval(info.node->args[0]) : QVariant(), hasArg);
    }
    m_ctxSet = savedCtx;
    m_dataCtx = savedData;
}

// Clears the running totals that start afresh at this event. For groups the name must match too,
// so that a new inner group leaves the totals of the outer one alone.
void Engine::resetAggregates(int resetKind, const QString& group) {
    for (AggInfo& info : m_aggInfo)
        if (info.mode == Running && info.reset == resetKind && (resetKind != AtGroup || info.group == group))
            m_acc[size_t(info.node->slot)] = Acc();
}

void Engine::setContext(const Band& b) {
    switch (b.type) {
    case BandType::MasterData:
    case BandType::GroupHeader:
    case BandType::GroupFooter:
        m_ctxSet = m_master;
        m_dataCtx = true;
        m_currentLine = m_line;
        break;
    case BandType::DetailData:
        m_ctxSet = m_detail;
        m_dataCtx = true;
        m_currentLine = m_detailLine;
        break;
    // Headers, footers and summaries outside the groups have no dataset of their own, so variables
    // come before fields there. This includes the detail header and footer, which also count lines
    // by master row.
    default:
        m_ctxSet = -1;
        m_dataCtx = false;
        m_currentLine = m_line;
        break;
    }
}

// ---------------------------------------------------------------- band content

int Engine::styleFor(const Element& e) {
    // Elements that look the same share one entry in the document's styles. The map spares
    // repeated rows the search through that list.
    auto it = m_styleOf.find(&e);
    if (it != m_styleOf.end())
        return *it;
    const TextLook& l = e.look;
    TextStyle s;
    s.family = l.family;
    s.size = l.size;
    s.bold = l.bold;
    s.italic = l.italic;
    s.underline = l.underline;
    s.color = l.color;
    s.background = l.background;
    s.halign = l.halign;
    s.valign = l.valign;
    s.frame = l.frame;
    s.frameWidth = l.frameWidth;
    s.frameColor = l.frameColor;
    s.padding = l.padding;
    s.format = l.format;
    s.wrap = l.wrap;
    int index = -1;
    for (size_t i = 0; i < m_doc->styles.size(); ++i) {
        const TextStyle& o = m_doc->styles[i];
        // lineHeight is left out of the comparison: it follows from the font and is not filled in
        // yet for `s`.
        if (o.family == s.family && o.size == s.size && o.bold == s.bold && o.italic == s.italic &&
            o.underline == s.underline && o.color == s.color && o.background == s.background && o.halign == s.halign &&
            o.valign == s.valign && o.frame == s.frame && o.frameWidth == s.frameWidth && o.frameColor == s.frameColor &&
            o.padding == s.padding && o.format == s.format && o.wrap == s.wrap) {
            index = int(i);
            break;
        }
    }
    // styles and m_measures grow together, so one index serves both; setText relies on this.
    if (index < 0) {
        auto m = std::make_unique<Measure>(s.font());
        s.lineHeight = m->lineHeight;
        index = int(m_doc->styles.size());
        m_doc->styles.push_back(s);
        m_measures.push_back(std::move(m));
    }
    m_styleOf.insert(&e, index);
    return index;
}

// A text made of one numeric expression also hands back its number. As soon as literal text or a
// second part is present, only the string is kept. The displayed text is formatted from the
// original value, not from the double.
QString Engine::textOf(const Element& e, bool* hasNumber, double* number) {
    *hasNumber = false;
    const TextTemplate& t = e.text;
    if (t.parts.size() == 1 && t.parts[0].expr) {
        const QVariant v = eval(t.parts[0].expr);
        if (value::isNumber(v)) {
            if (auto d = value::toDecimal(v)) {
                *hasNumber = true;
                *number = d->toDouble();
            }
        }
        return formatValue(v, e.look.format);
    }
    QString s;
    for (const TextPart& p : t.parts)
        s += p.expr ? formatValue(eval(p.expr), e.look.format) : p.literal;
    return s;
}

// Puts `text` into the item: lines after wrapping, overflow, and (with `grow`) the height the
// text needs. The item's rectangle gives the box.
void Engine::setText(Item& item, const Element& e, const QString& text, bool grow, double* needed) {
    item.text = text;
    item.lines.clear();
    item.overflow = false;
    const Measure& m = *m_measures[size_t(item.style)];
    const TextStyle& st = m_doc->styles[size_t(item.style)];
    const double pad = st.padding;
    // Keeps a width above zero even when the padding takes up the whole box.
    const double avail = std::max(0.1, item.rect.width() - 2 * pad);
    QStringList lines;
    const bool newline = text.contains(u'\n');
    // A cheap test before the costly text layout: no character is taken to be wider than 1.05 em.
    // Ten characters at 9 points need at most 10 * 3.175 * 1.05 = 33.3 mm, so in a box with 38.4
    // mm available they are not wrapped.
    if (st.wrap && (newline || text.size() * m.em * 1.05 > avail)) {
        QString t = text;
        // QTextLayout breaks lines at the line separator, not at a newline. One character replaces
        // one, so the positions it reports still fit `t`.
        t.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(t, m.font, &measureDevice());
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        const double widthPx = avail / kMmPerMeasurePx;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(widthPx);
            QString piece = t.mid(line.textStart(), line.textLength());
            // A line's range includes the separator and the spaces it broke at; left in, they
            // would shift centred and right-aligned text.
            while (!piece.isEmpty() && (piece.endsWith(QChar::LineSeparator) || piece.endsWith(u' ')))
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
        if (lines.isEmpty())
            lines << QString();
    } else if (newline) {
        lines = text.split(u'\n');
        for (const QString& l : lines)
            if (m.width(l) > avail + kEps)
                item.overflow = true;
    } else {
        lines << text;
        // The exact width is measured only if the estimate does not already show that the text
        // fits.
        if (text.size() * m.em * 1.05 > avail && m.width(text) > avail + kEps)
            item.overflow = true;
    }
    if (lines.size() > 1)
        item.lines = lines;
    // The padding counts towards the height with at most 1 mm above and below. Three lines of 4 mm
    // with a padding of 0.8 need 12 + 1.6 = 13.6 mm.
    const double need = lines.size() * st.lineHeight + 2 * std::min(pad, 1.0);
    if (needed)
        *needed = need;
    if (need > item.rect.height() + kEps) {
        if (grow && !lines.isEmpty())
            item.rect.setHeight(need);
        else if (lines.size() > 1)
            item.overflow = true;
    }
    Q_UNUSED(e);
}

// Evaluates a band at the current rows and returns its items without touching the page, so that
// place knows the real height before it decides on a page break. declaredBottom runs parallel to
// out.items: whoever adds an item must add its bottom as well.
Engine::BandOut Engine::renderBand(const Band& b) {
    setContext(b);
    BandOut out;
    out.height = b.height;
    double bottom = 0;
    bool grew = false;
    std::vector<double> declaredBottom;
    for (const Element& e : b.elements) {
        if (e.visible && !value::truth(eval(e.visible)))
            continue;
        Item it;
        switch (e.kind) {
        case Element::Text: {
            it.kind = Item::Text;
            it.style = styleFor(e);
            it.rect = QRectF(e.x, e.y, e.w, e.h);
            // The text is left empty until the page count is known. Its box therefore keeps its
            // declared height and never makes the band grow.
            if (e.text.pages) {
                out.deferred.emplace_back(int(out.items.size()), &e);
            } else {
                const QString text = textOf(e, &it.hasNumber, &it.number);
                const bool grow = e.look.stretch || b.stretch;
                setText(it, e, text, grow, nullptr);
                if (it.rect.height() > e.h + kEps) {
                    grew = true;
                    bottom = std::max(bottom, it.rect.bottom());
                }
            }
            break;
        }
        case Element::Line:
            it.kind = Item::Line;
            it.rect = QRectF(QPointF(e.x, e.y), QPointF(e.x + e.w, e.y + e.h));
            it.pen = e.pen;
            it.penColor = e.penColor;
            it.penStyle = e.penStyle;
            break;
        case Element::Rect:
            it.kind = Item::Rect;
            it.rect = QRectF(e.x, e.y, e.w, e.h);
            it.pen = e.pen;
            it.penColor = e.penColor;
            it.penStyle = e.penStyle;
            it.fill = e.fill;
            break;
        case Element::Image: {
            QImage img;
            if (e.imageValue) {
                const QByteArray bytes = eval(e.imageValue).toByteArray();
                if (!bytes.isEmpty() && !img.loadFromData(bytes) && m_doc->warnings.size() < 50)
                    m_doc->warnings << QStringLiteral("第%1行的图片无法识别").arg(e.line);
            } else {
                img = e.image;
            }
            const QRectF box(e.x, e.y, e.w, e.h);
            // The frame is an item of its own, added before the picture so that the picture is
            // drawn over it. It also appears when there is no picture.
            if (e.pen > 0) {
                Item frame;
                frame.kind = Item::Rect;
                frame.rect = box;
                frame.pen = e.pen;
                frame.penColor = e.penColor;
                out.items.push_back(frame);
                declaredBottom.push_back(e.y + e.h);
            }
            if (img.isNull())
                continue;
            it.kind = Item::Image;
            it.rect = box;
            // Fits the picture into the box and centres it. A 200 x 100 picture (ratio 2) in a 30
            // x 30 box takes the else branch: h = 30 / 2 = 15, with 7.5 mm free above and below.
            if (e.keepAspect && img.width() > 0 && img.height() > 0) {
                const double ar = double(img.width()) / img.height();
                double w = box.width(), h = box.height();
                if (w / h > ar)
                    w = h * ar;
                else
                    h = w / ar;
                it.rect = QRectF(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
            }
            it.image = img;
            it.pen = 0;
            break;
        }
        }
        out.items.push_back(std::move(it));
        // A line may run upwards with a negative height; its lower end is then e.y.
        declaredBottom.push_back(e.kind == Element::Line ? std::max(e.y, e.y + e.h) : e.y + e.h);
    }
    if (grew && bottom > b.height + kEps) {
        // Everything that reached the bottom of the band reaches the new bottom.
        for (size_t i = 0; i < out.items.size(); ++i) {
            Item& it = out.items[i];
            // Only items that reached the declared bottom are stretched. In a 6 mm band grown to
            // 10 mm, a box ending at 6 now ends at 10, while one ending at 4 stays as it is.
            if (declaredBottom[i] < b.height - kEps)
                continue;
            if (it.kind == Item::Line) {
                // For a line drawn upwards the lower end is the rectangle's top, so that is the
                // end to move.
                if (it.rect.top() > it.rect.bottom())
                    it.rect.setTop(bottom);
                else
                    it.rect.setBottom(bottom);
            } else if (it.kind != Item::Image && it.rect.bottom() < bottom) {
                it.rect.setBottom(bottom);
            }
        }
        out.height = bottom;
    }
    // The current rows are noted only when a text is deferred, as later bands will have moved them
    // by the time it is resolved.
    if (!out.deferred.empty()) {
        out.rowsSnapshot.reserve(m_sets.size());
        for (const Set& s : m_sets)
            out.rowsSnapshot.push_back(s.cur);
    }
    return out;
}

// ---------------------------------------------------------------- pages

void Engine::place(const Band* b, double extra, bool body) {
    // Puts one band at m_y and moves m_y below it. `extra` is room that must also be left beneath
    // it, and `body` tells whether the band counts as page content. Callers pass on whatever the
    // template returns, so a missing band is simply skipped.
    if (!b)
        return;
    setContext(*b);
    if (b->visible && !value::truth(eval(b->visible)))
        return;
    const int line = m_line, detailLine = m_detailLine;
    // Rendered before a possible page break: the height is known only now, and newPage would reset
    // the page totals and may overwrite m_scanRows.
    BandOut out = renderBand(*b);
    // A page without content is never left, so a band taller than the page is placed anyway and
    // does not cause endless new pages. With m_y = 270, a height of 8, an extra of 6 and a limit
    // of 280, 284 exceeds the limit and the band moves on.
    if (m_bodyPlaced && m_y + out.height + extra > m_limit + kEps)
        newPage();
    // Take this reference only after newPage, which appends to the pages and can move them in
    // memory.
    Page& page = m_doc->pages[size_t(m_pageIndex)];
    const int base = int(page.items.size());
    for (Item& it : out.items) {
        it.rect.translate(m_page.left, m_y);
        page.items.push_back(std::move(it));
    }
    for (const auto& [index, element] : out.deferred) {
        Deferred d;
        d.page = m_pageIndex;
        d.item = base + index;
        d.element = element;
        d.band = b;
        d.rows = out.rowsSnapshot;
        d.line = line;
        d.detailLine = detailLine;
        m_deferred.push_back(std::move(d));
    }
    m_y += out.height;
    if (body)
        m_bodyPlaced = true;
}

// Appends a page and places what belongs at its top. Page header, repeated column header and
// repeated group headers do not count as content, so the band that caused the break goes below
// them without breaking again.
void Engine::startPage(bool first) {
    m_doc->pages.emplace_back();
    m_pageIndex = int(m_doc->pages.size()) - 1;
    m_y = m_page.top;
    m_bodyPlaced = false;
    resetAggregates(AtPage);
    if (first)
        place(m_template.band(BandType::Title));
    const Band* ph = m_template.band(BandType::PageHeader);
    if (ph && (!first || ph->firstPage))
        place(ph, 0, false);
    if (!first && m_inData) {
        const Band* ch = m_template.band(BandType::ColumnHeader);
        if (ch && ch->repeat)
            place(ch, 0, false);
        for (const Group& g : m_groups) {
            // A header still being placed for the first time is not open yet, so it does not
            // appear twice when it causes the break itself.
            if (!g.open || !g.header->repeat)
                continue;
            // The rows saved by openGroups let a repeated header show the same sums as the first
            // time.
            m_scanRows = g.rows;
            m_scanSet = g.header->aggregates.empty() ? -1 : m_master;
            place(g.header, 0, false);
            m_scanSet = -1;
        }
    }
}

void Engine::finishPage(bool last) {
    const Band* pf = m_template.band(BandType::PageFooter);
    if (!pf)
        return;
    if ((m_pageIndex == 0 && !pf->firstPage) || (last && !pf->lastPage))
        return;
    // The footer stands at the bottom of the content area, in the strip that m_limit keeps free on
    // each page, including pages where the footer is not shown.
    const double y = m_page.top + m_page.contentHeight() - pf->height;
    const double savedY = m_y;
    const bool savedBody = m_bodyPlaced;
    m_y = y;
    m_bodyPlaced = false;  // never breaks
    place(pf, 0, false);
    m_y = savedY;
    m_bodyPlaced = savedBody;
}

// The old page must be finished first: its footer shows the page totals that startPage then
// resets.
void Engine::newPage() {
    finishPage(false);
    startPage(false);
}

// ---------------------------------------------------------------- rows

void Engine::openGroups(size_t from, int position) {
    // Opens the groups from level `from` inwards at the given position in the reading order.
    // runMaster must have stored the new group values already, as they are compared with below.
    Set& m = m_sets[size_t(m_master)];
    for (size_t k = from; k < m_groups.size(); ++k) {
        Group& g = m_groups[k];
        resetAggregates(AtGroup, g.header->name);
        if (g.header->newPage && m_bodyPlaced && position > 0)
            newPage();
        // The rows of this group, for sums shown in its header.
        m_scanSet = -1;
        if (!g.header->aggregates.empty()) {
            QList<int> rows;
            const int savedCur = m.cur;
            for (int p = position; p < m.count(); ++p) {
                m.cur = m.rowAt(p);
                bool same = true;
                // The outer levels are compared as well, so an inner group ends when its outer one
                // does. With the keys (A,x), (A,x), (B,x) the first inner group has two rows,
                // although x goes on.
                for (size_t j = 0; j <= k && same; ++j) {
                    setContext(*m_groups[j].header);
                    same = value::compare(eval(m_groups[j].header->group), m_groups[j].value) == 0;
                }
                if (!same)
                    break;
                rows << m.cur;
            }
            m.cur = savedCur;
            g.rows = rows;
            m_scanRows = rows;
            m_scanSet = m_master;
        }
        // Keeps room for a master row of its declared height, so that a header is not left alone
        // at the bottom of a page.
        place(g.header, m_masterBand ? m_masterBand->height : 0);
        m_scanSet = -1;
        g.open = true;
    }
}

// Places the footers from the innermost level outwards. A group stops being open before its footer
// is placed, so a footer that moves to a new page does not bring its own header along; groups
// further out still repeat theirs.
void Engine::closeGroups(size_t from) {
    for (size_t k = m_groups.size(); k-- > from;) {
        Group& g = m_groups[k];
        g.open = false;
        place(g.footer);
    }
}

// Places the detail rows of one master row. Without a link field every master row gets all the
// detail rows.
void Engine::runDetails(int masterRow) {
    Set& d = m_sets[size_t(m_detail)];
    QList<int> rows;
    if (m_detailBand->masterField.isEmpty()) {
        for (int p = 0; p < d.count(); ++p)
            rows << d.rowAt(p);
    } else {
        const Set& m = m_sets[size_t(m_master)];
        const int mcol = fieldOf(m_master, m_detailBand->masterField.toUpper());
        const int dcol = fieldOf(m_detail, m_detailBand->detailField.toUpper());
        if (mcol < 0)
            throw ReportError{QStringLiteral("明细带区的关联字段“%1”在数据集“%2”中不存在")
                                  .arg(m_detailBand->masterField, m.name)};
        if (dcol < 0)
            throw ReportError{QStringLiteral("明细带区的关联字段“%1”在数据集“%2”中不存在")
                                  .arg(m_detailBand->detailField, d.name)};
        // The index is built at the first master row and kept for the whole layout, so each
        // further one costs a single lookup. Keys are compared in the text form toText gives them,
        // and the rows under a key keep the dataset's reading order.
        if (!m_detailIndexed) {
            m_detailIndex.clear();
            for (int p = 0; p < d.count(); ++p) {
                const int r = d.rowAt(p);
                m_detailIndex[toText(d.rows.value(r, dcol))] << r;
            }
            m_detailIndexed = true;
        }
        rows = m_detailIndex.value(toText(m.rows.value(masterRow, mcol)));
    }
    // A master row without details gets neither the detail header nor the detail footer.
    if (rows.isEmpty())
        return;
    m_detailLine = 0;
    if (const Band* h = m_template.band(BandType::DetailHeader)) {
        m_scanRows = rows;
        m_scanSet = m_detail;
        place(h, m_detailBand->height);
        m_scanSet = -1;
    }
    for (int i = 0; i < rows.size(); ++i) {
        d.cur = rows[i];
        m_detailLine = i + 1;
        // Added before placing, so that a cumulative total in a detail row includes that row.
        accumulate(DetailRow);
        place(m_detailBand);
    }
    place(m_template.band(BandType::DetailFooter));
}

// Passes the master rows in reading order, closing and opening groups where their values change.
// With no rows only the column header is placed.
void Engine::runMaster() {
    Set& m = m_sets[size_t(m_master)];
    const int n = m.count();
    // The column header goes with the first row.
    m_inData = false;
    // m_inData is still false here, so if the column header itself moves to a new page, startPage
    // does not add a second one.
    place(m_template.band(BandType::ColumnHeader), m_masterBand->height, false);
    m_inData = true;
    std::vector<QVariant> values(m_groups.size());
    int previous = -1;
    for (int pos = 0; pos < n; ++pos) {
        const int row = m.rowAt(pos);
        m.cur = row;
        m_line = pos + 1;
        if (!m_groups.empty()) {
            for (size_t k = 0; k < m_groups.size(); ++k) {
                setContext(*m_groups[k].header);
                values[k] = eval(m_groups[k].header->group);
            }
            // The outermost level whose value differs; all levels further in change with it. With
            // the keys (A,1), (A,2), (B,2) the second row restarts the inner group only, the third
            // restarts both although the inner value is the same.
            size_t changed = m_groups.size();
            if (pos == 0) {
                changed = 0;
            } else {
                for (size_t k = 0; k < m_groups.size(); ++k)
                    if (value::compare(values[k], m_groups[k].value) != 0) {
                        changed = k;
                        break;
                    }
            }
            if (changed < m_groups.size()) {
                if (pos > 0) {
                    // Steps back to the last row of the ending group, so its footers show that
                    // row's fields and line number. The new row has not been accumulated yet, so
                    // the footer totals leave it out.
                    m.cur = previous;
                    m_line = pos;
                    closeGroups(changed);
                    m.cur = row;
                    m_line = pos + 1;
                }
                for (size_t k = changed; k < m_groups.size(); ++k)
                    m_groups[k].value = values[k];
                openGroups(changed, pos);
            }
        }
        if (m_masterBand->newPage && pos > 0 && m_bodyPlaced)
            newPage();
        // The order matters: detail totals are cleared for this row, the row is added to the
        // running totals before it is shown, and page totals get it only after it has its page.
        resetAggregates(AtMasterRow);
        accumulate(MasterRow);
        place(m_masterBand);
        accumulate(MasterPlaced);
        if (m_detailBand)
            runDetails(row);
        previous = row;
    }
    if (n > 0)
        closeGroups(0);
    m_inData = false;
}

// Fills in the texts left blank, with rows, page and line put back to what they were when the band
// was placed. The boxes no longer grow, since everything below them is already positioned; wrapped
// text that needs more height is marked as overflowing.
void Engine::resolveDeferred() {
    for (const Deferred& d : m_deferred) {
        for (size_t s = 0; s < m_sets.size() && s < d.rows.size(); ++s)
            m_sets[s].cur = d.rows[s];
        m_pageIndex = d.page;
        m_line = d.line;
        m_detailLine = d.detailLine;
        setContext(*d.band);
        Item& it = m_doc->pages[size_t(d.page)].items[size_t(d.item)];
        const QString text = textOf(*d.element, &it.hasNumber, &it.number);
        setText(it, *d.element, text, false, nullptr);
    }
}

Document Engine::layout() {
    return layout(m_template.page);
}

// Can be called repeatedly with different page setups, as it resets all the state of an earlier
// run. Throws ReportError when a dataset the template needs is missing.
Document Engine::layout(const PageSetup& page) {
    m_generation = ++g_generation;
    Document doc;
    doc.name = m_template.name;
    doc.page = page;
    m_doc = &doc;
    m_page = page;
    // Taken once, so every date and time in the report agrees; the next line drops the
    // milliseconds.
    m_now = m_fixedNow ? *m_fixedNow : QDateTime::currentDateTime();
    m_now.setTime(QTime(m_now.time().hour(), m_now.time().minute(), m_now.time().second()));
    m_deferred.clear();
    m_styleOf.clear();
    m_measures.clear();
    m_unknown.clear();
    m_unknownWarned.clear();
    m_detailIndex.clear();
    m_detailIndexed = false;
    m_scanSet = -1;
    m_line = m_detailLine = m_currentLine = 0;
    m_pageIndex = 0;
    m_pageCount = 0;
    m_inData = false;
    m_groups.clear();

    // m_doc points to a local variable, so it must be cleared on every way out, including a thrown
    // ReportError.
    struct Reset {
        Document** doc;
        ~Reset() { *doc = nullptr; }
    } reset{&m_doc};

    for (Set& s : m_sets) {
        const int rc = s.rows.rowCount();
        // The row read by bands outside the data, until runMaster moves on. A current row of 7 in
        // a set of 5 rows becomes 4.
        s.cur = rc == 0 ? -1 : std::clamp(s.current, 0, rc - 1);
    }
    m_masterBand = m_template.band(BandType::MasterData);
    m_detailBand = m_template.band(BandType::DetailData);
    m_master = m_detail = -1;
    if (m_masterBand) {
        m_master = findSet(m_masterBand->dataset);
        if (m_master < 0)
            throw ReportError{QStringLiteral("报表要用的数据集“%1”没有提供").arg(m_masterBand->dataset)};
    }
    if (m_detailBand) {
        m_detail = findSet(m_detailBand->dataset);
        if (m_detail < 0)
            throw ReportError{QStringLiteral("报表要用的数据集“%1”没有提供").arg(m_detailBand->dataset)};
    }
    // Must follow the choice of current rows and master dataset, because a definition may refer to
    // fields.
    prepareVariables();
    for (const Band* h : m_template.bandsOf(BandType::GroupHeader)) {
        Group g;
        g.header = h;
        for (const Band* f : m_template.bandsOf(BandType::GroupFooter))
            if (f->name == h->name)
                g.footer = f;
        m_groups.push_back(g);
    }
    classifyAggregates();
    m_acc.assign(size_t(m_template.aggregateSlots), Acc());
    const Band* pf = m_template.band(BandType::PageFooter);
    // The lowest point body bands may reach. With a top margin of 10, a content height of 277 and
    // a footer of 12, it is 275.
    m_limit = page.top + page.contentHeight() - (pf ? pf->height : 0);

    startPage(true);
    if (m_masterBand)
        runMaster();
    else
        place(m_template.band(BandType::ColumnHeader));
    place(m_template.band(BandType::Summary));
    finishPage(true);
    // The summary may still have started a page, so the count is taken only after it, just before
    // the texts that need it are filled in.
    m_pageCount = int(doc.pages.size());
    resolveDeferred();
    return doc;
}

}  // namespace report
