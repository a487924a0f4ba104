/*
 * Parses a filter text into a tree of nodes, binds its field names to record store columns, and
 * tests records against it. Parse runs the Lexer through a recursive-descent Parser and raises
 * TFilterError with a 1-based position for bad text. Resolve asks the caller's lookup for each
 * field's column and type, and converts constants compared with a field to that field's form.
 * Evaluate walks the tree for one record slot. Field nodes get their column only in Resolve, so
 * Resolve has to run before Evaluate.
 */
#include "data/FilterExpression.h"

#include "data/FieldText.h"

#include <QDateTime>
#include <cmath>

namespace {

// Comparison operators; the symbols "<>" and "!=" both become Ne.
enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// A value met while evaluating: null, a number (dates as milliseconds,
// Booleans as 0 or 1) or text.
struct Value {
    // Text is a view, not a copy: for a constant it points into the node's own text, so such a
    // Value must not outlive its node.
    enum Type { Null, Number, Text } type = Null;
    double number = 0;
    QStringView text;
};

struct Token {
    enum Kind { End, Name, QuotedName, String, Number, Symbol } kind = End;
    QString text;
    // Offset of the token's first character in the filter text, used only in error messages.
    int position = 0; // 1-based
};

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Turns a date constant into the millisecond scale eval uses. The run-time parser is tried first,
// then fixed forms in order. A date without a time becomes its Julian day times 86400000, the same
// scale eval gives Date columns. A bare time becomes milliseconds since midnight, so "01:00:00"
// gives 3600000.
bool parseDateText(const QString &text, double &ms)
{
    // The user's date format first, then fixed forms.
    QDateTime local;
    if (FieldText::TextToDateTime(text, local)) {
        ms = double(TRecordStore::DateTimeToMs(local));
        return true;
    }
    // The first form that parses wins, so this order decides how a text that fits several forms is
    // read.
    static const char *const dateTimeFormats[] = {
        "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "d.M.yyyy H:mm:ss", "d.M.yyyy H:mm",
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm",
    };
    static const char *const dateFormats[] = {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd/MM/yyyy", "dd.MM.yy"};
    const QString trimmed = text.trimmed();
    for (const char *format : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(trimmed, QLatin1String(format));
        if (dt.isValid()) {
            ms = double(TRecordStore::DateTimeToMs(dt));
            return true;
        }
    }
    for (const char *format : dateFormats) {
        QDate date = QDate::fromString(trimmed, QLatin1String(format));
        if (date.isValid()) {
            // Qt reads two-digit years as 19xx, so years before 1950 move a century on: "01.02.45"
            // gives 2045, while "01.02.67" stays 1967.
            if (QLatin1String(format) == QLatin1String("dd.MM.yy") && date.year() < 1950)
                date = date.addYears(100);
            ms = double(date.toJulianDay()) * 86400000.0;
            return true;
        }
    }
    const QTime time = QTime::fromString(trimmed, QStringLiteral("HH:mm:ss"));
    if (time.isValid()) {
        ms = time.msecsSinceStartOfDay();
        return true;
    }
    return false;
}

} // namespace

// One node type serves every kind, and which members count depends on kind. Or and And hold two or
// more children, Not and IsNull one, Compare two (left, right), and Field and Constant none.
struct TFilterExpression::Node {
    enum Kind { Or, And, Not, Compare, IsNull, Field, Constant } kind = Constant;
    std::vector<std::unique_ptr<Node>> children;
    Op op = Op::Eq;
    bool negate = false;          // IsNull: IS NOT NULL
    QString name;                 // Field
    int position = 0;
    int column = -1;              // Field, once resolved
    TFieldType fieldType = ftUnknown;
    TRecordStore::Kind storeKind = TRecordStore::Kind::Variant;
    Value::Type constType = Value::Null; // Constant
    double number = 0;
    QString text;
    bool isBooleanConstant = false;
    bool partial = false;         // Constant text ending in '*'

