#include "tools/cli/currency_codes_text.h"

#include <vector>

#include "converter/legal/currencies.h"

namespace convtaux::cli {
namespace {

// Characters, not bytes, of a UTF-8 text.
std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The words, one space between them, in lines of at most `width` characters
// (a longer word has a line of its own).
std::string Wrapped(const std::vector<std::string> &words, std::size_t width)
{
    std::string text;
    std::size_t lineLength = 0;
    for (const std::string &word : words) {
        const std::size_t length = CharacterCount(word);
        if (lineLength != 0 && lineLength + 1 + length > width) {
            text += '\n';
            lineLength = 0;
        } else if (lineLength != 0) {
            text += ' ';
            ++lineLength;
        }
        text += word;
        lineLength += length;
    }
    return text + '\n';
}

} // namespace

std::string CurrencyCodesParagraph(std::string_view lead)
{
    // The lead is never cut; one space follows it.
    while (!lead.empty() && lead.back() == ' ')
        lead.remove_suffix(1);
    std::vector<std::string> words{std::string(lead)};
    words.emplace_back("EUR,");
    const auto currencies = LegacyCurrencies();
    for (std::size_t i = 0; i < currencies.size(); ++i) {
        words.emplace_back(currencies[i].Code);
        const bool lastOfWindow = i + 1 == kWindowCurrencyCount && i + 1 < currencies.size();
        if (lastOfWindow) {
            words.back() += ',';
            words.emplace_back("et");
        }
    }
    words.back() += '.';
    return Wrapped(words, kHelpLineWidth);
}

} // namespace convtaux::cli
