/*
 * Converts standard input line by line: each line is split into blank-separated fields, checked
 * for currencies and converted. Each input line gives one output line, empty on failure, while the
 * error goes to `errors` with the line number. Lines are taken from the input's buffer until it
 * runs dry, output is flushed, then the buffer is refilled.
 */
#include "tools/cli/line_batch.h"

#include <array>

#include "tools/cli/french_messages.h"
#include "tools/cli/printable_text.h"

namespace convtaux::cli {
namespace {

bool IsBlank(char c)
{
    // '\r' counts as blank, so the CR of a CRLF line is ignored.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Up to four fields; the count says how many the line has (four meaning
// "too many").
struct Fields {
    std::array<std::string_view, 4> field;
    std::size_t count = 0;
};

Fields SplitFields(std::string_view line)
{
    Fields fields;
    std::size_t at = 0;
    // Stops after a fourth field, so a count of 4 means "too many" without scanning the rest.
    while (at < line.size() && fields.count < fields.field.size()) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
        if (at > start)
            fields.field[fields.count++] = line.substr(start, at - start);
    }
    return fields;
}

CurrencyCode ReadLineCurrency(std::string_view text)
{
    const auto code = FindCurrency(text);
    if (!code)
        throw LineError(UnknownCurrency(text));
    return *code;
}

void ReportLine(BlockOutput &errors, long long number, const char *message)
{
    errors.Append(LineFailure(number, message));
    errors.Flush();
}

} // namespace

std::string ConvertLine(std::string_view line, const ConversionRules &rules)
{
    const Fields fields = SplitFields(line);
    switch (fields.count) {
    case 0:
        // A blank line gives an empty result and counts as success.
        return {};
    case 1:
        throw LineError(std::string(kMissingSourceCurrency));
    case 2:
    case 3:
        break;
    default:
        throw LineError(std::string(kTooManyFields));
    }
    const CurrencyCode from = ReadLineCurrency(fields.field[1]);
    const CurrencyCode to = fields.count == 3 ? ReadLineCurrency(fields.field[2]) : kEuro;
    return ConvertAsAsked(rules, fields.field[0], from, to);
}

int ConvertLines(BlockInput &input, BlockOutput &output, BlockOutput &errors,
                 const ConversionRules &rules)
{
    int status = 0;
    long long number = 1;
    // The line feed is written even after a failure, so output lines stay aligned with input
    // lines.
    const auto convertOne = [&](std::string_view line) {
        try {
            output.Append(ConvertLine(line, rules));
        } catch (const std::exception &error) {
            ReportLine(errors, number, error.what());
            status = 1;
        }
        output.Append('\n');
        ++number;
    };

    for (;;) {
        if (const auto line = input.NextLine()) {
            convertOne(*line);
            continue;
        }
        // A refused write ends the run at once with 1.
        if (!output.Flush())
            return 1;
        if (!input.Refill())
            break;
    }
    if (!input.Status()) {
        errors.Append(UnreadableInput({}, SystemErrorText(input.Status().error().code)));
        errors.Flush();
        return 1;
    }
    // A last line with no line feed stays buffered after the input ends; it is converted here and
    // given one.
    if (!input.Buffered().empty()) {
        convertOne(input.Buffered());
        input.Consume(input.Buffered().size());
    }
    output.Flush();
    return status;
}

} // namespace convtaux::cli
