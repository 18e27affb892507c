#pragma once
#include "report/DataSource.h"
#include "report/Document.h"
#include "db/SqlWhere.h"
#include "report/Template.h"

#include <QDateTime>
#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace db {
class Connection;
}

namespace report {

// A report that cannot be produced: a missing dataset, an unknown SQL variable.
struct ReportError {
    QString message;
};

// Lays a template out over its data.
//
//   Engine e(Template::load(path));
//   e.addData(DataSource("报表字段", rows, fields));
//   e.setVariable("单位名称", company);
//   e.fetch(connection);          // only for templates with SQL datasets
//   Document d = e.layout();
class Engine : private EvalScope {
public:
    explicit Engine(Template t);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const Template& reportTemplate() const { return m_template; }

    // A dataset given by the caller; replaces one of the same name.
    void addData(const DataSource& data);
    bool hasData(const QString& name) const;
    // Rows of the named dataset (nullptr when unknown).
    const db::RowSet* rows(const QString& name) const;
    void setVariable(const QString& name, const QVariant& value);
    // Today and now as the report sees them (default: the moment of layout()).
    void setClock(const QDateTime& now) { m_fixedNow = now; }

    // True when the template defines datasets by SQL that the caller did not give.
    bool needsConnection() const;
    // Runs the template's SQL datasets; their :variables go to the server as parameters.
    // Throws db::DbError with the server's message, or ReportError for an unknown variable.
    void fetch(db::Connection& connection);

    // Throws ReportError.
    Document layout();
    Document layout(const PageSetup& page);

    // "… WHERE A.DTDATE>=:起始日期 AND B.SSCD IN (:车队)" → "… WHERE A.DTDATE>=? AND B.SSCD IN (?,?)"
    // with the values in order. Text in quotes and comments is left alone. A list value stands
    // for as many parameters as it has items (none: one NULL). Throws ReportError for a name
    // that `lookup` does not know.
    static db::SqlWhere bindParameters(const QString& sql,
                                       const std::function<std::optional<QVariant>(const QString&)>& lookup);

private:
    struct Set;
    struct Acc;
    struct AggInfo;
    struct Deferred;
    struct Group;
    struct BandOut;
    struct Measure;

    // EvalScope
    int generation() const override { return m_generation; }
    Binding bind(const QString& name) override;
    QVariant value(const Binding& b) override;
    QVariant aggregate(const Expr& node) override;
    QVariant variable(const QString& name) override;

    int findSet(const QString& name) const;
    int fieldOf(int set, const QString& name) const;
    void prepareVariables();
    void classifyAggregates();
    void setContext(const Band& b);
    QVariant eval(const ExprPtr& e);
    void accumulate(int trigger);
    void resetAggregates(int resetKind, const QString& group = QString());
    QVariant scan(const AggInfo& info, const Expr& node, const QList<int>& rows);

    int styleFor(const Element& e);
    BandOut renderBand(const Band& b);
    QString textOf(const Element& e, bool* hasNumber, double* number);
    void setText(Item& item, const Element& e, const QString& text, bool grow, double* needed);
    void place(const Band* b, double extra = 0, bool body = true);
    void startPage(bool first);
    void finishPage(bool last);
    void newPage();
    void runMaster();
    void runDetails(int masterRow);
    void openGroups(size_t from, int position);
    void closeGroups(size_t from);
    void resolveDeferred();

    Template m_template;
    std::vector<Set> m_sets;
    QStringList m_varNames;
    QVariantList m_varValues;
    QHash<QString, int> m_varIndex;
    QSet<QString> m_callerVars;
    std::optional<QDateTime> m_fixedNow;

    // One layout run.
    int m_generation = 0;
    Document* m_doc = nullptr;
    PageSetup m_page;
    QDateTime m_now;
    int m_pageIndex = 0;
    int m_pageCount = 0;
    double m_y = 0;
    double m_limit = 0;
    bool m_bodyPlaced = false;
    bool m_inData = false;
    int m_line = 0;
    int m_detailLine = 0;
    int m_currentLine = 0;
    int m_ctxSet = -1;
    bool m_dataCtx = false;
    int m_master = -1;
    int m_detail = -1;
    const Band* m_masterBand = nullptr;
    const Band* m_detailBand = nullptr;
    std::vector<Group> m_groups;
    std::vector<Acc> m_acc;
    std::vector<AggInfo> m_aggInfo;
    std::vector<Deferred> m_deferred;
    QHash<const Element*, int> m_styleOf;
    std::vector<std::unique_ptr<Measure>> m_measures;
    QStringList m_unknown;
    QSet<int> m_unknownWarned;
    QHash<QString, QList<int>> m_detailIndex;
    bool m_detailIndexed = false;
    QList<int> m_scanRows;
    int m_scanSet = -1;
};

}  // namespace report
