/*
 * Parses report expressions into a flat list of nodes and evaluates them against an EvalScope,
 * which supplies fields, names, page numbers and aggregates. ExpressionParser descends through one
 * method per precedence level, from "or" down to single values, and appends operands before the
 * operator that uses them; the returned index links the two. Eval walks back down from such an
 * index, leaving to Arithmetic and Compare the choice between float, whole, money and text.
 * TextTemplate cuts a text into literals and bracketed expressions at parse time and joins their
 * results in Render.
 */
#include "platform/report/Expression.h"

#include <cctype>
#include <optional>

#include "platform/report/Format.h"
#include "platform/rtl/Text.h"

namespace tallyra::report {

enum class Op {
    Literal,
    Field,
    Name,
    Neg,
    Not,
    And,
    Or,
    Add,
    Sub,
    Mul,
    Div,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Call,
    Aggregate,
    Page,
    TotalPages,
    Line
};

// One step of a parsed expression. Children are indexes into nodes_, -1 meaning none, since
// pointers would dangle when the vector grows during parsing.
struct Expression::Node {
    Op op = Op::Literal;
    Value literal;
    std::string a, b;  // field: source and field; name; call: function name
    int left = -1, right = -1;
    std::vector<int> args;
};

// Defined here because Node is complete only in this file, and destroying or moving the node list
// needs the complete type.
Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

class ExpressionParser {
public:
    ExpressionParser(std::string_view text, Expression& out) : s_(text), e_(out) {}

    // Text left over after a whole expression is an error: "1 2" parses the 1, then fails at
    // position 3.
    void Run() {
        e_.source_ = std::string(s_);
        e_.root_ = ParseOr();
        Blanks();
        if (pos_ < s_.size()) Fail("unexpected text");
    }

private:
    // Positions in messages count bytes from 1.
    [[noreturn]] void Fail(const std::string& what) const {
        throw ExpressionError("Expression \"" + std::string(s_) + "\": " + what + " at position " +
                              std::to_string(pos_ + 1));
    }
    void Blanks() {
        while (pos_ < s_.size() && std::isspace((unsigned char)s_[pos_])) ++pos_;
    }
    // Skips blanks even when the token does not match, so a failed Peek or Take may still move
    // pos_. At the end of the text substr yields an empty view, which matches no token.
    bool Peek(std::string_view token) {
        Blanks();
        return s_.substr(pos_, token.size()) == token;
    }
    bool Take(std::string_view token) {
        if (!Peek(token)) return false;
        pos_ += token.size();
        return true;
    }
    // Bytes from 0x80 up count as letters, so names in UTF-8 stay whole; "#" belongs to names such
    // as Page#.
    static bool IdentChar(char c) {
        return std::isalnum((unsigned char)c) || c == '_' || c == '#' || (unsigned char)c >= 0x80;
    }
    // A keyword is a whole word compared without regard to case.
    bool TakeWord(std::string_view word) {
        Blanks();
        if (pos_ + word.size() > s_.size() || !SameText(s_.substr(pos_, word.size()), word)) return false;
        // Without this check a field called "order" would be read as "or" followed by "der".
        if (pos_ + word.size() < s_.size() && IdentChar(s_[pos_ + word.size()])) return false;
        pos_ += word.size();
        return true;
    }
    int Add(Expression::Node n) {
        e_.nodes_.push_back(std::move(n));
        return int(e_.nodes_.size()) - 1;
    }
    // The unary operators use this too, with -1 as the right operand.
    int Binary(Op op, int l, int r) {
        Expression::Node n;
        n.op = op;
        n.left = l;
        n.right = r;
        return Add(std::move(n));
    }