    // Gives the value of a Field or Constant node; evalNode calls it on no other kind. A null
    // column gives a Null value. Date columns are read as an integer day count scaled to
    // milliseconds; every other non-text kind is read as a double.
    Value eval(const TRecordStore &store, std::uint32_t slot) const
    {
        Value v;
        if (kind == Constant) {
            v.type = constType;
            v.number = number;
            v.text = text;
            return v;
        }
        // Field
        if (store.IsNull(slot, column))
            return v;
        switch (storeKind) {
        case TRecordStore::Kind::Text:
        case TRecordStore::Kind::Bytes:
            v.type = Value::Text;
            v.text = store.GetText(slot, column);
            return v;
        case TRecordStore::Kind::Variant:
            v.type = Value::Number;
            v.number = store.GetDouble(slot, column);
            return v;
        case TRecordStore::Kind::Date:
            v.type = Value::Number;
            v.number = double(store.GetInt(slot, column)) * 86400000.0;
            return v;
        default:
            v.type = Value::Number;
            v.number = store.GetDouble(slot, column);
            return v;
        }
    }
};

namespace {

using Node = TFilterExpression::Node;

class Lexer {
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    // Skips white space and returns the next token with the 1-based position of its first
    // character. At the end of the text it returns an End token, and keeps doing so if asked
    // again.
    Token next()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        Token t;
        t.position = int(m_pos) + 1;
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('\''))
            return quotedText(t, QLatin1Char('\''), Token::String);
        if (c == QLatin1Char('"'))
            return quotedText(t, QLatin1Char('"'), Token::QuotedName);
        // A bracketed name runs to the first ']' with no escape, and its text is trimmed: "[ Order
        // Date ]" gives "Order Date".
        if (c == QLatin1Char('[')) {
            const qsizetype close = m_text.indexOf(QLatin1Char(']'), m_pos + 1);
            if (close < 0)
                throw TFilterError(QStringLiteral("Missing ']' for the name at position %1").arg(t.position));
            t.kind = Token::QuotedName;
            t.text = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
            m_pos = close + 1;
            return t;
        }
        // A leading dot counts as a number only before a digit, so ".5" is a number while a lone
        // "." falls through to the error below.
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit()))
            return numberToken(t);
        // Names start with a letter or '_' and may then hold digits, '$' and '#'. Keywords such as
        // AND are lexed as names too; the parser tells them apart.
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size()
                   && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')
                       || m_text[m_pos] == QLatin1Char('$') || m_text[m_pos] == QLatin1Char('#')))
                ++m_pos;
            t.kind = Token::Name;
            t.text = m_text.mid(start, m_pos - start);
            return t;
        }
        // Two-character symbols are listed first, so "<=" is not read as "<" followed by "=".
        static const char *const symbols[] = {"<>", "<=", ">=", "!=", "=", "<", ">", "(", ")", "-", "+"};
        for (const char *symbol : symbols) {
            const QLatin1String s(symbol);
            if (QStringView(m_text).mid(m_pos).startsWith(s)) {
                t.kind = Token::Symbol;
                t.text = s;
                m_pos += s.size();
                return t;
            }
        }
        throw TFilterError(QStringLiteral("Unexpected character '%1' at position %2").arg(c).arg(t.position));
    }

private:
    // Reads up to the closing quote. A doubled quote stands for one quote character, so 'O''Neil'
    // gives O'Neil. Single quotes make text constants, double quotes make field names.
    Token quotedText(Token &t, QChar quote, Token::Kind kind)
    {
        QString value;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                throw TFilterError(QStringLiteral("Unterminated quoted text at position %1").arg(t.position));
            const QChar c = m_text[m_pos++];
            if (c != quote) {
                value += c;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == quote) {
                value += quote;
                ++m_pos;
                continue;
            }
            break;
        }
        t.kind = kind;
        t.text = value;
        return t;
    }

    // Takes digits and dots greedily, so "1.2.3" becomes one token that primary refuses when
    // converting it. An exponent is taken only when a digit follows the 'e' and its optional sign.
    // Otherwise the 'e' stays behind and the letter check refuses the number, as it refuses
    // "12abc".
    Token numberToken(Token &t)
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
            ++m_pos;
        if (m_pos < m_text.size() && (m_text[m_pos] == QLatin1Char('e') || m_text[m_pos] == QLatin1Char('E'))) {
            qsizetype p = m_pos + 1;
            if (p < m_text.size() && (m_text[p] == QLatin1Char('+') || m_text[p] == QLatin1Char('-')))
                ++p;
            if (p < m_text.size() && m_text[p].isDigit()) {
                m_pos = p;
                while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                    ++m_pos;
            }
        }
        if (m_pos < m_text.size() && (m_text[m_pos].isLetter() || m_text[m_pos] == QLatin1Char('_')))
            throw TFilterError(QStringLiteral("Bad number at position %1").arg(t.position));
        t.kind = Token::Number;
        t.text = m_text.mid(start, m_pos - start);
        return t;
    }

    QString m_text;
    qsizetype m_pos = 0;
};

