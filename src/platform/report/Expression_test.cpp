// The layout expression language and the display formats.
#include "platform/report/Expression.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/report/Format.h"

namespace tallyra::report {
namespace {

class TableScope : public EvalScope {
public:
    // Keys of fields are source and field joined with a dot ("db1.Qty"), keys of names are the
    // bare name. Both are matched exactly, case included.
    std::map<std::string, Value> fields, names;
    Value Field(std::string_view source, std::string_view field) const override {
        auto it = fields.find(std::string(source) + "." + std::string(field));
        return it == fields.end() ? Value() : it->second;
    }
    Value Name(std::string_view name) const override {
        auto it = names.find(std::string(name));
        return it == names.end() ? Value() : it->second;
    }
    // The same 99 for whichever aggregate is asked for, so these tests cover parsing and the call
    // into the scope, not the adding up of rows.
    Value Aggregate(const Expression&, int) const override { return Value::Integer(99); }
    // Page, total and line differ from each other, so their sum in the cases below, 2 + 5 + 7 =
    // 14, shows that each came from its own method.
    int Page() const override { return 2; }
    int TotalPages() const override { return 5; }
    int Line() const override { return 7; }
};

// Parses, evaluates and prints with the empty format, so the expected strings are plain texts and
// a date comes out day first. A fault in the text leaves as an ExpressionError.
std::string Eval(const std::string& text, const TableScope& scope) {
    return FormatValue(Expression::Parse(text).Evaluate(scope), "", false);
}

TEST(ReportExpression, ValuesOperatorsAndFunctions) {
    TableScope scope;
    scope.fields["db1.Qty"] = Value::Integer(3);
    scope.fields["db1.Price"] = Value::Money(*Currency::Parse("0.1"));
    scope.fields["db1.Name"] = Value::Text("O'Hara");
    scope.names["Rate"] = Value::Float(0.5);
    // The Date kind matters: with the empty format an Integer of the same digits would print as
    // 20190703.
    scope.names["Day"] = Value::Date(20190703);
    struct Case {
        const char* expression;
        const char* expected;
    };
    // The expected texts also fix the result types: whole numbers divided unevenly print a
    // fraction (3 / 2 gives 1.5), and a number joined to a text gives a text.
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"db1.Qty * db1.Price", "0.3"},  // exact money, not 0.30000000000000004
        {"0.1 + 0.2", "0.3"},
        {"db1.Qty / 2", "1.5"},
        {"10 / 3", "3.3333"},
        {"1 / 0", ""},  // no value rather than a failure
        {"db1.Qty * Rate", "1.5"},
        {"-db1.Qty", "-3"},
        {"db1.Name", "O'Hara"},  // a value is printed as given
        {"'a' + db1.Qty", "a3"},
        {"'it''s'", "it's"},
        {"db1.Qty > 2 and not (db1.Qty = 4)", "True"},
        {"db1.Price <> 0.1", "False"},
        {"db1.Qty >= 3.0", "True"},
        {"IIF(db1.Qty > 5, 'many', 'few')", "few"},
        {"iif(Unknown = '', 'none', 'some')", "none"},  // an unknown name is empty
        {"FORMAT(1250.75, '#,##0.00')", "1,250.75"},
        {"ABS(0 - 150)", "150"},
        {"ROUND(2.345, 2)", "2.35"},
        {"Day", "03/07/2019"},
        {"<Page#> + TotalPages + LINE", "14"},
        {"SUM(db1.Qty, MasterData1)", "99"},
        {"db1.\"Qty\"", "3"},
        {"<db1.\"Qty\">", "3"},
    };
    // The expression is streamed into the message because all cases share this line; a failing
    // case does not stop the later ones.
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression, scope), c.expected) << c.expression;
}