    // Lowest precedence. The loop groups to the left, so "a or b or c" becomes (a or b) or c;
    // ParseAnd, ParseAdd and ParseMul work the same way.
    int ParseOr() {
        int l = ParseAnd();
        while (TakeWord("or")) l = Binary(Op::Or, l, ParseAnd());
        return l;
    }
    int ParseAnd() {
        int l = ParseNot();
        while (TakeWord("and")) l = Binary(Op::And, l, ParseNot());
        return l;
    }
    // Binds looser than a comparison: "not a = b" negates the result of a = b.
    int ParseNot() {
        if (TakeWord("not")) return Binary(Op::Not, ParseNot(), -1);
        return ParseCompare();
    }
    int ParseCompare() {
        int l = ParseAdd();
        // Two-character tokens come first; otherwise "<=" would be taken as "<" and the "=" left
        // to fail as an operand.
        static const std::pair<std::string_view, Op> ops[] = {{"<>", Op::Ne}, {"<=", Op::Le}, {">=", Op::Ge},
                                                              {"=", Op::Eq},  {"<", Op::Lt},  {">", Op::Gt}};
        // One comparison per level, with no chaining: "1 < 2 < 3" stops after 1 < 2, and Run
        // reports the second "<" at position 7.
        for (const auto& [token, op] : ops)
            if (Take(token)) return Binary(op, l, ParseAdd());
        return l;
    }
    // Grouping to the left matters for subtraction: 10 - 4 - 3 is (10 - 4) - 3, giving 3 and not
    // 9.
    int ParseAdd() {
        int l = ParseMul();
        for (;;) {
            if (Take("+"))
                l = Binary(Op::Add, l, ParseMul());
            else if (Take("-"))
                l = Binary(Op::Sub, l, ParseMul());
            else
                return l;
        }
    }
    int ParseMul() {
        int l = ParseUnary();
        for (;;) {
            if (Take("*"))
                l = Binary(Op::Mul, l, ParseUnary());
            else if (Take("/"))
                l = Binary(Op::Div, l, ParseUnary());
            else
                return l;
        }
    }
    // A sign binds tighter than "*" and "/", and may repeat or follow them, as in 2 * -3. A plus
    // adds no node.
    int ParseUnary() {
        if (Take("-")) return Binary(Op::Neg, ParseUnary(), -1);
        if (Take("+")) return ParseUnary();
        return ParsePrimary();
    }
    int ParseNumber() {
        const size_t start = pos_;
        while (pos_ < s_.size() && std::isdigit((unsigned char)s_[pos_])) ++pos_;
        bool fraction = false;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            fraction = true;
            ++pos_;
            while (pos_ < s_.size() && std::isdigit((unsigned char)s_[pos_])) ++pos_;
        }
        const std::string text(s_.substr(start, pos_ - start));
        Expression::Node n;
        // Eighteen digits always fit an int64_t, whose maximum has nineteen, so stoll cannot
        // overflow here. A longer run of digits has no dot, fails the length test of the next
        // branch and becomes a Float.
        if (!fraction && text.size() <= 18) {
            n.literal = Value::Integer(std::stoll(text));
        } else if (auto c = Currency::Parse(text); c && text.size() - text.find('.') <= 5) {
            // The length test counts the dot plus at most four decimals: 12.3456 gives 7 - 2 = 5
            // and becomes money, while 1.23456 gives 7 - 1 = 6 and becomes a Float.
            n.literal = Value::Money(*c);  // decimal literals stay exact
        } else {
            n.literal = Value::Float(std::stod(text));
        }
        return Add(std::move(n));
    }
    int ParseString() {
        const char quote = s_[pos_++];
        std::string text;
        for (;;) {
            if (pos_ >= s_.size()) Fail("unterminated text");
            char c = s_[pos_++];
            if (c == quote) {
                // A doubled quote stands for one: 'it''s' reads as it's. The other kind of quote
                // needs no doubling.
                if (pos_ < s_.size() && s_[pos_] == quote) {
                    text += quote;
                    ++pos_;
                    continue;
                }
                break;
            }
            text += c;
        }
        Expression::Node n;
        n.literal = Value::Text(std::move(text));
        return Add(std::move(n));
    }
    std::string Identifier() {
        Blanks();
        const size_t start = pos_;
        while (pos_ < s_.size() && IdentChar(s_[pos_])) ++pos_;
        if (start == pos_) Fail("a name or a value is expected");
        return std::string(s_.substr(start, pos_ - start));
    }
    // Reads one operand: a number, a quoted text, a parenthesised expression, a name in angle
    // brackets, a call, a field or a plain name. Digits are tested before names because IdentChar
    // accepts digits as well.
    int ParsePrimary() {
        Blanks();
        if (pos_ >= s_.size()) Fail("the expression ends too soon");
        const char c = s_[pos_];
        if (std::isdigit((unsigned char)c)) return ParseNumber();
        if (c == '\'' || c == '"') return ParseString();
        if (Take("(")) {
            int inner = ParseOr();
            if (!Take(")")) Fail("\")\" is missing");
            return inner;
        }
        // A "<" here cannot be a comparison, since ParseCompare takes that only after a left
        // operand.
        if (Take("<")) {  // <Page#>, <db1."Qty"> as older layouts write names
            const size_t end = s_.find('>', pos_);
            if (end == std::string_view::npos) Fail("\">\" is missing");
            std::string inner(s_.substr(pos_, end - pos_));
            pos_ = end + 1;
            // Once the quotes are gone, db1."Qty" is db1.Qty, which NameNode splits at the dot.
            std::erase(inner, '"');
            return NameNode(inner);
        }
        std::string name = Identifier();
        if (Take("(")) return ParseCall(name);
        // Tested before NameNode, so line.Qty is field Qty of source "line" and not the line
        // number.
        if (Peek(".")) {
            ++pos_;
            std::string field;
            Blanks();
            // A quoted field name may hold characters that IdentChar refuses, such as blanks.
            if (pos_ < s_.size() && s_[pos_] == '"') {  // db1."Qty"
                const size_t end = s_.find('"', pos_ + 1);
                if (end == std::string_view::npos) Fail("unterminated field name");
                field = std::string(s_.substr(pos_ + 1, end - pos_ - 1));
                pos_ = end + 1;
            } else {
                field = Identifier();
            }
            Expression::Node n;
            n.op = Op::Field;
            n.a = std::move(name);
            n.b = std::move(field);
            return Add(std::move(n));
        }
        return NameNode(name);
    }
    // Sorts a bare name into a constant, a page or line counter, a field or a name for the scope
    // to resolve. The built-in words are matched first, so they hide a scope name that is spelled
    // the same.
    int NameNode(const std::string& name) {
        Expression::Node n;
        if (SameText(name, "true") || SameText(name, "false")) {
            n.literal = Value::Flag(SameText(name, "true"));
        } else if (SameText(name, "page") || SameText(name, "page#")) {
            n.op = Op::Page;
        } else if (SameText(name, "totalpages") || SameText(name, "totalpages#")) {
            n.op = Op::TotalPages;
            // Set while parsing, so it holds even when the name sits in an IIF branch that is not
            // evaluated.
            e_.usesTotalPages_ = true;
        } else if (SameText(name, "line") || SameText(name, "line#")) {
            n.op = Op::Line;
        } else if (const size_t dot = name.find('.'); dot != std::string::npos) {
            // Reached from the angle bracket form alone, because Identifier stops at a dot. The
            // first dot splits the name.
            n.op = Op::Field;
            n.a = name.substr(0, dot);
            n.b = name.substr(dot + 1);
        } else {
            n.op = Op::Name;
            n.a = name;
        }
        return Add(std::move(n));
    }
    std::optional<AggregateFn> AggregateOf(const std::string& name) {
        static const std::pair<const char*, AggregateFn> fns[] = {{"SUM", AggregateFn::Sum},
                                                                  {"COUNT", AggregateFn::Count},
                                                                  {"MIN", AggregateFn::Min},
                                                                  {"MAX", AggregateFn::Max},
                                                                  {"AVG", AggregateFn::Avg}};
        for (const auto& [n, fn] : fns)
            if (SameText(name, n)) return fn;
        return std::nullopt;
    }
    // Aggregates are parsed apart, because their second argument is a band name and not an
    // expression.
    int ParseCall(const std::string& name) {
        if (auto fn = AggregateOf(name)) return ParseAggregate(*fn);
        static const std::pair<const char*, size_t> known[] = {{"IIF", 3}, {"FORMAT", 2}, {"ABS", 1}, {"ROUND", 2}};
        // Zero doubles as "not found", so each entry in the table needs an arity of at least one.
        size_t arity = 0;
        for (const auto& [n, count] : known)
            if (SameText(name, n)) arity = count;
        if (!arity) Fail("unknown function " + name);
        Expression::Node n;
        n.op = Op::Call;
        // Upper-cased so that Call can compare names exactly.
        n.a = UpperAscii(name);
        if (!Peek(")")) {
            do n.args.push_back(ParseOr());
            while (Take(","));
        }
        if (!Take(")")) Fail("\")\" is missing");
        // ROUND alone may leave out its last argument. Call relies on this check when it indexes
        // args.
        if (n.args.size() != arity && !(n.a == "ROUND" && n.args.size() == 1))
            Fail(name + " takes " + std::to_string(arity) + " values");
        return Add(std::move(n));
    }
    // SUM(expression[, band]); COUNT(band) or COUNT().
    int ParseAggregate(AggregateFn fn) {
        // The node index is filled in once the node exists. An argument of -1 remains for COUNT,
        // which takes no expression, and an empty band means none was given.
        Expression::AggregateRef ref{0, fn, -1, {}};
        if (fn == AggregateFn::Count) {
            if (!Peek(")")) ref.band = Identifier();
        } else {
            ref.argument = ParseOr();
            if (Take(",")) ref.band = Identifier();
        }
        if (!Take(")")) Fail("\")\" is missing");
        Expression::Node n;
        n.op = Op::Aggregate;
        n.left = ref.argument;
        ref.node = Add(std::move(n));
        // Recorded after its argument, so a nested aggregate stands in aggregates_ before the one
        // that contains it.
        e_.aggregates_.push_back(ref);
        return ref.node;
    }

