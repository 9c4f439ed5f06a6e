#pragma once
// The layout's expression language: fields ("db1.Qty"), names (the caller's variables,
// then the caller's resolver), literals ('text', 12, 12.5, True), arithmetic that stays
// exact on money, comparisons, AND/OR/NOT, IIF, FORMAT, ABS, ROUND, the aggregates
// SUM/COUNT/MIN/MAX/AVG over a data band, and PAGE, TOTALPAGES, LINE. Nothing in it has
// a side effect; there is no assignment and no script.
//
// Texts of objects are templates: literal text with [expression] inserts.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/Value.h"

namespace tallyra::report {

class ExpressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class AggregateFn { Sum, Count, Min, Max, Avg };

// The language's own arithmetic ('+', '-', '*', '/') and ordering, for the engine's
// aggregates: whole numbers stay whole, money stays exact, a float makes a float, '+' on a
// text joins texts, and a division by zero gives the empty value.
Value ApplyOperator(char op, const Value& a, const Value& b);
int CompareValues(const Value& a, const Value& b);

class Expression;

// What an expression reads while it is evaluated; the band engine implements it.
class EvalScope {
public:
    virtual ~EvalScope() = default;
    virtual Value Field(std::string_view source, std::string_view field) const = 0;
    virtual Value Name(std::string_view name) const = 0;
    // The current value of the aggregate at node of expr.
    virtual Value Aggregate(const Expression& expr, int node) const = 0;
    virtual int Page() const = 0;
    virtual int TotalPages() const = 0;
    virtual int Line() const = 0;
};

class Expression {
public:
    // Throws ExpressionError naming the position of a fault.
    static Expression Parse(std::string_view text);

    Value Evaluate(const EvalScope& scope) const { return Eval(root_, scope); }
    // An aggregate's argument (for the engine's accumulators); COUNT has none.
    Value EvaluateNode(int node, const EvalScope& scope) const { return Eval(node, scope); }

    struct AggregateRef {
        int node;
        AggregateFn fn;
        int argument;      // -1 for COUNT without argument
        std::string band;  // the data band it runs over; "" for the page's first
    };
    const std::vector<AggregateRef>& Aggregates() const { return aggregates_; }
    bool UsesTotalPages() const { return usesTotalPages_; }
    const std::string& Source() const { return source_; }
    // What the expression reads of its caller, in every branch: fields ("db1.Qty": source
    // and name) and names (source empty). The bands of its aggregates are in Aggregates().
    struct Reference {
        std::string source, name;
    };
    std::vector<Reference> References() const;

    struct Node;
    Expression();
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

private:
    friend class ExpressionParser;
    Value Eval(int node, const EvalScope& scope) const;
    Value Call(const Node& n, const EvalScope& scope) const;
    std::vector<Node> nodes_;
    int root_ = -1;
    std::vector<AggregateRef> aggregates_;
    bool usesTotalPages_ = false;
    std::string source_;
};

// Literal text with [expression] inserts; "[[" stands for a literal "[".
class TextTemplate {
public:
    static TextTemplate Parse(std::string_view text);
    bool IsConstant() const { return parts_.size() <= 1 && (parts_.empty() || !parts_[0].expr); }
    bool UsesTotalPages() const;
    // Each insert formatted with format; a text that is one insert alone also hands back
    // its typed value (for the spreadsheet and the page model).
    // Inserts holding numbers or dates are listed in numberSpans (byte offset and length),
    // so a right-to-left text can keep them left to right.
    std::string Render(const EvalScope& scope, std::string_view format, bool arabic, Value* single = nullptr,
                       std::vector<std::pair<uint32_t, uint32_t>>* numberSpans = nullptr) const;
    std::vector<const Expression*> Expressions() const;

private:
    struct Part {
        std::string literal;
        std::unique_ptr<Expression> expr;
    };
    std::vector<Part> parts_;
};

}  // namespace tallyra::report
