#pragma once
// Converts the amounts of chosen columns of a CSV file (RFC 4180 quoting:
// a field in double quotes may hold the delimiter, line ends and doubled
// quotes) and writes every other byte as it came: other columns, quotes,
// line ends, the header line.
//   columns {2}, FRF -> EUR, ';':   a;"1000";x\r\n  ->  a;"152.45";x\r\n
//   a cell that is empty or only spaces is left as it is, without error
//   a cell that is not an amount is left as it is and reported:
//     CellFailure(3, 2, AmountRefusal("abc"))
#include <string>
#include <string_view>
#include <vector>

#include "tools/cli/block_streams.h"
#include "tools/cli/conversion.h"

namespace convtaux::cli {

struct CsvOptions {
    char delimiter = ',';
    std::vector<int> columns;          // 1-based
    std::vector<std::string> headers;  // column names, read from the first record
    CurrencyCode from = kEuro;
    CurrencyCode to = kEuro;
};

// Streams `input` to `output`.  The result cell is quoted when the original
// was, or when the result holds the delimiter (a "," separator in a ","
// file).  With `headers`, the first record is the header: it is held back
// until the names are found, and a missing name stops everything before any
// output (MissingHeaderColumn).
// Returns 0, or 1 when a cell was reported, a quote was left open, a name is
// missing, or the input could not be read (the error names `inputPath`,
// standard input when empty).
int ConvertCsv(BlockInput &input, BlockOutput &output, BlockOutput &errors,
               const ConversionRules &rules, const CsvOptions &options,
               std::string_view inputPath);

} // namespace convtaux::cli
