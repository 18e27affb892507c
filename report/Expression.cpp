/*
 * Parses report expressions and evaluates them against an EvalScope. The Lexer cuts the text into
 * tokens on demand and the Parser, a recursive descent, builds an Expr tree from them; evaluate()
 * walks the tree, computes with the functions in namespace value and asks the scope for names,
 * variables and aggregates. parseText() sits on top and splits a printed text into literal parts
 * and bracketed expressions. Syntax errors, unknown functions and wrong argument counts throw
 * ExprError while parsing. A tree can be evaluated many times, as its Name nodes remember their
 * binding for the scope's current generation.
 */
#include "report/Expression.h"

#include "report/Format.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <cmath>

namespace report {

// ---------------------------------------------------------------- values

namespace value {

// The invalid, default-constructed QVariant is what the functions below return as NULL.
bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// Booleans and texts made of digits are not numbers here; compare() and the arithmetic treat them
// separately. Decimal is a registered type without a constant id, so it cannot be a case label and
// is tested in the default branch.
bool isNumber(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return v.metaType() == QMetaType::fromType<db::Decimal>();
    }
}

namespace {
bool isDouble(const QVariant& v) {
    return v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float;
}
bool isDate(const QVariant& v) {
    const int t = v.metaType().id();
    return t == QMetaType::QDate || t == QMetaType::QDateTime;
}
// A plain date counts as midnight, so dates and date-times can be compared and subtracted
// together.
QDateTime asDateTime(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}
}  // namespace

// Gives nothing for NULL, booleans, dates and infinite or NaN floats. Text is accepted when
// Decimal::parse can read it.
std::optional<db::Decimal> toDecimal(const QVariant& v) {
    if (isNull(v))
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<db::Decimal>())
        return v.value<db::Decimal>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return db::Decimal::fromInt(v.toLongLong());
    case QMetaType::ULongLong:
        return db::Decimal::fromInt(qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // A double carries about 17 significant digits, so large values get fewer decimal places:
        // 1.5e12 has 13 digits before the point and keeps 17 - 12 - 1 = 4. From 1e16 on there are
        // none.
        int places = 10;
        const double mag = std::fabs(d);
        if (mag >= 1e8)
            places = std::max(0, 17 - int(std::log10(mag)) - 1);
        return db::Decimal::fromDouble(d, places);
    }
    case QMetaType::QString:
        return db::Decimal::parse(v.toString());
    default:
        return std::nullopt;
    }
}

// Decides conditions in IIF, AND, OR and NOT. NULL, zero, blank text, "0" and "false" in any case
// are false. Text is not read as a number, so "0.0" is true.
bool truth(const QVariant& v) {
    if (isNull(v))
        return false;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        return !s.isEmpty() && s != QLatin1String("0") && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    default:
        break;
    }
    if (auto d = toDecimal(v))
        return !d->isZero();
    // What cannot be turned into a number, such as a date, is true because it is not NULL.
    return true;
}

