#include "tools/cli/line_batch.h"

#include <istream>
#include <ostream>
#include <vector>

#include "tools/cli/conversion.h"
#include "tools/cli/currency_codes.h"

namespace convtaux::cli {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
        if (at > start)
            fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

CurrencyCode ReadCurrency(std::string_view text)
{
    const auto code = FindCurrency(text);
    if (!code)
        throw LineError("devise inconnue : « " + std::string(text) + " »");
    return *code;
}

} // namespace

std::string ConvertLine(std::string_view line, int decimals)
{
    const std::vector<std::string_view> fields = SplitFields(line);
    switch (fields.size()) {
    case 0:
        return {};
    case 1:
        throw LineError("devise d'origine manquante");
    case 2:
    case 3:
        break;
    default:
        throw LineError("trop de champs (attendu : MONTANT DE [VERS])");
    }
    const CurrencyCode from = ReadCurrency(fields[1]);
    const CurrencyCode to = fields.size() == 3 ? ReadCurrency(fields[2]) : kEuro;
    return ConvertAmount(fields[0], from, to, decimals);
}

int ConvertLines(std::istream &input, std::ostream &output, std::ostream &errors, int decimals)
{
    int status = 0;
    std::string line;
    for (long long number = 1; std::getline(input, line); ++number) {
        try {
            output << ConvertLine(line, decimals) << '\n';
        } catch (const std::exception &error) {
            output << '\n';
            errors << "convtaux-cli : ligne " << number << " : " << error.what() << '\n';
            status = 1;
        }
    }
    return status;
}

} // namespace convtaux::cli