TEST(ReportExpression, FaultsNameTheirPlace) {
    // Each text breaks in its own way: a missing operand, an open bracket, an open quote, an
    // unknown function, too few arguments, two values without an operator, a missing field name,
    // an empty band argument.
    for (const char* bad : {"1 +", "(1 + 2", "'open", "Foo(1)", "IIF(1, 2)", "1 2", "db1.", "SUM(db1.Qty, )"}) {
        EXPECT_THROW(Expression::Parse(bad), ExpressionError) << bad;
    }
    try {
        Expression::Parse("1 + * 2");
        FAIL();
    } catch (const ExpressionError& e) {
        // Only the word "position" is required, so the rest of the message can change freely.
        EXPECT_NE(std::string(e.what()).find("position"), std::string::npos);
    }
}

TEST(ReportExpression, TemplatesAndAggregates) {
    TableScope scope;
    scope.fields["db1.Qty"] = Value::Integer(-150);
    const TextTemplate t = TextTemplate::Parse("Qty [db1.Qty] of [[x] [SUM(db1.Qty)]");
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    EXPECT_EQ(t.Render(scope, "", false, nullptr, &spans), "Qty -150 of [x] 99");
    ASSERT_EQ(spans.size(), 2u);
    // "Qty " takes bytes 0 to 3, so the span of "-150" starts at byte 4 and is 4 bytes long. The
    // second span belongs to the 99.
    EXPECT_EQ(spans[0], std::make_pair(4u, 4u));
    Value single;
    TextTemplate::Parse("[db1.Qty]").Render(scope, "#,##0.00", false, &single);
    EXPECT_EQ(single, Value::Integer(-150));  // one insert keeps its type
    EXPECT_THROW(TextTemplate::Parse("[db1.Qty"), ExpressionError);
    // Aggregates are listed in the order of the text. A lone argument of COUNT is taken as the
    // band, and COUNT() leaves the band empty.
    const Expression e = Expression::Parse("SUM(db1.Qty, Band1) + COUNT(Band2) + COUNT()");
    ASSERT_EQ(e.Aggregates().size(), 3u);
    EXPECT_EQ(e.Aggregates()[0].band, "Band1");
    EXPECT_EQ(e.Aggregates()[1].fn, AggregateFn::Count);
    EXPECT_EQ(e.Aggregates()[2].band, "");
    EXPECT_TRUE(TextTemplate::Parse("[Page] of [TotalPages#]").UsesTotalPages());
}

TEST(ReportFormat, ValuesInTheirFormats) {
    struct Case {
        Value value;
        const char* format;
        bool arabic;
        const char* expected;
    };
    // The rows with a misfit (123 as a date, 2460 as a time, a text under a number pattern) expect
    // the plain text back, and -0.001 at two decimals expects no minus sign.
    const Case cases[] = {
        {Value::Money(*Currency::Parse("1250.75")), "#,##0.00", false, "1,250.75"},
        {Value::Money(*Currency::Parse("-150")), "#,##0.00", true, "-150.00"},
        {Value::Integer(-150), "", true, "-150"},
        {Value::Integer(1234567), "#,##0", false, "1,234,567"},
        {Value::Float(2.5), "0.##", false, "2.5"},
        {Value::Money(*Currency::Parse("-0.001")), "0.00", false, "0.00"},
        {Value::Money(*Currency::Parse("3")), "0.00#", false, "3.00"},
        {Value::Integer(20190703), "date", true, "2019/07/03"},
        {Value::Integer(20190703), "date", false, "03/07/2019"},
        {Value::Date(14401104), "", true, "1440/11/04"},  // Hijri dates print the same way
        {Value::Integer(905), "time", false, "09:05"},
        {Value::Text("abc"), "#,##0.00", false, "abc"},  // a misfit prints as text
        {Value::Integer(123), "date", false, "123"},
        {Value::Text("x"), "date", false, "x"},
        {Value::Integer(2460), "time", false, "2460"},
        {Value(), "#,##0.00", false, ""},
        {Value::Flag(true), "", false, "True"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatValue(c.value, c.format, c.arabic), c.expected) << c.expected;
}

}  // namespace
}  // namespace tallyra::report