    std::string_view s_;
    size_t pos_ = 0;
    Expression& e_;
};

Expression Expression::Parse(std::string_view text) {
    Expression e;
    ExpressionParser(text, e).Run();
    return e;
}

// Lists fields and names in parse order, repeats included, also those inside aggregate arguments.
// A bare name has an empty source: "Qty * db1.Price" gives ("", Qty) and (db1, Price).
std::vector<Expression::Reference> Expression::References() const {
    std::vector<Reference> out;
    for (const Node& n : nodes_) {
        if (n.op == Op::Field) out.push_back({n.a, n.b});
        if (n.op == Op::Name) out.push_back({{}, n.a});
    }
    return out;
}

namespace {

bool HasFloat(const Value& a, const Value& b) {
    return a.kind() == Value::Kind::Float || b.kind() == Value::Kind::Float;
}
// Dates and flags count as whole, so a date plus 7 is added as integers and comes back as an
// Integer, not a Date.
bool WholeNumber(const Value& v) {
    return v.kind() == Value::Kind::Integer || v.kind() == Value::Kind::Date || v.kind() == Value::Kind::Flag;
}
bool Numeric(const Value& v) { return v.IsNumber() || v.kind() == Value::Kind::Date || v.IsEmpty(); }

// Picks the domain by the operands, in this order: "+" with a text joins texts, two empties stay
// empty, a Float makes the work float, two whole numbers stay whole except in division, and the
// rest is money. An empty operand is not whole, so a whole number plus an empty goes through
// money.
Value Arithmetic(Op op, const Value& a, const Value& b) {
    if (op == Op::Add && (a.kind() == Value::Kind::Text || b.kind() == Value::Kind::Text))
        return Value::Text(a.ToText() + b.ToText());
    if (a.IsEmpty() && b.IsEmpty()) return Value();
    if (HasFloat(a, b)) {
        const double x = a.AsFloat(), y = b.AsFloat();
        switch (op) {
            case Op::Add:
                return Value::Float(x + y);
            case Op::Sub:
                return Value::Float(x - y);
            case Op::Mul:
                return Value::Float(x * y);
            default:
                // Division by zero gives an empty value, here and in the money branch below.
                return y == 0 ? Value() : Value::Float(x / y);
        }
    }
    if (WholeNumber(a) && WholeNumber(b) && op != Op::Div) {
        int64_t r = 0;
        const int64_t x = a.AsInteger(), y = b.AsInteger();
        // The builtins return true on overflow; the operation is then repeated in double, trading
        // exact digits for range. The largest int64_t plus 1 thus becomes a Float.
        bool overflow = op == Op::Add   ? __builtin_add_overflow(x, y, &r)
                        : op == Op::Sub ? __builtin_sub_overflow(x, y, &r)
                                        : __builtin_mul_overflow(x, y, &r);
        if (!overflow) return Value::Integer(r);
        return Value::Float(op == Op::Add   ? double(x) + double(y)
                            : op == Op::Sub ? double(x) - double(y)
                                            : double(x) * double(y));
    }
    try {
        const Currency x = a.AsMoney(), y = b.AsMoney();
        switch (op) {
            case Op::Add:
                return Value::Money(x + y);
            case Op::Sub:
                return Value::Money(x - y);
            case Op::Mul:
                return Value::Money(x * y);
            default:
                return y == Currency() ? Value() : Value::Money(x / y);
        }
    } catch (const std::overflow_error&) {
        // Turning the left operand into a Float sends the second pass through the float branch, so
        // this recursion ends after one step.
        return Arithmetic(op, Value::Float(a.AsFloat()), b);
    }
}

// Returns -1, 0 or 1. An empty value against a number, or a date, is compared as a number; two
// empties are not, and go on to the text comparison.
int Compare(const Value& a, const Value& b) {
    if (Numeric(a) && Numeric(b) && !(a.IsEmpty() && b.IsEmpty())) {
        if (HasFloat(a, b)) {
            const double x = a.AsFloat(), y = b.AsFloat();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        try {
            const Currency x = a.AsMoney(), y = b.AsMoney();
            return x < y ? -1 : x > y ? 1 : 0;
        } catch (const std::overflow_error&) {
            // Neither side is a Float here, so values beyond the money range are compared as
            // integers.
            const int64_t x = a.AsInteger(), y = b.AsInteger();
            return x < y ? -1 : x > y ? 1 : 0;
        }
    }
    // Reached when the pair is not numeric on both sides. False sorts before true: 0 - 1 is -1.
    if (a.kind() == Value::Kind::Flag || b.kind() == Value::Kind::Flag) return int(a.AsFlag()) - int(b.AsFlag());
    // Compares bytes, so case counts: "B" sorts before "a".
    const int c = a.ToText().compare(b.ToText());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

// Any character other than "+", "-" and "*" divides.
Value ApplyOperator(char op, const Value& a, const Value& b) {
    return Arithmetic(op == '+' ? Op::Add : op == '-' ? Op::Sub : op == '*' ? Op::Mul : Op::Div, a, b);
}
int CompareValues(const Value& a, const Value& b) { return Compare(a, b); }

// Evaluates the node at that index, recursing into its children. Values come from the scope at
// each call and nothing is cached, so the same expression can serve row after row.
Value Expression::Eval(int index, const EvalScope& scope) const {
    const Node& n = nodes_[size_t(index)];
    switch (n.op) {
        case Op::Literal:
            return n.literal;
        case Op::Field:
            return scope.Field(n.a, n.b);
        case Op::Name:
            return scope.Name(n.a);
        case Op::Page:
            return Value::Integer(scope.Page());
        case Op::TotalPages:
            return Value::Integer(scope.TotalPages());
        case Op::Line:
            return Value::Integer(scope.Line());
        case Op::Aggregate:
            // The index is the one ParseAggregate stored as the reference's node, which tells the
            // scope which aggregate is asked for.
            return scope.Aggregate(*this, index);
        case Op::Call:
            return Call(n, scope);
        case Op::Neg: {
            const Value v = Eval(n.left, scope);
            // Negates by subtracting from a zero of the fitting kind: a whole zero keeps -5 an
            // Integer, while a money zero keeps decimals exact. A Float operand still gives a
            // Float.
            return Arithmetic(Op::Sub, WholeNumber(v) ? Value::Integer(0) : Value::Money(Currency()), v);
        }
        case Op::Not:
            return Value::Flag(!Eval(n.left, scope).AsFlag());
        case Op::And:
            // The right side is evaluated only if the left leaves the result open; the same holds
            // for "or".
            return Value::Flag(Eval(n.left, scope).AsFlag() && Eval(n.right, scope).AsFlag());
        case Op::Or:
            return Value::Flag(Eval(n.left, scope).AsFlag() || Eval(n.right, scope).AsFlag());
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
            return Arithmetic(n.op, Eval(n.left, scope), Eval(n.right, scope));
        default:
            break;
    }
    // Only the six comparisons get this far; one three-way result serves them all.
    const int c = Compare(Eval(n.left, scope), Eval(n.right, scope));
    switch (n.op) {
        case Op::Eq:
            return Value::Flag(c == 0);
        case Op::Ne:
            return Value::Flag(c != 0);
        case Op::Lt:
            return Value::Flag(c < 0);
        case Op::Le:
            return Value::Flag(c <= 0);
        case Op::Gt:
            return Value::Flag(c > 0);
        default:
            return Value::Flag(c >= 0);
    }
}

Value Expression::Call(const Node& n, const EvalScope& scope) const {
    // Evaluates the chosen branch alone, so the other one never asks the scope for anything.
    if (n.a == "IIF") return Eval(Eval(n.args[0], scope).AsFlag() ? n.args[1] : n.args[2], scope);
    const Value v = Eval(n.args[0], scope);
    // Formats with false for the Arabic flag, whatever Render was given.
    if (n.a == "FORMAT") return Value::Text(FormatValue(v, Eval(n.args[1], scope).ToText(), false));
    // A value that is not below zero comes back untouched, keeping its kind.
    if (n.a == "ABS") return Compare(v, Value::Integer(0)) < 0 ? Arithmetic(Op::Sub, Value::Integer(0), v) : v;
    // ROUND(value[, decimals]): halves away from zero, to at most four decimals.
    const int decimals = n.args.size() > 1 ? int(Eval(n.args[1], scope).AsInteger()) : 0;
    // A value that is not a number, or decimals outside 0 to 4, returns the value unrounded.
    if (!v.IsNumber() || decimals < 0 || decimals > 4) return v;
    try {
        // Rounds by way of text: 2.345 with 2 decimals becomes "2.35" and is parsed back. The
        // result is money, even for an Integer.
        return Value::Money(*Currency::Parse(v.AsMoney().ToFixed(decimals)));
    } catch (const std::overflow_error&) {
        return v;
    }
}

// Cuts the text at its brackets and parses each insert at once, so a faulty expression throws here
// and not while printing. A "]" outside an insert is ordinary text.
TextTemplate TextTemplate::Parse(std::string_view text) {
    TextTemplate t;
    std::string literal;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '[') {
            literal += text[i++];
            continue;
        }
        // A doubled bracket prints one: "a[[b" gives "a[b".
        if (i + 1 < text.size() && text[i + 1] == '[') {
            literal += '[';
            i += 2;
            continue;
        }
        // The insert ends at the first "]" outside quotes.
        size_t j = i + 1;
        // Holds the open quote, so a "]" in a quoted text does not end the insert. A doubled quote
        // closes and reopens at once, which agrees with ParseString.
        char quote = 0;
        for (; j < text.size(); ++j) {
            if (quote) {
                if (text[j] == quote) quote = 0;
            } else if (text[j] == '\'' || text[j] == '"') {
                quote = text[j];
            } else if (text[j] == ']') {
                break;
            }
        }
        if (j >= text.size()) throw ExpressionError("Text \"" + std::string(text) + "\": \"]\" is missing");
        // Empty literals are not stored, so "[Total]" has exactly one part; Render depends on that
        // to hand out the value itself.
        if (!literal.empty()) t.parts_.push_back({std::move(literal), nullptr});
        // A moved-from string has no guaranteed content, so it is cleared before reuse.
        literal.clear();
        // For "[Qty]" i is 0 and j is 4, so three characters from 1 are parsed.
        t.parts_.push_back({{}, std::make_unique<Expression>(Expression::Parse(text.substr(i + 1, j - i - 1)))});
        i = j + 1;
    }
    if (!literal.empty()) t.parts_.push_back({std::move(literal), nullptr});
    return t;
}

bool TextTemplate::UsesTotalPages() const {
    for (const Part& p : parts_)
        if (p.expr && p.expr->UsesTotalPages()) return true;
    return false;
}

// The pointers still belong to the template and are valid only as long as its parts.
std::vector<const Expression*> TextTemplate::Expressions() const {
    std::vector<const Expression*> out;
    for (const Part& p : parts_)
        if (p.expr) out.push_back(p.expr.get());
    return out;
}

// Joins the parts in order, applying the same format to every insert. The optional outputs are
// single, the value behind the text, and numberSpans, the places of numbers and dates in it.
std::string TextTemplate::Render(const EvalScope& scope, std::string_view format, bool arabic, Value* single,
                                 std::vector<std::pair<uint32_t, uint32_t>>* numberSpans) const {
    std::string out;
    for (const Part& p : parts_) {
        if (!p.expr) {
            out += p.literal;
            continue;
        }
        Value v = p.expr->Evaluate(scope);
        std::string text = FormatValue(v, format, arabic);
        // Taken before the text is appended, so out.size() is its start, in bytes. If 12 prints as
        // "12", "Qty: [Qty]" yields the span (5, 2).
        if (numberSpans && !text.empty() && (v.IsNumber() || v.kind() == Value::Kind::Date || format == "date"))
            numberSpans->emplace_back(uint32_t(out.size()), uint32_t(text.size()));
        out += text;
        // Only a lone insert keeps its typed value; the move is possible because the text has
        // already been made.
        if (single) *single = parts_.size() == 1 ? std::move(v) : Value();
    }
    // Mixed or empty templates answer with the finished text, replacing what the loop stored.
    if (single && parts_.size() != 1) *single = Value::Text(out);
    if (single && parts_.size() == 1 && !parts_[0].expr) *single = Value::Text(out);
    return out;
}

}  // namespace tallyra::report
