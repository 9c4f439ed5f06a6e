// The value an invoice charged for one paid unit of a line: the line's gross shares the
// goods charge as it shares the items cost, spread over the paid units and cut (never
// rounded up) at the fourth decimal, so that units returned one by one never pass the charge.
#include "engine/InvoiceReturns.h"

#include <gtest/gtest.h>

namespace tallyra {
namespace {

TEST(ChargedUnitValue, SharesTheGoodsChargeAndCutsAtTheFourthDecimal) {
    auto money = [](const char* text) { return *Currency::Parse(text); };
    struct Case {
        const char *name, *gross, *qty, *items, *goods, *each;
    };
    for (const Case& c : {Case{"no header discount", "230", "2", "230", "230", "115"},
                          Case{"10 % header discount, tax in", "230", "2", "230", "207", "103.5"},
                          Case{"a third each, cut", "30", "3", "30", "20", "6.6666"},
                          Case{"a share of a dearer invoice", "100", "3", "300", "290", "32.2222"},
                          Case{"no items cost: the gross alone", "10", "4", "0", "0", "2.5"},
                          Case{"a discount of everything", "10", "1", "10", "0", "0"},
                          Case{"no paid units", "0", "0", "10", "10", "0"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChargedUnitValue(money(c.gross), money(c.qty), money(c.items), money(c.goods)), money(c.each));
    }
}

}  // namespace
}  // namespace tallyra