class Parser {
public:
    // Reads the first token at once, so m_tok always holds the token not yet consumed.
    explicit Parser(const QString &text) : m_lexer(text) { advance(); }

    // The whole text must be used up and the root must be a condition: "A = 1" or a bare field
    // passes, while a bare 5 or 'x' is refused.
    std::unique_ptr<Node> parse()
    {
        auto root = orExpr();
        if (m_tok.kind != Token::End)
            unexpected();
        requireCondition(*root);
        return root;
    }

private:
    void advance() { m_tok = m_lexer.next(); }

    bool isKeyword(const char *word) const
    {
        return m_tok.kind == Token::Name && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char *symbol) const
    {
        return m_tok.kind == Token::Symbol && m_tok.text == QLatin1String(symbol);
    }

    [[noreturn]] void unexpected() const
    {
        if (m_tok.kind == Token::End)
            throw TFilterError(QStringLiteral("Unexpected end of the expression"));
        // Text constants are put back in quotes so the message shows them as written.
        const QString shown = m_tok.kind == Token::String ? quoted(m_tok.text) : m_tok.text;
        throw TFilterError(QStringLiteral("Unexpected %1 at position %2").arg(shown).arg(m_tok.position));
    }

    // A bare field or TRUE/FALSE counts as a condition; evalNode then tests its value for
    // non-zero.
    static bool isCondition(const Node &node)
    {
        return node.kind == Node::Or || node.kind == Node::And || node.kind == Node::Not
               || node.kind == Node::Compare || node.kind == Node::IsNull || node.kind == Node::Field
               || (node.kind == Node::Constant && node.isBooleanConstant);
    }
    static void requireCondition(const Node &node)
    {
        if (!isCondition(node))
            throw TFilterError(QStringLiteral("A condition is expected at position %1").arg(node.position));
    }

    // A chain "a OR b OR c ..." (or AND) is one node with an operand per
    // term, so that long chains neither parse nor evaluate recursively.
    template <typename Operand>
    std::unique_ptr<Node> chain(Node::Kind kind, const char *keyword, Operand operand)
    {
        // A single operand comes back unwrapped, so every Or or And node holds at least two
        // children, each checked to be a condition.
        auto first = operand();
        if (!isKeyword(keyword))
            return first;
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->position = first->position;
        requireCondition(*first);
        node->children.push_back(std::move(first));
        while (isKeyword(keyword)) {
            advance();
            auto next = operand();
            requireCondition(*next);
            node->children.push_back(std::move(next));
        }
        return node;
    }

    // OR binds more loosely than AND, and AND more loosely than NOT: "A OR B AND C" groups as A OR
    // (B AND C).
    std::unique_ptr<Node> orExpr()
    {
        return chain(Node::Or, "OR", [this] { return andExpr(); });
    }

    std::unique_ptr<Node> andExpr()
    {
        return chain(Node::And, "AND", [this] { return notExpr(); });
    }

    // Parentheses and NOT nest by recursion: past this depth the text is
    // refused rather than run the stack out.
    static constexpr int MaxDepth = 200;

    // Counts one level of nesting for the life of a NOT or a parenthesis; the destructor takes the
    // count back even when parsing below throws.
    class DepthGuard {
    public:
        DepthGuard(Parser &parser, int position) : m_parser(parser)
        {
            if (++m_parser.m_depth > MaxDepth)
                throw TFilterError(QStringLiteral("The expression nests deeper than %1 levels at position %2")
                                       .arg(MaxDepth)
                                       .arg(position));
        }
        ~DepthGuard() { --m_parser.m_depth; }
        DepthGuard(const DepthGuard &) = delete;
        DepthGuard &operator=(const DepthGuard &) = delete;

