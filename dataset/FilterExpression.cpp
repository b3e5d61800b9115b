/*
 * Compiles a filter text into a tree of TNode and evaluates that tree against records. TTokenizer
 * splits the text, and TParser builds the tree by recursive descent with precedence from loosest
 * to tightest: or, and, not, a single comparison or like or is, then + - ||, then * /, then unary
 * sign. Field names become indexes through the caller's resolver during parsing, so evaluation
 * only indexes an array of values. truth and value walk the tree with three-valued logic in which
 * null gives Unknown. Accepts takes a row only on True, and EvaluateAggregate runs sum, count,
 * min, max and avg over rows fetched through a callback.
 */
#include "FilterExpression.h"

#include "DataSetError.h"
#include "VariantCompare.h"

#include <QtNumeric>

#include <optional>
#include <vector>

namespace {

// Operator of Compare and Arithmetic nodes; every other kind keeps None.
enum class TOp {
    None,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Add,
    Subtract,
    Multiply,
    Divide,
    Concat,
};

enum class TAggregate { Sum, Count, Min, Max, Avg };

// Star has its own kind because it serves both as multiplication and as the argument of count(*).
enum class TTokenKind { End, Number, Text, Identifier, Operator, LeftParen, RightParen, Comma, Star };

struct TToken
{
    TTokenKind kind = TTokenKind::End;
    QString text;
    QVariant value;
    // Index of the token's first character, reported 1-based in errors; the End token's position
    // is the text length.
    qsizetype position = 0;
};

// Case folding for like: ASCII directly, the rest through Unicode folding.
inline char16_t fold(char16_t c)
{
    if (c < 128)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    return QChar::toCaseFolded(c);
}

QString folded(const QString &text)
{
    // Folding works one UTF-16 unit at a time, so the length never changes. Compile relies on this
    // when it cuts the folded pattern using lengths of the unfolded text.
    QString result = text;
    for (QChar &c : result)
        c = QChar(fold(c.unicode()));
    return result;
}

// How a like pattern is matched, case-insensitively; the common "%text%" search avoids
// the general matcher. Patterns are folded once, subjects character by character.
struct TLikePattern
{
    // Exact is "abc", Prefix is "abc%", Suffix is "%abc" and Contains is "%abc%"; any "_" or an
    // inner "%" leaves General.
    enum class TShape { Exact, Prefix, Suffix, Contains, General };
    TShape shape = TShape::General;
    QString literal; // folded, without the outer %
    QString pattern; // folded
    // The literal is already folded, so its first character equals its upper case only when it has
    // no case, such as a digit or a sign.
    bool caselessStart = false; // the literal starts with a character without case

    static TLikePattern Compile(const QString &text)
    {
        TLikePattern p;
        p.pattern = folded(text);
        if (text.contains(QLatin1Char('_')))
            return p;
        const bool leading = text.startsWith(QLatin1Char('%'));
        // size > 1 stops a lone "%" from counting as both leading and trailing. It gets an empty
        // inner and is then set to Contains, which matches every subject, as "%%" does.
        const bool trailing = text.size() > 1 && text.endsWith(QLatin1Char('%'));
        const QString inner = p.pattern.mid(leading ? 1 : 0, text.size() - (leading ? 1 : 0) - (trailing ? 1 : 0));
        if (inner.contains(QLatin1Char('%')))
            return p;
        p.literal = inner;
        p.caselessStart = !inner.isEmpty() && inner.at(0).toUpper() == inner.at(0);
        p.shape = leading ? (trailing ? TShape::Contains : TShape::Suffix) : (trailing ? TShape::Prefix : TShape::Exact);
        if (text == QLatin1String("%"))
            p.shape = TShape::Contains;
        return p;
    }

    // Whether `part` (folded) occurs in `s` at `at`.
    static bool matchesAt(QStringView s, qsizetype at, QStringView part)
    {
        // Callers ensure that at + part.size() does not pass the end of s. Subject characters are
        // folded one at a time, so the subject is never copied.
        for (qsizetype j = 0; j < part.size(); ++j) {
            if (fold(s[at + j].unicode()) != part[j].unicode())
                return false;
        }
        return true;
    }

