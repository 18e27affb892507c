#pragma once
#include "db/Decimal.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Expressions of report templates.
//
//   literals     12  3.5  'text'  "text"  TRUE  FALSE  NULL
//   names        CODE  部门编码  报表字段.CODE  [载重[吨]]  (fields, variables, built-ins)
//   operators    + - * /   & (joins texts)   = <> != < <= > >=   AND OR NOT   ( )
//   functions    IIF(c,a,b) FORMAT(v,'0.00') UPPER LOWER TRIM LEFT RIGHT SUBSTR LEN STR
//                ROUND(x,n) ABS INT COALESCE(a,b,…) ISEMPTY(v) VAR('name') CNMONEY(x)
//                DATE() TIME() NOW() PAGE() PAGES() LINE()
//   aggregates   SUM(x) COUNT() COUNT(x) AVG(x) MIN(x) MAX(x), each with an optional last
//                argument naming a dataset: SUM(JE,'报表字段配件') adds up the whole dataset.
//
// Numbers from the database stay exact (db::Decimal) through + - * and sums.
namespace report {

struct ExprError {
    QString message;
};

enum class AggFunc { Sum, Count, Avg, Min, Max };

// What a name stands for during one layout run; found once per run.
struct Binding {
    enum Kind { Unbound, Unknown, Field, Variable, Page, Pages, Line, Date, Time, Now };
    Kind kind = Unbound;
    int set = -1;     // dataset index (Field)
    int column = -1;  // column of the dataset's rows (Field)
    int index = -1;   // variable index (Variable)
};

struct Expr;
using ExprPtr = std::shared_ptr<Expr>;

struct Expr {
    enum Kind { Literal, Name, Unary, Binary, Call, Aggregate };
    Kind kind = Literal;
    QVariant value;             // Literal
    QString name;               // Name: the name; Unary/Binary: the operator; Call: function (upper case)
    std::vector<ExprPtr> args;  // operands / arguments; Name: optional fallback expression
    // Aggregate
    AggFunc agg = AggFunc::Sum;
    QString scope;  // dataset named by the optional last argument
    int slot = -1;  // accumulator number, given by the template
    // Name: the binding for the run `generation`
    mutable Binding binding;
    mutable int generation = -1;
};

// What evaluation asks of the engine.
class EvalScope {
public:
    virtual ~EvalScope() = default;
    // Run number: bindings found in another run are looked up again.
    virtual int generation() const = 0;
    virtual Binding bind(const QString& name) = 0;
    virtual QVariant value(const Binding& binding) = 0;
    virtual QVariant aggregate(const Expr& node) = 0;
    // VAR('name')
    virtual QVariant variable(const QString& name) = 0;
};

// Parses one expression; throws ExprError.
ExprPtr parseExpression(const QString& text);
QVariant evaluate(const Expr& e, EvalScope& scope);

// Walks an expression tree, children first.
void visit(const ExprPtr& e, const std::function<void(Expr&)>& f);
// True when the expression needs the page number or page count.
bool usesPages(const ExprPtr& e);

// A text with embedded expressions: "记录数:[COUNT()]", "[单位名称]". A bracketed part is first
// taken as a whole name (so "[载重[吨]]" names the field "载重[吨]"), otherwise as an expression.
// "\[" and "\]" stand for brackets, "\\" for a backslash.
struct TextPart {
    QString literal;  // when expr is null
    ExprPtr expr;
};
struct TextTemplate {
    std::vector<TextPart> parts;
    bool pages = false;  // some part needs the page number or count
    bool isConstant() const { return parts.empty() || (parts.size() == 1 && !parts[0].expr); }
    // Exactly one expression and nothing else (its value keeps its type, e.g. for Excel).
    const Expr* single() const { return parts.size() == 1 ? parts[0].expr.get() : nullptr; }
};
TextTemplate parseText(const QString& text);  // throws ExprError

// Value helpers shared by the engine.
namespace value {
bool isNull(const QVariant& v);
bool isNumber(const QVariant& v);
// Integers, exact decimals, doubles and texts that read as a number; nullopt otherwise.
std::optional<db::Decimal> toDecimal(const QVariant& v);
bool truth(const QVariant& v);
int compare(const QVariant& a, const QVariant& b);  // numbers, dates, texts
QVariant add(const QVariant& a, const QVariant& b);
QVariant sub(const QVariant& a, const QVariant& b);
QVariant mul(const QVariant& a, const QVariant& b);
QVariant div(const QVariant& a, const QVariant& b);
}  // namespace value

}  // namespace report