    private:
        Parser &m_parser;
    };

    // NOT takes another NOT or a comparison, so "NOT NOT A" nests two Not nodes and "NOT A = 1"
    // negates the whole comparison.
    std::unique_ptr<Node> notExpr()
    {
        if (!isKeyword("NOT"))
            return comparison();
        const int position = m_tok.position;
        const DepthGuard depth(*this, position);
        advance();
        auto operand = notExpr();
        requireCondition(*operand);
        auto node = std::make_unique<Node>();
        node->kind = Node::Not;
        node->position = position;
        node->children.push_back(std::move(operand));
        return node;
    }

    // Operands of comparisons and NULL tests are fields and constants; a
    // condition in parentheses ("(A = 1) IS NULL") holds no value.
    static void requireValue(const Node &node)
    {
        if (node.kind != Node::Field && node.kind != Node::Constant)
            throw TFilterError(QStringLiteral("A field or a value is expected at position %1").arg(node.position));
    }

    // Only one comparison is read per operand pair: in "A = 1 = 2" the second "=" is left over and
    // parse refuses it. With neither IS nor an operator, the primary comes back alone.
    std::unique_ptr<Node> comparison()
    {
        auto left = primary();
        if (isKeyword("IS")) {
            requireValue(*left);
            advance();
            bool negate = false;
            if (isKeyword("NOT")) {
                negate = true;
                advance();
            }
            if (!isKeyword("NULL"))
                unexpected();
            advance();
            return nullTest(std::move(left), negate);
        }
        Op op;
        if (isSymbol("="))
            op = Op::Eq;
        else if (isSymbol("<>") || isSymbol("!="))
            op = Op::Ne;
        else if (isSymbol("<"))
            op = Op::Lt;
        else if (isSymbol(">"))
            op = Op::Gt;
        else if (isSymbol("<="))
            op = Op::Le;
        else if (isSymbol(">="))
            op = Op::Ge;
        else
            return left;
        requireValue(*left);
        advance();
        auto right = primary();
        requireValue(*right);
        const bool leftNull = left->kind == Node::Constant && left->constType == Value::Null;
        const bool rightNull = right->kind == Node::Constant && right->constType == Value::Null;
        // Equality with NULL becomes a null test: "A = NULL" is A IS NULL, "NULL <> A" is A IS NOT
        // NULL, and "NULL = NULL" tests the constant and holds. Order comparisons with NULL stay
        // Compare nodes, and compareValues always gives false for them.
        if ((leftNull || rightNull) && (op == Op::Eq || op == Op::Ne))
            return nullTest(leftNull ? std::move(right) : std::move(left), op == Op::Ne);
        auto node = std::make_unique<Node>();
        node->kind = Node::Compare;
        node->op = op;
        node->position = left->position;
        node->children.push_back(std::move(left));
        node->children.push_back(std::move(right));
        return node;
    }

