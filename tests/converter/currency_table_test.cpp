#include <string>

#include <gtest/gtest.h>

#include "converter/currency_table.h"
#include "tests/converter/legal/nearest_real48.h"

namespace convtaux {
namespace {

// The window's rows are the table's rows it lists, in the table's order.
TEST(CurrencyTable, BuiltInRowsAreTheTablesWindowRows)
{
    const auto &builtIn = BuiltInCurrencies();
    std::size_t next = 0;
    for (const LegacyCurrency &currency : LegacyCurrencies()) {
        if (!currency.InWindow)
            continue;
        ASSERT_LT(next, builtIn.size());
        SCOPED_TRACE(currency.Code);
        EXPECT_EQ(builtIn[next].Code, currency.Code);
        EXPECT_EQ(builtIn[next].Name, currency.Name);
        EXPECT_EQ(builtIn[next].OfficialRate, currency.OfficialRate);
        EXPECT_EQ(builtIn[next].StoredRate, currency.StoredRate);
        ++next;
    }
    EXPECT_EQ(next, builtIn.size());
    EXPECT_EQ(builtIn.front().Code, "FRF");
    EXPECT_EQ(builtIn.back().Code, "FIM");
}

TEST(CurrencyTable, FillWritesEveryRow)
{
    TabDevises = {};
    FillCurrencyTable();
    const auto &builtIn = BuiltInCurrencies();
    for (std::size_t i = 0; i < TabDevises.size(); ++i) {
        SCOPED_TRACE(builtIn[i].Code);
        EXPECT_EQ(TabDevises[i].Nom, builtIn[i].Name);
        EXPECT_EQ(TabDevises[i].Taux, test::NearestReal48(builtIn[i].OfficialRate));
    }
}

} // namespace
} // namespace convtaux