// Returns -1, 0 or 1 for dates, booleans, numbers and NULL, but just a sign for texts, so test the
// result against 0. The order of the checks matters: NULL first, then dates, booleans, numbers,
// and text as the last resort.
int compare(const QVariant& a, const QVariant& b) {
    const bool na = isNull(a), nb = isNull(b);
    if (na || nb) {
        // NULL equals an empty text
        const bool ea = na || (a.metaType().id() == QMetaType::QString && a.toString().isEmpty());
        const bool eb = nb || (b.metaType().id() == QMetaType::QString && b.toString().isEmpty());
        if (ea && eb)
            return 0;
        // At this point at least one side is NULL and the two are not equal, so NULL sorts before
        // the other value.
        return na ? -1 : 1;
    }
    if (isDate(a) && isDate(b)) {
        const QDateTime x = asDateTime(a), y = asDateTime(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.metaType().id() == QMetaType::Bool || b.metaType().id() == QMetaType::Bool) {
        const bool x = truth(a), y = truth(b);
        return int(x) - int(y);
    }
    // One number is enough to try a numeric comparison: the text "10" is greater than the number
    // 9. Two texts are compared as text, where "10" comes before "9". If either side cannot be
    // converted, the text comparison below decides.
    if (isNumber(a) || isNumber(b)) {
        auto x = toDecimal(a), y = toDecimal(b);
        if (x && y)
            return *x < *y ? -1 : (*y < *x ? 1 : 0);
    }
    return QString::compare(toText(a), toText(b));
}

namespace {

// Applies an operation to two numbers: exact when both are exact, floating otherwise.
// NULL counts as 0; a non-number gives NULL.
template <typename ExactOp, typename FloatOp>
QVariant numeric(const QVariant& a, const QVariant& b, ExactOp exact, FloatOp flt) {
    // Two NULLs stay NULL, so a sum over nothing but NULLs does not turn into 0.
    if (isNull(a) && isNull(b))
        return QVariant();
    const QVariant x = isNull(a) ? QVariant(0) : a;
    const QVariant y = isNull(b) ? QVariant(0) : b;
    // One floating operand makes the whole operation floating; numeric text such as "12" goes
    // through Decimal either way.
    if (isDouble(x) || isDouble(y)) {
        auto asDouble = [](const QVariant& v, bool* ok) {
            if (isDouble(v)) {
                *ok = true;
                return v.toDouble();
            }
            auto d = toDecimal(v);
            *ok = d.has_value();
            return d ? d->toDouble() : 0.0;
        };
        bool ok1 = false, ok2 = false;
        const double dx = asDouble(x, &ok1), dy = asDouble(y, &ok2);
        if (!ok1 || !ok2)
            return QVariant();
        return flt(dx, dy);
    }
    auto dx = toDecimal(x), dy = toDecimal(y);
    if (!dx || !dy)
        return QVariant();
    return exact(*dx, *dy);
}

}  // namespace

QVariant add(const QVariant& a, const QVariant& b) {
    // A number added to a date counts as days and keeps the date's type. This holds with the date
    // on the left side only.
    if (isDate(a) && isNumber(b)) {
        const qint64 days = toDecimal(b)->toInt64();
        if (a.metaType().id() == QMetaType::QDate)
            return a.toDate().addDays(days);
        return a.toDateTime().addDays(days);
    }
    // One number is enough to try an addition: "5" + 3 is 8. If the text is not numeric, the
    // result is invalid and the values are joined instead, so "a" + 3 gives "a3". Two texts are
    // joined even when both look like numbers: "5" + "3" is "53".
    if (isNumber(a) || isNumber(b) || (isNull(a) && isNull(b))) {
        QVariant r = numeric(
            a, b, [](const db::Decimal& x, const db::Decimal& y) { return QVariant::fromValue(x + y); },
            [](double x, double y) { return QVariant(x + y); });
        if (r.isValid() || (isNull(a) && isNull(b)))
            return r;
    }
    return QString(toText(a) + toText(b));
}

QVariant sub(const QVariant& a, const QVariant& b) {
    // Counts calendar days rather than spans of 24 hours: from 23:55 to 00:05 on the next day is
    // 1.
    if (isDate(a) && isDate(b))
        return QVariant::fromValue(db::Decimal::fromInt(asDateTime(b).daysTo(asDateTime(a))));
    // Negates the number by computing 0 - b, then leaves the date handling to add().
    if (isDate(a) && isNumber(b))
        return add(a, numeric(
                          QVariant(0), b, [](const db::Decimal& x, const db::Decimal& y) { return QVariant::fromValue(x - y); },
                          [](double x, double y) { return QVariant(x - y); }));
    return numeric(
        a, b, [](const db::Decimal& x, const db::Decimal& y) { return QVariant::fromValue(x - y); },
        [](double x, double y) { return QVariant(x - y); });
}

QVariant mul(const QVariant& a, const QVariant& b) {
    return numeric(
        a, b, [](const db::Decimal& x, const db::Decimal& y) { return QVariant::fromValue((x * y).normalized()); },
        [](double x, double y) { return QVariant(x * y); });
}

// Where no quotient exists the result is NULL. In the floating branch a divisor of 0 is caught
// first, so no infinity gets into a report; a NULL divisor counts as 0 and ends the same way.
QVariant div(const QVariant& a, const QVariant& b) {
    return numeric(
        a, b,
        [](const db::Decimal& x, const db::Decimal& y) -> QVariant {
            auto r = x.dividedBy(y, 10);
            return r ? QVariant::fromValue(r->normalized()) : QVariant();
        },
        [](double x, double y) -> QVariant { return y == 0 ? QVariant() : QVariant(x / y); });
}

}  // namespace value

// ---------------------------------------------------------------- parsing