    std::unique_ptr<Node> nullTest(std::unique_ptr<Node> operand, bool negate)
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::IsNull;
        node->negate = negate;
        node->position = operand->position;
        node->children.push_back(std::move(operand));
        return node;
    }

    std::unique_ptr<Node> primary()
    {
        auto node = std::make_unique<Node>();
        node->position = m_tok.position;
        if (isSymbol("(")) {
            const DepthGuard depth(*this, m_tok.position);
            advance();
            auto inner = orExpr();
            if (!isSymbol(")"))
                m_tok.kind == Token::End ? throw TFilterError(QStringLiteral("Missing ')'")) : unexpected();
            advance();
            // The inner tree is returned as it is, so the parentheses leave no node behind.
            return inner;
        }
        // A sign applies only to a number that follows at once, so "-5" works but "-A" and "- -5"
        // are refused.
        if (isSymbol("-") || isSymbol("+")) {
            const bool minus = isSymbol("-");
            advance();
            if (m_tok.kind != Token::Number)
                unexpected();
            auto number = primary();
            if (minus)
                number->number = -number->number;
            return number;
        }
        switch (m_tok.kind) {
        case Token::Number: {
            bool ok = false;
            node->kind = Node::Constant;
            node->constType = Value::Number;
            node->number = m_tok.text.toDouble(&ok);
            if (!ok)
                throw TFilterError(QStringLiteral("Bad number at position %1").arg(m_tok.position));
            break;
        }
        case Token::String:
            node->kind = Node::Constant;
            node->constType = Value::Text;
            node->text = m_tok.text;
            break;
        case Token::QuotedName:
            if (m_tok.text.isEmpty())
                throw TFilterError(QStringLiteral("Empty field name at position %1").arg(m_tok.position));
            node->kind = Node::Field;
            node->name = m_tok.text;
            break;
        case Token::Name:
            // Keywords match without regard to case. A field named like one of these words has to
            // be written in brackets or double quotes, as "[Is]".
            if (isKeyword("NULL")) {
                node->kind = Node::Constant;
                node->constType = Value::Null;
            } else if (isKeyword("TRUE") || isKeyword("FALSE")) {
                node->kind = Node::Constant;
                node->constType = Value::Number;
                node->number = isKeyword("TRUE") ? 1 : 0;
                node->isBooleanConstant = true;
            } else if (isKeyword("AND") || isKeyword("OR") || isKeyword("NOT") || isKeyword("IS")) {
                unexpected();
            } else {
                node->kind = Node::Field;
                node->name = m_tok.text;
            }
            break;
        default:
            unexpected();
        }
        advance();
        return node;
    }

    Lexer m_lexer;
    Token m_tok;
    int m_depth = 0;
};

// Maps a three-way result (-1, 0, 1) to the truth of the operator.
bool compareResult(int c, Op op)
{
    switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Gt: return c > 0;
    case Op::Le: return c <= 0;
    case Op::Ge: return c >= 0;
    }
    return false;
}

bool textToNumber(QStringView text, double &number)
{
    return FieldText::TextToFloat(text.toString(), number);
}

// Any null operand makes every comparison false, so "A <> 'x'" does not hold where A is null. Two
// texts compare as text, with case as foCaseInsensitive says; a partial constant drops its
// trailing '*' and tests a prefix, so 'Sm*' equals "Smith". Otherwise any text is read as a
// number, and text that is no number makes the comparison false.
bool compareValues(const Value &a, const Value &b, Op op, bool partial, TFilterOptions options)
{
    if (a.type == Value::Null || b.type == Value::Null)
        return false;
    if (a.type == Value::Text && b.type == Value::Text) {
        const Qt::CaseSensitivity cs = options.testFlag(foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (partial && (op == Op::Eq || op == Op::Ne)) {
            const QStringView prefix = b.text.left(b.text.size() - 1);
            const bool match = a.text.startsWith(prefix, cs);
            return op == Op::Eq ? match : !match;
        }
        const int c = a.text.compare(b.text, cs);
        return compareResult(c < 0 ? -1 : (c > 0 ? 1 : 0), op);
    }
    double x = a.number;
    double y = b.number;
    if (a.type == Value::Text && !textToNumber(a.text, x))
        return false;
    if (b.type == Value::Text && !textToNumber(b.text, y))
        return false;
    return compareResult(x < y ? -1 : (y < x ? 1 : 0), op);
}

// Resolves children first, then binds a Field node through the lookup. The lookup returns the
// column (negative when there is none) and writes the field's type.
void resolveNode(Node &node, const std::function<int(const QString &, TFieldType &)> &lookup)
{
    for (auto &child : node.children)
        resolveNode(*child, lookup);
    if (node.kind == Node::Field) {
        TFieldType type = ftUnknown;
        node.column = lookup(node.name, type);
        if (node.column < 0)
            throw TFilterError(QStringLiteral("Field '%1' not found").arg(node.name));
        node.fieldType = type;
        node.storeKind = TRecordStore::KindOf(type);
        return;
    }
    if (node.kind != Node::Compare)
        return;
    // A constant compared with a field takes the field's type where it can.
    for (int side = 0; side < 2; ++side) {
        const Node &field = *node.children[side];
        Node &constant = *node.children[1 - side];
        if (field.kind != Node::Field || constant.kind != Node::Constant)
            continue;
        const TRecordStore::Kind k = field.storeKind;
        if (constant.constType == Value::Text) {
            // Date text becomes milliseconds like the column values, so the comparison runs on
            // numbers. Text that is no date fails here, once at resolve time, rather than on each
            // record.
            if (k == TRecordStore::Kind::Date || k == TRecordStore::Kind::DateTime || k == TRecordStore::Kind::Time) {
                double ms = 0;
                if (!parseDateText(constant.text, ms))
                    throw TFilterError(QStringLiteral("%1 is not a valid date for field '%2'")
                                           .arg(quoted(constant.text), field.name));
                constant.constType = Value::Number;
                constant.number = ms;
            } else if (k == TRecordStore::Kind::Text || k == TRecordStore::Kind::Bytes) {
                // A trailing '*' marks a prefix match only when the constant is on the right, as
                // in "Name = 'Sm*'"; "'Sm*' = Name" compares the text exactly.
                constant.partial = side == 0 && constant.text.endsWith(QLatin1Char('*'));
            } else if (k == TRecordStore::Kind::Bool) {
                // Only the words True and False convert. Any other text stays text and is read as
                // a number on each record.
                const QString word = constant.text.trimmed();
                if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
                    || word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
                    constant.constType = Value::Number;
                    constant.number = word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? 1 : 0;
                }
            }
        } else if (constant.constType == Value::Number
                   && (k == TRecordStore::Kind::Text || k == TRecordStore::Kind::Bytes)) {
            // A number compared with a text field is compared as text, with up to 15 significant
            // digits: 5 becomes "5" and 0.1 becomes "0.1".
            constant.constType = Value::Text;
            constant.text = QString::number(constant.number, 'g', 15);
        }
    }
}