    static bool contains(QStringView s, QStringView part, bool caseless)
    {
        // last is negative when the part is longer than the subject; the loop then does not run
        // and the result is false, except for an empty part.
        const qsizetype last = s.size() - part.size();
        if (part.isEmpty())
            return true;
        const char16_t first = part[0].unicode();
        for (qsizetype i = 0; i <= last; ++i) {
            if (caseless) {
                // A digit or sign: let the plain search skip ahead.
                i = s.indexOf(QChar(first), i);
                if (i < 0 || i > last)
                    return false;
            } else if (fold(s[i].unicode()) != first) {
                continue;
            }
            // When the rest does not match, the loop steps past this i and the search continues
            // from there.
            if (matchesAt(s, i + 1, part.mid(1)))
                return true;
        }
        return false;
    }

    // Wildcard match with a single backtrack point: on a mismatch it returns to just after the
    // last % and lets that % take one more subject character. Example "a%c" on "abbc": a matches
    // and % is noted. Each b fails against c and moves starS on, until c matches at the end.
    static bool generalMatch(QStringView s, QStringView p)
    {
        qsizetype si = 0;
        qsizetype pi = 0;
        qsizetype starP = -1;
        qsizetype starS = 0;
        while (si < s.size()) {
            if (pi < p.size() && p[pi] == QLatin1Char('%')) {
                starP = pi++;
                starS = si;
            } else if (pi < p.size() && (p[pi] == QLatin1Char('_') || fold(s[si].unicode()) == p[pi].unicode())) {
                ++si;
                ++pi;
            } else if (starP >= 0) {
                pi = starP + 1;
                si = ++starS;
            } else {
                return false;
            }
        }
        // Trailing % marks can match nothing once the subject is used up.
        while (pi < p.size() && p[pi] == QLatin1Char('%'))
            ++pi;
        return pi == p.size();
    }