namespace {

// Names, operators and the source of numbers are in text, the contents of literals in value. The
// default kind End marks the end of input.
struct Token {
    enum Kind { End, Number, String, Ident, Bracket, Op, LParen, RParen, Comma } kind = End;
    QString text;
    QVariant value;
};

// Any character from 0x2E80 up belongs to a name, even if it is not a letter. This includes
// full-width signs: "（" (0xFF08) becomes part of a name and does not open a parenthesis.
bool identStart(QChar c) {
    return c.isLetter() || c == u'_' || c.unicode() >= 0x2E80;
}
// The dot keeps a qualified name such as A.DTDATE in one token, and "#" does the same for PAGE#.
bool identPart(QChar c) {
    return identStart(c) || c.isDigit() || c == u'.' || c == u'#';
}

// Produces one token per call and keeps its position in i. After the end, further calls keep
// returning End.
class Lexer {
public:
    explicit Lexer(const QString& t) : s(t) {}

    Token next() {
        while (i < s.size() && s[i].isSpace())
            ++i;
        Token t;
        if (i >= s.size())
            return t;
        const QChar c = s[i];
        // A sign is not part of the number; parseUnary() deals with it. Digits and dots are taken
        // as one run, and Decimal::parse decides whether the run is a number.
        if (c.isDigit() || (c == u'.' && i + 1 < s.size() && s[i + 1].isDigit())) {
            int j = i;
            while (j < s.size() && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            t.kind = Token::Number;
            t.text = s.mid(i, j - i);
            auto d = db::Decimal::parse(t.text);
            if (!d)
                throw ExprError{QStringLiteral("数字〔%1〕写法有误").arg(t.text)};
            t.value = QVariant::fromValue(*d);
            i = j;
            return t;
        }
        if (c == u'\'' || c == u'"') {
            QString v;
            int j = i + 1;
            for (;;) {
                if (j >= s.size())
                    throw ExprError{QStringLiteral("文字缺少结尾的引号")};
                if (s[j] == c) {
                    // A doubled quote stands for one quote character: 'it''s' reads as it's. The
                    // other kind of quote needs no doubling.
                    if (j + 1 < s.size() && s[j + 1] == c) {
                        v += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                v += s[j++];
            }
            t.kind = Token::String;
            t.value = v;
            i = j + 1;
            return t;
        }
        if (c == u'[') {
            // Counts nested brackets, so [[X]] is one token with the text [X]. The text is not
            // examined further and may contain blanks and operators.
            int depth = 0;
            int j = i;
            for (; j < s.size(); ++j) {
                if (s[j] == u'[')
                    ++depth;
                else if (s[j] == u']' && --depth == 0)
                    break;
            }
            if (j >= s.size())
                throw ExprError{QStringLiteral("缺少“]”")};
            t.kind = Token::Bracket;
            t.text = s.mid(i + 1, j - i - 1).trimmed();
            i = j + 1;
            return t;
        }
        if (identStart(c)) {
            int j = i;
            while (j < s.size() && identPart(s[j]))
                ++j;
            t.kind = Token::Ident;
            t.text = s.mid(i, j - i);
            i = j;
            return t;
        }
        // From here on i points behind c, which lets the two-character operators look at s[i].
        ++i;
        switch (c.unicode()) {
        case u'(':
            t.kind = Token::LParen;
            return t;
        case u')':
            t.kind = Token::RParen;
            return t;
        case u',':
            t.kind = Token::Comma;
            return t;
        case u'+':
        case u'-':
        case u'*':
        case u'/':
        case u'&':
        case u'=':
            t.kind = Token::Op;
            t.text = c;
            return t;
        case u'<':
        case u'>':
        case u'!':
            t.kind = Token::Op;
            t.text = c;
            // Accepts <=, >=, != and <>. A "!" on its own is refused below, since negation is
            // written NOT.
            if (i < s.size() && (s[i] == u'=' || (c == u'<' && s[i] == u'>'))) {
                t.text += s[i];
                ++i;
            }
            if (t.text == QLatin1String("!"))
                throw ExprError{QStringLiteral("无法识别的符号“!”")};
            return t;
        default:
            throw ExprError{QStringLiteral("无法识别的符号“%1”").arg(c)};
        }
    }

private:
    QString s;
    int i = 0;
};

struct FunctionInfo {
    int minArgs;
    int maxArgs;  // -1: any
};

// Keys are in upper case because parseCall() looks up the upper-cased name. A function added here
// also needs a branch in callFunction(), otherwise its calls yield NULL.
const QHash<QString, FunctionInfo>& functions() {
    static const QHash<QString, FunctionInfo> f = {
        {QStringLiteral("IIF"), {3, 3}},      {QStringLiteral("FORMAT"), {2, 2}},  {QStringLiteral("UPPER"), {1, 1}},
        {QStringLiteral("LOWER"), {1, 1}},    {QStringLiteral("TRIM"), {1, 1}},    {QStringLiteral("LEFT"), {2, 2}},
        {QStringLiteral("RIGHT"), {2, 2}},    {QStringLiteral("SUBSTR"), {2, 3}},  {QStringLiteral("LEN"), {1, 1}},
        {QStringLiteral("STR"), {1, 1}},      {QStringLiteral("ROUND"), {1, 2}},   {QStringLiteral("ABS"), {1, 1}},
        {QStringLiteral("INT"), {1, 1}},      {QStringLiteral("COALESCE"), {1, -1}}, {QStringLiteral("ISEMPTY"), {1, 1}},
        {QStringLiteral("VAR"), {1, 1}},      {QStringLiteral("CNMONEY"), {1, 1}}, {QStringLiteral("DATE"), {0, 0}},
        {QStringLiteral("TIME"), {0, 0}},     {QStringLiteral("NOW"), {0, 0}},     {QStringLiteral("PAGE"), {0, 0}},
        {QStringLiteral("PAGES"), {0, 0}},    {QStringLiteral("LINE"), {0, 0}},    {QStringLiteral("YEAR"), {1, 1}},
        {QStringLiteral("MONTH"), {1, 1}},    {QStringLiteral("DAY"), {1, 1}},
    };
    return f;
}

const QHash<QString, AggFunc>& aggregates() {
    static const QHash<QString, AggFunc> a = {{QStringLiteral("SUM"), AggFunc::Sum},
                                              {QStringLiteral("COUNT"), AggFunc::Count},
                                              {QStringLiteral("AVG"), AggFunc::Avg},
                                              {QStringLiteral("MIN"), AggFunc::Min},
                                              {QStringLiteral("MAX"), AggFunc::Max}};
    return a;
}

ExprPtr make(Expr::Kind k) {
    auto e = std::make_shared<Expr>();
    e->kind = k;
    return e;
}

// Looks one token ahead: tok is the next token not yet used, and each parse method leaves it on
// the first token behind its own part. From loosest to tightest the levels are OR, AND, NOT,
// comparison, + - &, * /, sign.
class Parser {
public:
    // Reads the first token, so a faulty character at the start throws from the constructor.
    explicit Parser(const QString& text) : lex(text) { advance(); }

    ExprPtr parseAll() {
        ExprPtr e = parseOr();
        // Without this check "a b" would be accepted as a, silently ignoring the rest.
        if (tok.kind != Token::End)
            throw ExprError{QStringLiteral("表达式在“%1”处多出内容").arg(describe(tok))};
        return e;
    }

private:
    Lexer lex;
    Token tok;

    void advance() { tok = lex.next(); }

    static QString describe(const Token& t) {
        switch (t.kind) {
        case Token::End:
            return QStringLiteral("结尾");
        case Token::LParen:
            return QStringLiteral("(");
        case Token::RParen:
            return QStringLiteral(")");
        case Token::Comma:
            return QStringLiteral(",");
        case Token::String:
            return QLatin1Char('\'') + t.value.toString() + QLatin1Char('\'');
        case Token::Bracket:
            return QLatin1Char('[') + t.text + QLatin1Char(']');
        default:
            return t.text;
        }
    }

    bool isKeyword(const char* kw) const {
        return tok.kind == Token::Ident && tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    ExprPtr binary(const QString& op, ExprPtr a, ExprPtr b) {
        auto e = make(Expr::Binary);
        e->name = op;
        e->args = {std::move(a), std::move(b)};
        return e;
    }

    ExprPtr parseOr() {
        ExprPtr e = parseAnd();
        // The loop groups from the left: a OR b OR c becomes (a OR b) OR c.
        while (isKeyword("OR")) {
            advance();
            e = binary(QStringLiteral("OR"), e, parseAnd());
        }
        return e;
    }

    ExprPtr parseAnd() {
        ExprPtr e = parseNot();
        while (isKeyword("AND")) {
            advance();
            e = binary(QStringLiteral("AND"), e, parseNot());
        }
        return e;
    }

    ExprPtr parseNot() {
        // NOT is looser than a comparison, so NOT a = b means NOT (a = b). The recursion allows
        // NOT NOT a.
        if (isKeyword("NOT")) {
            advance();
            auto e = make(Expr::Unary);
            e->name = QStringLiteral("NOT");
            e->args = {parseNot()};
            return e;
        }
        return parseCompare();
    }

    ExprPtr parseCompare() {
        ExprPtr e = parseAdd();
        static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="),
                                        QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                                        QStringLiteral(">=")};
        // An if rather than a loop: comparisons do not chain, and 1 < 2 < 3 fails at the second
        // "<" as surplus content.
        if (tok.kind == Token::Op && ops.contains(tok.text)) {
            // Both spellings of "not equal" become one, so evaluate() has to know just <>.
            QString op = tok.text == QLatin1String("!=") ? QStringLiteral("<>") : tok.text;
            advance();
            e = binary(op, e, parseAdd());
        }
        return e;
    }

    ExprPtr parseAdd() {
        ExprPtr e = parseMul();
        // Groups from the left, so 10 - 3 - 2 is 5. Joining with & has the same rank as + and -.
        while (tok.kind == Token::Op && (tok.text == u'+' || tok.text == u'-' || tok.text == u'&')) {
            const QString op = tok.text;
            advance();
            e = binary(op, e, parseMul());
        }
        return e;
    }

    ExprPtr parseMul() {
        ExprPtr e = parseUnary();
        while (tok.kind == Token::Op && (tok.text == u'*' || tok.text == u'/')) {
            const QString op = tok.text;
            advance();
            e = binary(op, e, parseUnary());
        }
        return e;
    }

    ExprPtr parseUnary() {
        // Binds tighter than * and /, so -2 * 3 is (-2) * 3, and 2 * -3 needs no parentheses. A
        // plus sign leaves no node behind.
        if (tok.kind == Token::Op && (tok.text == u'-' || tok.text == u'+')) {
            const QString op = tok.text;
            advance();
            ExprPtr operand = parseUnary();
            if (op == u'+')
                return operand;
            auto e = make(Expr::Unary);
            e->name = QStringLiteral("-");
            e->args = {operand};
            return e;
        }
        return parsePrimary();
    }

    ExprPtr parsePrimary() {
        switch (tok.kind) {
        case Token::Number:
        case Token::String: {
            auto e = make(Expr::Literal);
            e->value = tok.value;
            advance();
            return e;
        }
        case Token::Bracket: {
            auto e = make(Expr::Name);
            e->name = tok.text;
            if (e->name.isEmpty())
                throw ExprError{QStringLiteral("“[]”中缺少名称")};
            advance();
            return e;
        }
        case Token::LParen: {
            advance();
            ExprPtr e = parseOr();
            if (tok.kind != Token::RParen)
                throw ExprError{QStringLiteral("缺少“)”")};
            advance();
            return e;
        }
        case Token::Ident: {
            const QString name = tok.text;
            advance();
            // The token after the name tells a function call from a field or variable.
            if (tok.kind == Token::LParen)
                return parseCall(name);
            const QString up = name.toUpper();
            // TRUE, FALSE and NULL are literals in any case when written bare. In brackets they
            // arrive as Bracket tokens and remain names.
            if (up == QLatin1String("TRUE") || up == QLatin1String("FALSE")) {
                auto e = make(Expr::Literal);
                e->value = up == QLatin1String("TRUE");
                return e;
            }
            // A literal whose value is never set is NULL.
            if (up == QLatin1String("NULL"))
                return make(Expr::Literal);
            auto e = make(Expr::Name);
            e->name = name;
            return e;
        }
        default:
            throw ExprError{QStringLiteral("表达式在“%1”处不完整").arg(describe(tok))};
        }
    }

    // Entered with tok on the opening parenthesis. Argument counts are checked here once, so
    // callFunction() can index the arguments without testing.
    ExprPtr parseCall(const QString& name) {
        advance();  // (
        std::vector<ExprPtr> args;
        if (tok.kind != Token::RParen) {
            for (;;) {
                args.push_back(parseOr());
                if (tok.kind == Token::Comma) {
                    advance();
                    continue;
                }
                break;
            }
        }
        if (tok.kind != Token::RParen)
            throw ExprError{QStringLiteral("函数 %1 缺少“)”").arg(name)};
        advance();
        const QString up = name.toUpper();
        if (aggregates().contains(up)) {
            auto e = make(Expr::Aggregate);
            e->name = up;
            e->agg = aggregates().value(up);
            // An optional last argument names the dataset to run over.
            const bool lastIsScope = !args.empty() && args.back()->kind == Expr::Literal &&
                                     args.back()->value.metaType().id() == QMetaType::QString &&
                                     (args.size() == 2 || e->agg == AggFunc::Count);
            // SUM([a], 'x') runs over dataset x. With one argument the text is the value to
            // aggregate, except for COUNT, where COUNT('x') counts the rows of x. The scope has to
            // be a literal, as it is settled during parsing.
            if (lastIsScope) {
                e->scope = args.back()->value.toString();
                args.pop_back();
            }
            // COUNT may go without an expression; the other aggregates need exactly one once the
            // scope is removed.
            const int need = e->agg == AggFunc::Count ? 0 : 1;
            if (int(args.size()) < need || args.size() > 1)
                throw ExprError{QStringLiteral("函数 %1 的参数个数不对").arg(up)};
            e->args = std::move(args);
            return e;
        }
        if (!functions().contains(up))
            throw ExprError{QStringLiteral("未知的函数 %1").arg(name)};
        const FunctionInfo fi = functions().value(up);
        if (int(args.size()) < fi.minArgs || (fi.maxArgs >= 0 && int(args.size()) > fi.maxArgs))
            throw ExprError{QStringLiteral("函数 %1 的参数个数不对").arg(up)};
        auto e = make(Expr::Call);
        e->name = up;
        e->args = std::move(args);
        return e;
    }
};

QString textArg(const Expr& e, int i, EvalScope& s) {
    return toText(evaluate(*e.args[size_t(i)], s));
}

// NULL and values that are not numbers count as 0.
qint64 intArg(const Expr& e, int i, EvalScope& s) {
    auto d = value::toDecimal(evaluate(*e.args[size_t(i)], s));
    return d ? d->toInt64() : 0;
}

// Relies on parseCall() for an upper-case name and a valid number of arguments.
QVariant callFunction(const Expr& e, EvalScope& s) {
    const QString& f = e.name;
    // Arguments are evaluated on demand, so IIF computes the chosen branch and leaves the other
    // alone.
    auto arg = [&](int i) { return evaluate(*e.args[size_t(i)], s); };
    if (f == QLatin1String("IIF"))
        return value::truth(arg(0)) ? arg(1) : arg(2);
    if (f == QLatin1String("FORMAT"))
        return formatValue(arg(0), textArg(e, 1, s));
    if (f == QLatin1String("UPPER"))
        return textArg(e, 0, s).toUpper();
    if (f == QLatin1String("LOWER"))
        return textArg(e, 0, s).toLower();
    if (f == QLatin1String("TRIM"))
        return textArg(e, 0, s).trimmed();
    // A negative count would make left() return the whole text; raising it to 0 gives an empty
    // one. RIGHT and SUBSTR do the same.
    if (f == QLatin1String("LEFT"))
        return textArg(e, 0, s).left(std::max<qint64>(0, intArg(e, 1, s)));
    if (f == QLatin1String("RIGHT"))
        return textArg(e, 0, s).right(std::max<qint64>(0, intArg(e, 1, s)));
    if (f == QLatin1String("SUBSTR")) {
        const QString t = textArg(e, 0, s);
        // Positions count from 1 in expressions and from 0 in QString: SUBSTR('ABCDE', 2, 3) calls
        // mid(1, 3) and gives BCD. A start below 1 is taken as 1.
        const qint64 start = std::max<qint64>(1, intArg(e, 1, s)) - 1;
        return e.args.size() > 2 ? t.mid(start, std::max<qint64>(0, intArg(e, 2, s))) : t.mid(start);
    }
    // Counts UTF-16 units, so a character outside the basic plane counts as 2.
    if (f == QLatin1String("LEN"))
        return qint64(textArg(e, 0, s).size());
    if (f == QLatin1String("STR"))
        return textArg(e, 0, s);
    if (f == QLatin1String("ROUND")) {
        auto d = value::toDecimal(arg(0));
        if (!d)
            return QVariant();
        // Without a second argument the value is rounded to a whole number; the places are held
        // between 0 and 18.
        const int places = e.args.size() > 1 ? int(intArg(e, 1, s)) : 0;
        return QVariant::fromValue(d->rounded(std::clamp(places, 0, 18)));
    }
    if (f == QLatin1String("ABS")) {
        auto d = value::toDecimal(arg(0));
        if (!d)
            return QVariant();
        return QVariant::fromValue(d->units() < 0 ? -*d : *d);
    }
    if (f == QLatin1String("INT")) {
        auto d = value::toDecimal(arg(0));
        return d ? QVariant(d->toInt64()) : QVariant();
    }
    if (f == QLatin1String("COALESCE")) {
        // Stops at the first value that is not NULL and does not evaluate the rest. An empty text
        // counts as a value.
        for (size_t i = 0; i < e.args.size(); ++i) {
            QVariant v = evaluate(*e.args[i], s);
            if (!value::isNull(v))
                return v;
        }
        return QVariant();
    }
    if (f == QLatin1String("ISEMPTY"))
        return textArg(e, 0, s).trimmed().isEmpty();
    if (f == QLatin1String("VAR"))
        return s.variable(textArg(e, 0, s));
    if (f == QLatin1String("CNMONEY"))
        return chineseMoney(arg(0));
    if (f == QLatin1String("YEAR") || f == QLatin1String("MONTH") || f == QLatin1String("DAY")) {
        const QVariant v = arg(0);
        // Also accepts text that Qt can read as a date; anything else gives an invalid date and so
        // NULL.
        QDate d = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (!d.isValid())
            return QVariant();
        return qint64(f == QLatin1String("YEAR") ? d.year() : f == QLatin1String("MONTH") ? d.month() : d.day());
    }
    // The remaining functions have no arguments and depend on the state of the report. They ask
    // the scope through a binding made here, the same way a bound name is read.
    Binding b;
    if (f == QLatin1String("DATE"))
        b.kind = Binding::Date;
    else if (f == QLatin1String("TIME"))
        b.kind = Binding::Time;
    else if (f == QLatin1String("NOW"))
        b.kind = Binding::Now;
    else if (f == QLatin1String("PAGE"))
        b.kind = Binding::Page;
    else if (f == QLatin1String("PAGES"))
        b.kind = Binding::Pages;
    else if (f == QLatin1String("LINE"))
        b.kind = Binding::Line;
    else
        return QVariant();
    return s.value(b);
}

}  // namespace

// Throws ExprError for faulty text. Blank text gets its own message instead of one about an
// unexpected end.
ExprPtr parseExpression(const QString& text) {
    if (text.trimmed().isEmpty())
        throw ExprError{QStringLiteral("表达式为空")};
    Parser p(text);
    return p.parseAll();
}

// The tree is const but its Name nodes are updated during evaluation, so one tree must not be
// evaluated by two threads at once.
QVariant evaluate(const Expr& e, EvalScope& s) {
    switch (e.kind) {
    case Expr::Literal:
        return e.value;
    case Expr::Name: {
        // Looking a name up is done once per generation, not once per row. The generation number
        // alone is compared, so a scope has to change it whenever names may resolve differently.
        if (e.generation != s.generation()) {
            e.binding = s.bind(e.name);
            e.generation = s.generation();
        }
        // parseText() attaches the expression reading of a bracketed name as its argument; it is
        // used when the scope does not know the whole name.
        if (e.binding.kind == Binding::Unknown && !e.args.empty())
            return evaluate(*e.args[0], s);
        return s.value(e.binding);
    }
    case Expr::Unary: {
        const QVariant v = evaluate(*e.args[0], s);
        if (e.name == QLatin1String("NOT"))
            return !value::truth(v);
        // Computing 0 - v makes the negative of NULL 0, since numeric() counts a single NULL as 0.
        return value::sub(QVariant(0), v);
    }
    case Expr::Binary: {
        const QString& op = e.name;
        // AND and OR skip the right side when the left one decides, and they yield a boolean
        // rather than one of the operands.
        if (op == QLatin1String("AND"))
            return value::truth(evaluate(*e.args[0], s)) && value::truth(evaluate(*e.args[1], s));
        if (op == QLatin1String("OR"))
            return value::truth(evaluate(*e.args[0], s)) || value::truth(evaluate(*e.args[1], s));
        const QVariant a = evaluate(*e.args[0], s);
        const QVariant b = evaluate(*e.args[1], s);
        // The first character is enough for the arithmetic operators. Comparisons fall through to
        // compare() below, and the last return there is left for >=.
        switch (op[0].unicode()) {
        case u'+':
            return value::add(a, b);
        case u'-':
            return value::sub(a, b);
        case u'*':
            return value::mul(a, b);
        case u'/':
            return value::div(a, b);
        case u'&':
            return QString(toText(a) + toText(b));
        default:
            break;
        }
        const int c = value::compare(a, b);
        if (op == QLatin1String("="))
            return c == 0;
        if (op == QLatin1String("<>"))
            return c != 0;
        if (op == QLatin1String("<"))
            return c < 0;
        if (op == QLatin1String("<="))
            return c <= 0;
        if (op == QLatin1String(">"))
            return c > 0;
        return c >= 0;
    }
    case Expr::Call:
        return callFunction(e, s);
    case Expr::Aggregate:
        return s.aggregate(e);
    }
    return QVariant();
}

// Visits the arguments before the node itself, including the fallback attached to a Name. The
// callback may change the nodes; a null expression is skipped.
void visit(const ExprPtr& e, const std::function<void(Expr&)>& f) {
    if (!e)
        return;
    for (const ExprPtr& a : e->args)
        visit(a, f);
    f(*e);
}

// Tells whether an expression depends on the page number or the page count, written as a function
// or as a name.
bool usesPages(const ExprPtr& e) {
    bool uses = false;
    visit(e, [&](Expr& x) {
        if (x.kind == Expr::Call && (x.name == QLatin1String("PAGE") || x.name == QLatin1String("PAGES")))
            uses = true;
        if (x.kind == Expr::Name) {
            // Call names were upper-cased by the parser, but names keep their spelling and need it
            // here.
            const QString up = x.name.toUpper();
            if (up == QLatin1String("PAGE") || up == QLatin1String("PAGES") || up == QLatin1String("PAGE#") ||
                up == QLatin1String("TOTALPAGES"))
                uses = true;
        }
    });
    return uses;
}

// Splits a text such as "共[PAGES]页" into a literal, an expression and another literal, in printing
// order. Throws ExprError for an unclosed or empty bracket.
TextTemplate parseText(const QString& text) {
    TextTemplate t;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            t.parts.push_back(TextPart{literal, nullptr});
            literal.clear();
        }
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash escapes just brackets and itself; before other characters it is printed as
        // it stands.
        if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'[' || text[i + 1] == u']' || text[i + 1] == u'\\')) {
            literal += text[++i];
            continue;
        }
        if (c != u'[') {
            literal += c;
            continue;
        }
        // Finds the matching bracket by depth, so an expression may hold bracketed names:
        // [[a]+[b]] is one part.
        int depth = 0;
        int j = i;
        for (; j < text.size(); ++j) {
            if (text[j] == u'[')
                ++depth;
            else if (text[j] == u']' && --depth == 0)
                break;
        }
        if (j >= text.size())
            throw ExprError{QStringLiteral("文字“%1”中的“[”缺少对应的“]”").arg(text)};
        const QString raw = text.mid(i + 1, j - i - 1).trimmed();
        if (raw.isEmpty())
            throw ExprError{QStringLiteral("文字“%1”中有空的“[]”").arg(text)};
        // The literal text before the bracket has to be stored first to keep the parts in order.
        flush();
        // A whole name first; otherwise the expression.
        auto name = make(Expr::Name);
        name->name = raw;
        ExprPtr expr;
        try {
            expr = parseExpression(raw);
        } catch (const ExprError& err) {
            // Text that does not parse is taken as a plain name, which allows field names with
            // blanks. With a "(" in it, it was meant as a function call, and the error is passed
            // on.
            if (raw.contains(u'('))
                throw ExprError{QStringLiteral("表达式“%1”有误:%2").arg(raw, err.message)};
        }
        if (expr && expr->kind == Expr::Name && expr->name == raw)
            t.parts.push_back(TextPart{QString(), expr});
        else if (expr && (expr->kind != Expr::Name)) {
            // "[a-b]" may still be a field named "a-b": the name wins when it exists.
            const bool plainName = !raw.contains(u'(') && !raw.contains(u'\'') && !raw.contains(u'"');
            // The node is named "a-b" and carries a - b as its argument, so the choice is left to
            // evaluate(). Text with a parenthesis or a quote is not treated as a name and is
            // stored as the expression alone.
            if (plainName) {
                name->args.push_back(expr);
                t.parts.push_back(TextPart{QString(), name});
            } else {
                t.parts.push_back(TextPart{QString(), expr});
            }
        } else {
            if (expr)  // a bracketed name inside: [[X]]
                name->args.push_back(expr);
            t.parts.push_back(TextPart{QString(), name});
        }
        // Continues behind the closing bracket, as the loop adds 1.
        i = j;
    }
    flush();
    // Set if at least one part depends on page numbers, including through a fallback expression.
    for (const TextPart& p : t.parts)
        if (p.expr && usesPages(p.expr))
            t.pages = true;
    return t;
}

}  // namespace report