bool evalNode(const Node &node, const TRecordStore &store, std::uint32_t slot, TFilterOptions options)
{
    switch (node.kind) {
    // Or and And stop at the first child that settles the result.
    case Node::Or:
        for (const auto &child : node.children)
            if (evalNode(*child, store, slot, options))
                return true;
        return false;
    case Node::And:
        for (const auto &child : node.children)
            if (!evalNode(*child, store, slot, options))
                return false;
        return true;
    case Node::Not:
        return !evalNode(*node.children[0], store, slot, options);
    case Node::IsNull: {
        const Value v = node.children[0]->eval(store, slot);
        return (v.type == Value::Null) != node.negate;
    }
    case Node::Compare: {
        const Node &right = *node.children[1];
        // Partial matching needs the marked constant on the right, and foNoPartialCompare switches
        // it off.
        const bool partial = right.kind == Node::Constant && right.partial
                             && !options.testFlag(foNoPartialCompare);
        return compareValues(node.children[0]->eval(store, slot), right.eval(store, slot), node.op, partial, options);
    }
    case Node::Field:
    case Node::Constant: {
        // A value used as a condition holds when it is a non-zero number, or text that reads as a
        // non-zero number: '2' holds, while 'abc' and null do not.
        const Value v = node.eval(store, slot);
        if (v.type == Value::Number)
            return v.number != 0;
        double number = 0;
        return v.type == Value::Text && textToNumber(v.text, number) && number != 0;
    }
    }
    return false;
}

} // namespace

TFilterExpression::~TFilterExpression() = default;

// Raises TFilterError for bad text. The returned expression still has to be resolved before it can
// be evaluated.
std::shared_ptr<TFilterExpression> TFilterExpression::Parse(const QString &text)
{
    std::shared_ptr<TFilterExpression> expression(new TFilterExpression);
    Parser parser(text);
    expression->m_root = parser.parse();
    return expression;
}

// Raises TFilterError for a field name the lookup does not know. Constants are converted in place,
// so the tree is changed by this call.
void TFilterExpression::Resolve(const std::function<int(const QString &, TFieldType &)> &lookup)
{
    resolveNode(*m_root, lookup);
}

// Tests the record in the given slot of the store against the resolved tree.
bool TFilterExpression::Evaluate(const TRecordStore &store, std::uint32_t slot, TFilterOptions options) const
{
    return evalNode(*m_root, store, slot, options);
}
