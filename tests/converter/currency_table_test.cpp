/*
 * Checks that BuiltInCurrencies is exactly the InWindow rows of LegacyCurrencies, as the same
 * objects in the same order. It also checks that FillCurrencyTable copies each row's name and
 * stored rate into TabDevises.
 */
#include <string>

#include <gtest/gtest.h>

#include "converter/currency_table.h"

namespace convtaux {
namespace {

// The window's rows are the table's rows it lists, in the table's order.
TEST(CurrencyTable, BuiltInRowsAreTheTablesWindowRows)
{
    const auto builtIn = BuiltInCurrencies();
    std::size_t next = 0;
    for (const LegacyCurrency &currency : LegacyCurrencies()) {
        if (!currency.InWindow)
            continue;
        ASSERT_LT(next, builtIn.size());
        // Comparing addresses proves the built-in rows are the table's own entries and not copies.
        EXPECT_EQ(&builtIn[next], &currency) << currency.Code;
        ++next;
    }
    EXPECT_EQ(next, builtIn.size());
    EXPECT_EQ(builtIn.front().Code, "FRF");
    EXPECT_EQ(builtIn.back().Code, "FIM");
}

TEST(CurrencyTable, FillWritesEveryRow)
{
    // Clearing the table first means every compared field comes from FillCurrencyTable and not
    // from an earlier test.
    TabDevises = {};
    FillCurrencyTable();
    const auto builtIn = BuiltInCurrencies();
    for (std::size_t i = 0; i < TabDevises.size(); ++i) {
        SCOPED_TRACE(builtIn[i].Code);
        EXPECT_EQ(TabDevises[i].Nom, builtIn[i].Name);
        EXPECT_EQ(TabDevises[i].Taux, builtIn[i].StoredRate);
    }
    EXPECT_EQ(TabDevises[6].Nom, "Francs LUXEMBOURG");
    EXPECT_EQ(TabDevises[0].Taux, (Real48{{0x83, 0x3A, 0x58, 0xFF, 0xE7, 0x51}}));
}

} // namespace
} // namespace convtaux