    bool Matches(QStringView s) const
    {
        switch (shape) {
        case TShape::Exact:
            return s.size() == literal.size() && matchesAt(s, 0, literal);
        case TShape::Prefix:
            return s.size() >= literal.size() && matchesAt(s, 0, literal);
        case TShape::Suffix:
            return s.size() >= literal.size() && matchesAt(s, s.size() - literal.size(), literal);
        case TShape::Contains:
            return contains(s, literal, caselessStart);
        case TShape::General:
            break;
        }
        return generalMatch(s, pattern);
    }
};

QString textOf(const QVariant &v)
{
    // Doubles use up to 15 significant digits with a "." point, so 1.5 gives "1.5". This text is
    // used for like subjects and patterns and for concatenation.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

// Which members count depends on kind. Constant uses constant, which is null for the null keyword,
// and Field uses field. Compare and Arithmetic use op and both children. Not, Negate, IsNull and
// Aggregate use left only, and count(*) uses no child at all. Like uses both children plus
// negated, and for a constant pattern also the pattern compiled while parsing.
struct TFilterExpression::TNode
{
    enum class TKind { Constant, Field, Not, And, Or, Compare, Like, IsNull, Arithmetic, Negate, Aggregate };

    TKind kind = TKind::Constant;
    TOp op = TOp::None;
    bool negated = false; // not like, is not null
    QVariant constant;
    int field = -1;
    TAggregate aggregate = TAggregate::Sum;
    bool countAll = false;
    bool constantPattern = false;
    TLikePattern pattern;
    std::unique_ptr<TNode> left;
    std::unique_ptr<TNode> right;
};

namespace {

using TNode = TFilterExpression::TNode;
using TKind = TNode::TKind;

// Numbers are written with the digits 0 to 9 only: digits of other scripts would
// not convert and silently read as 0.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString errorText(const QString &text, const QString &detail)
{
    return QStringLiteral("Expressão inválida \"%1\": %2").arg(text, detail);
}

class TTokenizer
{
public:
    explicit TTokenizer(const QString &text)
        : m_text(text)
    {
    }

    std::vector<TToken> Run()
    {
        // The list always ends with an End token, so the parser can look one token past any other
        // token without a bounds check.
        std::vector<TToken> tokens;
        qsizetype i = 0;
        const qsizetype n = m_text.size();
        while (true) {
            while (i < n && m_text.at(i).isSpace())
                ++i;
            TToken token;
            token.position = i;
            if (i >= n) {
                tokens.push_back(token);
                return tokens;
            }
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\'')) {
                QString value;
                ++i;
                while (true) {
                    if (i >= n)
                        throw TDataSetError(errorText(m_text, QStringLiteral("texto sem aspas de fechamento")));
                    if (m_text.at(i) == QLatin1Char('\'')) {
                        // A doubled quote inside text is one quote: 'd''agua' reads d'agua.
                        if (i + 1 < n && m_text.at(i + 1) == QLatin1Char('\'')) {
                            value += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    value += m_text.at(i++);
                }
                token.kind = TTokenKind::Text;
                token.value = value;
            } else if (isAsciiDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isAsciiDigit(m_text.at(i + 1)))) {
                const qsizetype start = i;
                bool point = false;
                while (i < n && (isAsciiDigit(m_text.at(i)) || (!point && m_text.at(i) == QLatin1Char('.')))) {
                    if (m_text.at(i) == QLatin1Char('.'))
                        point = true;
                    ++i;
                }
                const QString digits = m_text.mid(start, i - start);
                bool ok = false;
                // Without a point, the digits become a 64-bit integer; when they overflow it, ok
                // stays false and the digits are read as a double.
                const qlonglong whole = point ? 0 : digits.toLongLong(&ok);
                token.kind = TTokenKind::Number;
                token.value = ok ? QVariant(whole) : QVariant(digits.toDouble());
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                const qsizetype start = i;
                while (i < n && (m_text.at(i).isLetterOrNumber() || m_text.at(i) == QLatin1Char('_')))
                    ++i;
                token.kind = TTokenKind::Identifier;
                token.text = m_text.mid(start, i - start);
            } else if (c == QLatin1Char('(')) {
                token.kind = TTokenKind::LeftParen;
                ++i;
            } else if (c == QLatin1Char(')')) {
                token.kind = TTokenKind::RightParen;
                ++i;
            } else if (c == QLatin1Char(',')) {
                token.kind = TTokenKind::Comma;
                ++i;
            } else if (c == QLatin1Char('*')) {
                token.kind = TTokenKind::Star;
                token.text = c;
                ++i;
            } else {
                // Two-character operators are tried first, so "<=" is not read as "<" followed by
                // "=".
                static const char *const operators[] = {"<>", "!=", "<=", ">=", "||", "=", "<", ">", "+", "-", "/"};
                bool found = false;
                for (const char *op : operators) {
                    const QLatin1String symbol(op);
                    if (QStringView(m_text).mid(i).startsWith(symbol)) {
                        token.kind = TTokenKind::Operator;
                        token.text = symbol;
                        i += symbol.size();
                        found = true;
                        break;
                    }
                }
                // Characters outside every rule, such as "%" or a lone "!", fail here.
                if (!found)
                    throw TDataSetError(errorText(m_text, QStringLiteral("caractere inesperado '%1'").arg(c)));
            }
            tokens.push_back(token);
        }
    }

private:
    // Holds a reference to the caller's text, so the tokenizer is used only while that text lives,
    // as in TParser's initializer.
    const QString &m_text;
};

class TParser
{
public:
    TParser(const QString &text, const TFilterExpression::TFieldResolver &resolve, TFilterExpression::TMode mode)
        : m_text(text)
        , m_tokens(TTokenizer(text).Run())
        , m_resolve(resolve)
        , m_mode(mode)
    {
    }

    std::unique_ptr<TNode> Run()
    {
        auto root = parseOr();
        // Everything must be consumed. In "a = b = c" parsing stops after "a = b" because
        // comparisons do not chain, and the second "=" is reported as left over.
        if (peek().kind != TTokenKind::End)
            fail(QStringLiteral("sobra texto na posição %1").arg(peek().position + 1));
        return root;
    }

private:
    [[noreturn]] void fail(const QString &detail) const { throw TDataSetError(errorText(m_text, detail)); }

    const TToken &peek() const { return m_tokens[m_pos]; }
    // Only parsePrimary takes a token without checking its kind first; on End it fails right away,
    // so m_pos never moves past End and goes on being read.
    TToken take() { return m_tokens[m_pos++]; }

    bool isKeyword(const TToken &t, const char *word) const
    {
        return t.kind == TTokenKind::Identifier && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool takeKeyword(const char *word)
    {
        if (!isKeyword(peek(), word))
            return false;
        ++m_pos;
        return true;
    }
    bool takeOperator(const char *symbol)
    {
        if (peek().kind != TTokenKind::Operator || peek().text != QLatin1String(symbol))
            return false;
        ++m_pos;
        return true;
    }
    void expect(TTokenKind kind, const QString &what)
    {
        if (peek().kind != kind)
            fail(QStringLiteral("esperado %1 na posição %2").arg(what).arg(peek().position + 1));
        ++m_pos;
    }

    // Parses a nested part. Nesting deeper than any screen builds is refused before
    // the recursion exhausts the stack.
    std::unique_ptr<TNode> nested(std::unique_ptr<TNode> (TParser::*parse)())
    {
        // Only the paths whose recursion grows with the text pass through here: not, unary signs
        // and parentheses. and, or and the binary operators loop instead of recursing.
        if (++m_nesting > MaxNesting)
            fail(QStringLiteral("mais de %1 níveis de aninhamento").arg(MaxNesting));
        auto node = (this->*parse)();
        --m_nesting;
        return node;
    }

    static std::unique_ptr<TNode> binary(TKind kind, TOp op, std::unique_ptr<TNode> l, std::unique_ptr<TNode> r)
    {
        auto node = std::make_unique<TNode>();
        node->kind = kind;
        node->op = op;
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }

    std::unique_ptr<TNode> parseOr()
    {
        auto node = parseAnd();
        while (takeKeyword("or"))
            node = binary(TKind::Or, TOp::None, std::move(node), parseAnd());
        return node;
    }

    std::unique_ptr<TNode> parseAnd()
    {
        auto node = parseNot();
        while (takeKeyword("and"))
            node = binary(TKind::And, TOp::None, std::move(node), parseNot());
        return node;
    }

    std::unique_ptr<TNode> parseNot()
    {
        if (takeKeyword("not"))
            return binary(TKind::Not, TOp::None, nested(&TParser::parseNot), nullptr);
        return parsePredicate();
    }

    std::unique_ptr<TNode> parsePredicate()
    {
        auto left = parseAdditive();
        static const std::pair<const char *, TOp> comparisons[] = {
            {"=", TOp::Equal}, {"<>", TOp::NotEqual}, {"!=", TOp::NotEqual}, {"<", TOp::Less},
            {"<=", TOp::LessEqual}, {">", TOp::Greater}, {">=", TOp::GreaterEqual},
        };
        for (const auto &[symbol, op] : comparisons) {
            if (takeOperator(symbol))
                return binary(TKind::Compare, op, std::move(left), parseAdditive());
        }
        // "not" is an identifier here and so cannot be the last token, which makes the next token
        // readable. "a not like 'x%'" becomes a negated like. A "not" followed by anything else
        // stays unread and is reported as left over.
        const bool negated = isKeyword(peek(), "not") && isKeyword(m_tokens[m_pos + 1], "like");
        if (negated)
            ++m_pos;
        if (takeKeyword("like")) {
            auto node = binary(TKind::Like, TOp::None, std::move(left), parseAdditive());
            node->negated = negated;
            // A non-null constant pattern is compiled once here, while a field or computed pattern
            // is compiled for each row in truth. A number constant matches by its text, so like 12
            // compares with "12".
            if (node->right->kind == TKind::Constant && !node->right->constant.isNull()) {
                node->constantPattern = true;
                node->pattern = TLikePattern::Compile(textOf(node->right->constant));
            }
            return node;
        }
        if (takeKeyword("is")) {
            auto node = binary(TKind::IsNull, TOp::None, std::move(left), nullptr);
            node->negated = takeKeyword("not");
            if (!takeKeyword("null"))
                fail(QStringLiteral("esperado null após is"));
            return node;
        }
        return left;
    }

    std::unique_ptr<TNode> parseAdditive()
    {
        auto node = parseMultiplicative();
        while (true) {
            TOp op = TOp::None;
            if (takeOperator("+"))
                op = TOp::Add;
            else if (takeOperator("-"))
                op = TOp::Subtract;
            else if (takeOperator("||"))
                op = TOp::Concat;
            else
                return node;
            node = binary(TKind::Arithmetic, op, std::move(node), parseMultiplicative());
        }
    }

    std::unique_ptr<TNode> parseMultiplicative()
    {
        auto node = parseUnary();
        while (true) {
            TOp op = TOp::None;
            if (peek().kind == TTokenKind::Star) {
                ++m_pos;
                op = TOp::Multiply;
            } else if (takeOperator("/")) {
                op = TOp::Divide;
            } else {
                return node;
            }
            node = binary(TKind::Arithmetic, op, std::move(node), parseUnary());
        }
    }

    std::unique_ptr<TNode> parseUnary()
    {
        // Unary minus builds a Negate node; unary plus just returns its operand.
        if (takeOperator("-"))
            return binary(TKind::Negate, TOp::None, nested(&TParser::parseUnary), nullptr);
        if (takeOperator("+"))
            return nested(&TParser::parseUnary);
        return parsePrimary();
    }

    std::unique_ptr<TNode> parsePrimary()
    {
        const TToken token = take();
        auto node = std::make_unique<TNode>();
        switch (token.kind) {
        case TTokenKind::Number:
        case TTokenKind::Text:
            node->kind = TKind::Constant;
            node->constant = token.value;
            return node;
        case TTokenKind::LeftParen:
            node = nested(&TParser::parseOr);
            expect(TTokenKind::RightParen, QStringLiteral("')'"));
            return node;
        case TTokenKind::Identifier:
            break;
        default:
            fail(QStringLiteral("esperado um valor na posição %1").arg(token.position + 1));
        }
        // null is checked before any field lookup, so it always gives a null constant.
        if (token.text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
            node->kind = TKind::Constant;
            return node;
        }
        if (peek().kind == TTokenKind::LeftParen)
            return parseAggregate(token);
        // In Aggregate mode a bare field outside any function is refused. Constants stay allowed,
        // so "sum(a) / count(*)" and "1 + sum(a)" both parse.
        if (m_mode == TFilterExpression::TMode::Aggregate && m_aggregateDepth == 0)
            fail(QStringLiteral("o campo %1 precisa estar dentro de sum, count, min, max ou avg").arg(token.text));
        node->kind = TKind::Field;
        node->field = m_resolve(token.text);
        if (node->field < 0)
            fail(QStringLiteral("campo '%1' não encontrado").arg(token.text));
        return node;
    }

    std::unique_ptr<TNode> parseAggregate(const TToken &name)
    {
        static const std::pair<const char *, TAggregate> functions[] = {
            {"sum", TAggregate::Sum}, {"count", TAggregate::Count}, {"min", TAggregate::Min},
            {"max", TAggregate::Max}, {"avg", TAggregate::Avg},
        };
        auto node = std::make_unique<TNode>();
        node->kind = TKind::Aggregate;
        bool known = false;
        for (const auto &[word, function] : functions) {
            if (name.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
                node->aggregate = function;
                known = true;
            }
        }
        if (!known)
            fail(QStringLiteral("função '%1' desconhecida").arg(name.text));
        // Functions exist only in Aggregate mode and cannot nest: "sum(max(a))" fails at max
        // because m_aggregateDepth is already 1.
        if (m_mode != TFilterExpression::TMode::Aggregate || m_aggregateDepth > 0)
            fail(QStringLiteral("%1 não é permitido aqui").arg(name.text));
        expect(TTokenKind::LeftParen, QStringLiteral("'('"));
        // count(*) counts rows, nulls included. A * is accepted only right after "count(", so
        // "sum(*)" fails because a value is expected.
        if (node->aggregate == TAggregate::Count && peek().kind == TTokenKind::Star) {
            ++m_pos;
            node->countAll = true;
        } else {
            // Raising the depth lets fields into the argument and keeps further functions out of
            // it.
            ++m_aggregateDepth;
            node->left = parseOr();
            --m_aggregateDepth;
        }
        expect(TTokenKind::RightParen, QStringLiteral("')'"));
        return node;
    }

    const QString &m_text;
    std::vector<TToken> m_tokens;
    const TFilterExpression::TFieldResolver &m_resolve;
    TFilterExpression::TMode m_mode;
    size_t m_pos = 0;
    // Number of enclosing aggregate calls: 0 outside any function and 1 inside one, since nesting
    // is refused.
    int m_aggregateDepth = 0;
    static constexpr int MaxNesting = 200;
    int m_nesting = 0;
};

// Unknown stands for a null or non-boolean result; Accepts treats it like False.
enum class TTruth { False, True, Unknown };

TTruth truthOf(const QVariant &v)
{
    // Null and values that are neither bool nor number, such as text, are Unknown; numbers are
    // True when nonzero.
    if (v.isNull())
        return TTruth::Unknown;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? TTruth::True : TTruth::False;
    if (TVariantCompare::IsNumber(v))
        return v.toDouble() != 0.0 ? TTruth::True : TTruth::False;
    return TTruth::Unknown;
}

QVariant variantOf(TTruth truth)
{
    return truth == TTruth::Unknown ? QVariant() : QVariant(truth == TTruth::True);
}

bool isFloating(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Integers stay integers while the result fits 64 bits; beyond that the result is
// the floating-point one, as a numeric expression is expected to give.
QVariant integerOrFloating(bool (*overflows)(qint64, qint64, qint64 *), qint64 x, qint64 y, double floating)
{
    qint64 result = 0;
    // Example: 9223372036854775807 + 1 overflows, so the result is the double sum, about 9.22e18.
    if (overflows(x, y, &result))
        return QVariant(floating);
    return QVariant(qlonglong(result));
}

QVariant arithmetic(TOp op, const QVariant &a, const QVariant &b)
{
    // Null on either side gives null. || always concatenates as text, and so does + unless both
    // sides are numbers: 'a' + 1 gives "a1". Other operators on non-numbers give null.
    if (a.isNull() || b.isNull())
        return QVariant();
    const bool numbers = TVariantCompare::IsNumber(a) && TVariantCompare::IsNumber(b);
    if (op == TOp::Concat || (op == TOp::Add && !numbers))
        return QVariant(textOf(a) + textOf(b));
    if (!numbers)
        return QVariant();
    // Integer arithmetic applies only when neither side is Double or Float.
    const bool integers = !isFloating(a) && !isFloating(b);
    switch (op) {
    case TOp::Add:
        if (!integers)
            return QVariant(a.toDouble() + b.toDouble());
        return integerOrFloating(qAddOverflow<qint64>, a.toLongLong(), b.toLongLong(), a.toDouble() + b.toDouble());
    case TOp::Subtract:
        if (!integers)
            return QVariant(a.toDouble() - b.toDouble());
        return integerOrFloating(qSubOverflow<qint64>, a.toLongLong(), b.toLongLong(), a.toDouble() - b.toDouble());
    case TOp::Multiply:
        if (!integers)
            return QVariant(a.toDouble() * b.toDouble());
        return integerOrFloating(qMulOverflow<qint64>, a.toLongLong(), b.toLongLong(), a.toDouble() * b.toDouble());
    case TOp::Divide:
        // Division is always floating, so 7 / 2 gives 3.5; a divisor of zero gives null.
        if (b.toDouble() == 0.0)
            return QVariant();
        return QVariant(a.toDouble() / b.toDouble());
    default:
        return QVariant();
    }
}

// order is negative, zero or positive when the left side is less, equal or greater.
bool comparison(TOp op, int order)
{
    switch (op) {
    case TOp::Equal:
        return order == 0;
    case TOp::NotEqual:
        return order != 0;
    case TOp::Less:
        return order < 0;
    case TOp::LessEqual:
        return order <= 0;
    case TOp::Greater:
        return order > 0;
    case TOp::GreaterEqual:
        return order >= 0;
    default:
        return false;
    }
}

struct TAggregateRows
{
    // The rows an aggregate runs over: count rows, each fetched by index through recordAt, which
    // must stay alive while evaluation runs.
    qsizetype count;
    const TFilterExpression::TRecordAt *recordAt;
};

// Evaluation reads record values and constants in place; only computed values are
// built, in the caller's scratch variant.
using TScratch = std::optional<QVariant>;
// value and truth call each other. truth passes value-like kinds to value, and value passes
// logical kinds back to truth; each kind is handled by exactly one of them, so the hand-off never
// loops.
const QVariant &value(const TNode &node, const QVariant *values, const TAggregateRows *rows, TScratch &scratch);

TTruth truth(const TNode &node, const QVariant *values, const TAggregateRows *rows)
{
    // Separate slots for the two sides keep both returned references valid at once. A single
    // shared slot would be overwritten by the second call while Compare still holds the first.
    TScratch left;
    TScratch right;
    switch (node.kind) {
    case TKind::Not: {
        const TTruth t = truth(*node.left, values, rows);
        // not keeps Unknown as Unknown.
        return t == TTruth::Unknown ? t : (t == TTruth::True ? TTruth::False : TTruth::True);
    }
    case TKind::And: {
        const TTruth l = truth(*node.left, values, rows);
        // False on the left decides without evaluating the right; otherwise any Unknown makes the
        // result Unknown.
        if (l == TTruth::False)
            return l;
        const TTruth r = truth(*node.right, values, rows);
        if (r == TTruth::False)
            return r;
        return (l == TTruth::Unknown || r == TTruth::Unknown) ? TTruth::Unknown : TTruth::True;
    }
    case TKind::Or: {
        const TTruth l = truth(*node.left, values, rows);
        // True on the left decides without evaluating the right; otherwise any Unknown makes the
        // result Unknown.
        if (l == TTruth::True)
            return l;
        const TTruth r = truth(*node.right, values, rows);
        if (r == TTruth::True)
            return r;
        return (l == TTruth::Unknown || r == TTruth::Unknown) ? TTruth::Unknown : TTruth::False;
    }
    case TKind::Compare: {
        const auto order = TVariantCompare::Compare(value(*node.left, values, rows, left),
                                                    value(*node.right, values, rows, right), Qt::CaseInsensitive);
        // When Compare gives no order, the result is Unknown, so neither "=" nor "<>" accepts the
        // row. Text compares case-insensitively.
        if (!order)
            return TTruth::Unknown;
        return comparison(node.op, *order) ? TTruth::True : TTruth::False;
    }
    case TKind::Like: {
        const QVariant &subject = value(*node.left, values, rows, left);
        const int type = subject.typeId();
        if (type == QMetaType::UnknownType || subject.isNull())
            return TTruth::Unknown;
        QString converted;
        // A string subject is read in place through constData without a copy; any other type is
        // converted once with textOf.
        if (type != QMetaType::QString)
            converted = textOf(subject);
        const QString &subjectText =
            type == QMetaType::QString ? *static_cast<const QString *>(subject.constData()) : converted;
        bool matches = false;
        if (node.constantPattern) {
            matches = node.pattern.Matches(subjectText);
        } else {
            const QVariant &pattern = value(*node.right, values, rows, right);
            // A null pattern is Unknown, just like a null subject.
            if (pattern.isNull())
                return TTruth::Unknown;
            matches = TLikePattern::Compile(textOf(pattern)).Matches(subjectText);
        }
        // negated flips the match, but a null subject or pattern has already returned Unknown
        // above.
        return matches != node.negated ? TTruth::True : TTruth::False;
    }
    case TKind::IsNull:
        // is null never yields Unknown.
        return value(*node.left, values, rows, left).isNull() != node.negated ? TTruth::True : TTruth::False;
    default:
        // Constants, fields, arithmetic, negation and aggregates used as a whole condition go
        // through truthOf, so a filter of just a numeric field accepts the rows where it is
        // nonzero.
        return truthOf(value(node, values, rows, left));
    }
}

QVariant aggregate(const TNode &node, const TAggregateRows &rows)
{
    // count(*) returns the row count without evaluating anything.
    if (node.countAll)
        return QVariant(static_cast<qlonglong>(rows.count));
    qlonglong count = 0;
    QVariant best;
    double sum = 0;
    qlonglong integerSum = 0;
    bool allIntegers = true; // and their sum fits 64 bits
    for (qsizetype i = 0; i < rows.count; ++i) {
        TScratch scratch;
        // Each row is evaluated as a plain record with no rows, because the parser refuses
        // aggregates inside aggregates.
        const QVariant &v = value(*node.left, (*rows.recordAt)(i), nullptr, scratch);
        if (v.isNull())
            continue;
        // Nulls are skipped, so Count counts non-null values. Example: 1, 2 and null give Count 2,
        // Sum 3 as an integer and Avg 1.5.
        ++count;
        switch (node.aggregate) {
        case TAggregate::Sum:
        case TAggregate::Avg:
            // Sum stays an exact integer while every value is a non-floating number and the
            // running sum fits in 64 bits. After one floating value or an overflow, the double sum
            // kept alongside is used.
            if (TVariantCompare::IsNumber(v) && !isFloating(v))
                allIntegers = allIntegers && !qAddOverflow(integerSum, v.toLongLong(), &integerSum);
            else
                allIntegers = false;
            sum += v.toDouble();
            break;
        case TAggregate::Min:
            // The first non-null value becomes best, and later values replace it by SortCompare
            // order.
            if (best.isNull() || TVariantCompare::SortCompare(v, best) < 0)
                best = v;
            break;
        case TAggregate::Max:
            if (best.isNull() || TVariantCompare::SortCompare(v, best) > 0)
                best = v;
            break;
        case TAggregate::Count:
            break;
        }
    }
    switch (node.aggregate) {
    case TAggregate::Count:
        return QVariant(count);
    case TAggregate::Sum:
        // With no non-null values, Sum and Avg give null, Count gives 0, and Min and Max return
        // best, which is still null.
        if (count == 0)
            return QVariant();
        return allIntegers ? QVariant(integerSum) : QVariant(sum);
    case TAggregate::Avg:
        return count == 0 ? QVariant() : QVariant(sum / static_cast<double>(count));
    case TAggregate::Min:
    case TAggregate::Max:
        return best;
    }
    return QVariant();
}

const QVariant &value(const TNode &node, const QVariant *values, const TAggregateRows *rows, TScratch &scratch)
{
    switch (node.kind) {
    case TKind::Constant:
        return node.constant;
    case TKind::Field:
        // values is null at the top of an Aggregate mode expression, and the parser refuses bare
        // fields there. So a Field node is only reached inside aggregate(), which passes a record.
        return values[node.field];
    case TKind::Arithmetic: {
        TScratch left;
        TScratch right;
        return scratch.emplace(
            arithmetic(node.op, value(*node.left, values, rows, left), value(*node.right, values, rows, right)));
    }
    case TKind::Negate: {
        TScratch inner;
        const QVariant &v = value(*node.left, values, rows, inner);
        // Null and non-numbers negate to null. An integer is negated as 0 - v, so negating the
        // smallest 64-bit integer overflows into a double.
        if (!TVariantCompare::IsNumber(v))
            return scratch.emplace();
        if (isFloating(v))
            return scratch.emplace(-v.toDouble());
        return scratch.emplace(integerOrFloating(qSubOverflow<qint64>, 0, v.toLongLong(), -v.toDouble()));
    }
    case TKind::Aggregate:
        // A plain filter has no rows, so an aggregate there gives null; the parser refuses that
        // case.
        return scratch.emplace(rows ? aggregate(node, *rows) : QVariant());
    default:
        return scratch.emplace(variantOf(truth(node, values, rows)));
    }
}

} // namespace

TFilterExpression::TFilterExpression(const QString &text, const TFieldResolver &resolve, TMode mode)
    : m_text(text)
{
    // Blank text is refused before parsing; any parse error also throws, so no object is built.
    if (text.trimmed().isEmpty())
        throw TDataSetError(errorText(text, QStringLiteral("expressão vazia")));
    // The parser and tokenizer hold references to text only during this call, and the tree keeps
    // resolved field indexes, not names.
    m_root = TParser(text, resolve, mode).Run();
}

TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Accepts(const QVariant *values) const
{
    // Only True accepts; False and Unknown, for example a comparison with null, reject the row.
    return truth(*m_root, values, nullptr) == TTruth::True;
}

QVariant TFilterExpression::EvaluateAggregate(qsizetype count, const TRecordAt &recordAt) const
{
    // No record is passed here. In an Aggregate mode expression fields appear only inside
    // functions, which fetch their own records through recordAt during this call.
    const TAggregateRows rows{count, &recordAt};
    TScratch scratch;
    return value(*m_root, nullptr, &rows, scratch);
}
