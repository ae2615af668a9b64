#include "tools/cli/legacy_currencies.h"

#include <array>
#include <cstdint>

#include "converter/currency_table.h"

namespace convtaux::cli {
namespace {

// Decimals of the legal rounding: none for the Belgian and Luxembourg francs,
// the peseta and the lira, two for every other currency (the escudo too).
int LegalDecimalsOf(std::string_view code)
{
    return code == "BEF" || code == "LUF" || code == "ESP" || code == "ITL" ? 0 : 2;
}

constexpr std::size_t kWindowCount = kCurrencyCount;
constexpr std::size_t kLaterCount = 10;

// Rates fixed when each country joined: GRD 2001, SIT 2007, CYP and MTL 2008,
// SKK 2009, EEK 2011, LVL 2014, LTL 2015, HRK 2023, BGN (as the mark) 2026.
constexpr std::array<LegacyCurrency, kLaterCount> kLaterCurrencies{{
    {"GRD", "Drachme GRECQUE", "340.750", {{0x89, 0x00, 0x00, 0x00, 0x60, 0x2A}}, 2},
    {"SIT", "Tolar SLOVENE", "239.640", {{0x88, 0x3D, 0x0A, 0xD7, 0xA3, 0x6F}}, 2},
    {"CYP", "Livre CHYPRIOTE", "0.585274", {{0x80, 0x33, 0x51, 0x84, 0xD4, 0x15}}, 2},
    {"MTL", "Lire MALTAISE", "0.429300", {{0x7F, 0x58, 0xA8, 0x35, 0xCD, 0x5B}}, 2},
    {"SKK", "Couronne SLOVAQUE", "30.1260", {{0x85, 0xBA, 0x49, 0x0C, 0x02, 0x71}}, 2},
    {"EEK", "Couronne ESTONIENNE", "15.6466", {{0x84, 0xD9, 0x3D, 0x79, 0x58, 0x7A}}, 2},
    {"LVL", "Lats LETTON", "0.702804", {{0x80, 0x7F, 0x83, 0xF6, 0xEA, 0x33}}, 2},
    {"LTL", "Litas LITUANIEN", "3.45280", {{0x82, 0xE8, 0xD9, 0xAC, 0xFA, 0x5C}}, 2},
    {"HRK", "Kuna CROATE", "7.53450", {{0x83, 0x77, 0xBE, 0x9F, 0x1A, 0x71}}, 2},
    {"BGN", "Lev BULGARE", "1.95583", {{0x81, 0x45, 0x2F, 0xA3, 0x58, 0x7A}}, 2},
}};

std::array<LegacyCurrency, kWindowCount + kLaterCount> MakeTable()
{
    std::array<LegacyCurrency, kWindowCount + kLaterCount> table{};
    const auto &window = BuiltInCurrencies();
    static_assert(std::tuple_size_v<std::decay_t<decltype(window)>> == kWindowCount);
    for (std::size_t i = 0; i < kWindowCount; ++i) {
        const BuiltInCurrency &c = window[i];
        table[i] = {c.Code, c.Name, c.OfficialRate, c.Rate, LegalDecimalsOf(c.Code)};
    }
    for (std::size_t i = 0; i < kLaterCount; ++i)
        table[kWindowCount + i] = kLaterCurrencies[i];
    return table;
}

// A three-letter code as one number, letters folded to upper case: a batch
// looks up two codes per line.
std::uint32_t CodeKey(std::string_view code)
{
    std::uint32_t key = 0;
    for (const char c : code)
        key = key << 8 | std::uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return key;
}

} // namespace

std::span<const LegacyCurrency> LegacyCurrencies()
{
    static const auto table = MakeTable();
    return table;
}

const LegacyCurrency &Currency(CurrencyCode code)
{
    return LegacyCurrencies()[std::size_t(code)];
}

std::optional<CurrencyCode> FindCurrency(std::string_view code)
{
    static const auto keys = [] {
        std::array<std::uint32_t, kWindowCount + kLaterCount> table{};
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = CodeKey(LegacyCurrencies()[i].Code);
        return table;
    }();
    if (code.size() != 3)
        return std::nullopt;
    const std::uint32_t key = CodeKey(code);
    if (key == CodeKey("EUR"))
        return kEuro;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key)
            return CurrencyCode(i);
    }
    return std::nullopt;
}

std::string_view CurrencyCodeText(CurrencyCode code)
{
    return code == kEuro ? std::string_view("EUR") : Currency(code).Code;
}

} // namespace convtaux::cli
