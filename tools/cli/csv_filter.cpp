/*
 * Streams CSV bytes through a byte-by-byte state machine that copies everything as it came, except
 * the cells of target columns, which are converted with ConvertAsAsked and quoted again when
 * needed. Target columns come from the --field numbers at construction, and from header names once
 * the first record ends; until then that record's bytes are held in headerRaw_. A cell that fails
 * to read or convert is reported with its line and column and copied unchanged, which sets the
 * status to 1 but does not stop the run. ConvertCsv feeds the converter one block at a time and
 * flushes the output after each block.
 */
#include "tools/cli/csv_filter.h"

#include <algorithm>

#include "tools/cli/french_messages.h"
#include "tools/cli/printable_text.h"

namespace convtaux::cli {
namespace {

// FieldStart comes before a field's first byte, and QuoteInQuoted just after a quote inside
// quotes, which is either the closing quote or the first of a doubled pair.
enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

// A field as read: its raw bytes, and its value with the quotes taken off.
struct DecodedField {
    std::string value;
    bool quoted = false;
    bool wellFormed = true;  // nothing after the closing quote
};

DecodedField Decode(std::string_view raw)
{
    DecodedField field;
    if (raw.empty() || raw[0] != '"') {
        field.value = raw;
        return field;
    }
    field.quoted = true;
    std::size_t at = 1;
    // Doubled quotes stand for one, so "a""b" gives a"b; the first quote standing alone ends the
    // value.
    for (; at < raw.size(); ++at) {
        if (raw[at] == '"') {
            if (at + 1 < raw.size() && raw[at + 1] == '"') {
                field.value += '"';
                ++at;
                continue;
            }
            break;
        }
        field.value += raw[at];
    }
    // The field is well formed only when that lone quote is its last byte: in "ab"x the quote is
    // at index 3 of 5 bytes, so it is not; a field that is never closed fails too.
    field.wellFormed = at + 1 == raw.size();
    return field;
}

bool IsBlankCell(std::string_view value)
{
    // Empty, or spaces only; a tab counts as content.
    return std::all_of(value.begin(), value.end(), [](char c) { return c == ' '; });
}

class CsvConverter {
public:
    CsvConverter(BlockOutput &output, BlockOutput &errors, const ConversionRules &rules,
                 const CsvOptions &options)
        : output_(output), errors_(errors), rules_(rules), options_(options),
          inHeader_(!options.headers.empty())
    {
        // --field numbers start at 1, while targets_ starts at 0.
        for (const int column : options.columns)
            MarkTarget(std::size_t(column - 1));
    }

    // False once the header lacks a name: nothing more is to be written.
    bool Take(std::string_view bytes)
    {
        for (const char c : bytes) {
            if (!TakeByte(c))
                return false;
        }
        return true;
    }

    // The end of the input: the last field and record, if open.
    bool Finish()
    {
        if (state_ == State::Quoted) {
            Report(fieldLine_, column_, kUnclosedQuote);
            // The open field goes out as it came.
            if (inHeader_)
                headerRaw_ += cell_;
            else if (IsTarget(column_))
                output_.Append(cell_);
            cell_.clear();
            state_ = State::FieldStart;
            ++column_;
        } else if (state_ != State::FieldStart || column_ > 0) {
            EndField(false);
        }
        // A header with no line feed is settled here, but an empty input never reaches EndHeader,
        // so its header names are not checked.
        if (inHeader_ && (column_ > 0 || !headerRaw_.empty()))
            return EndHeader();
        return true;
    }

    int Status() const { return status_; }

private:
    bool TakeByte(char c)
    {
        switch (state_) {
        case State::FieldStart:
            // The line where the field starts, so a quoted field that spans several lines is
            // reported at its first line.
            fieldLine_ = line_;
            if (c == '"') {
                state_ = State::Quoted;
                return Keep(c);
            }
            if (c == options_.delimiter)
                return EndField(false) && Pass(c);
            if (c == '\n')
                return EndRecord(c);
            state_ = State::Unquoted;
            return Keep(c);
        case State::Unquoted:
        case State::QuoteInQuoted:
            if (c == options_.delimiter)
                return EndField(false) && Pass(c);
            if (c == '\n')
                return EndRecord(c);
            // After a quote inside quotes, another quote goes back into the quoted text, and any
            // other byte makes the field Unquoted, which Decode later finds as text after the
            // closing quote.
            if (state_ == State::QuoteInQuoted)
                state_ = c == '"' ? State::Quoted : State::Unquoted;
            return Keep(c);
        case State::Quoted:
            if (c == '"')
                state_ = State::QuoteInQuoted;
            else if (c == '\n')
                ++line_;
            return Keep(c);
        }
        return true;
    }

    bool EndRecord(char feed)
    {
        if (!EndField(true))
            return false;
        Pass(feed);
        ++line_;
        column_ = 0;
        if (inHeader_)
            return EndHeader();
        return true;
    }

    // A byte of the current field: held while the field may need converting.
    bool Keep(char c)
    {
        // Header bytes are held as well, because the header may not be written until its names
        // have been checked.
        if (IsTarget(column_) || inHeader_)
            cell_ += c;
        else
            output_.Append(c);
        return true;
    }

    // A delimiter or line feed, never part of a field.
    bool Pass(char c)
    {
        if (inHeader_)
            headerRaw_ += c;
        else
            output_.Append(c);
        return true;
    }

    bool EndField(bool endsLine)
    {
        // A carriage return before the line feed belongs to the line end.
        std::string_view raw = cell_;
        // Only the field that ends a line loses a trailing '\r': "5\r\n" converts "5" and writes
        // the '\r' after the result, so files with CRLF endings keep them.
        const bool carriageReturn = endsLine && !raw.empty() && raw.back() == '\r';
        if (carriageReturn)
            raw.remove_suffix(1);

        if (inHeader_) {
            // The name loses the '\r' and the quotes, while headerRaw_ keeps the bytes as they
            // came.
            headerNames_.push_back(Decode(raw).value);
            headerRaw_ += cell_;
        } else if (IsTarget(column_)) {
            WriteCell(raw);
            if (carriageReturn)
                output_.Append('\r');
        }
        cell_.clear();
        state_ = State::FieldStart;
        ++column_;
        return true;
    }

    void WriteCell(std::string_view raw)
    {
        const DecodedField field = Decode(raw);
        if (!field.wellFormed) {
            Report(fieldLine_, column_, TextAfterClosingQuote(raw));
            output_.Append(raw);
            return;
        }
        if (IsBlankCell(field.value)) {
            output_.Append(raw);
            return;
        }
        std::string result;
        try {
            result = ConvertAsAsked(rules_, field.value, options_.from, options_.to);
        } catch (const std::exception &error) {
            Report(fieldLine_, column_, error.what());
            output_.Append(raw);
            return;
        }
        // Quotes are added back if the cell had them, or if the result holds the delimiter: with
        // ',' as both, a result of 1,52 is written as "1,52".
        const bool quote = field.quoted || result.find(options_.delimiter) != std::string::npos;
        if (quote)
            output_.Append('"');
        output_.Append(result);
        if (quote)
            output_.Append('"');
    }

    bool EndHeader()
    {
        inHeader_ = false;
        if (!headerNames_.empty() && headerNames_[0].starts_with("\xEF\xBB\xBF"))
            headerNames_[0].erase(0, 3);  // a byte order mark is not part of the name
        for (const std::string &name : options_.headers) {
            // When names repeat, the first column with that name is used.
            const auto found = std::find(headerNames_.begin(), headerNames_.end(), name);
            if (found == headerNames_.end()) {
                errors_.Append(MissingHeaderColumn(name));
                // A missing name stops the run before the header or any row is written to output.
                errors_.Flush();
                status_ = 1;
                return false;
            }
            MarkTarget(std::size_t(found - headerNames_.begin()));
        }
        output_.Append(headerRaw_);
        headerRaw_.clear();
        return true;
    }

    void MarkTarget(std::size_t column)
    {
        if (targets_.size() <= column)
            targets_.resize(column + 1, false);
        targets_[column] = true;
    }

    bool IsTarget(std::size_t column) const
    {
        return column < targets_.size() && targets_[column];
    }

    void Report(long long line, std::size_t column, std::string_view message)
    {
        errors_.Append(CellFailure(line, column + 1, message));
        errors_.Flush();
        status_ = 1;
    }

    BlockOutput &output_;
    BlockOutput &errors_;
    const ConversionRules &rules_;
    const CsvOptions &options_;
    std::vector<bool> targets_;
    State state_ = State::FieldStart;
    std::size_t column_ = 0;
    long long line_ = 1;
    long long fieldLine_ = 1;
    std::string cell_;
    bool inHeader_;
    std::string headerRaw_;
    std::vector<std::string> headerNames_;
    int status_ = 0;
};

} // namespace

int ConvertCsv(BlockInput &input, BlockOutput &output, BlockOutput &errors,
               const ConversionRules &rules, const CsvOptions &options, std::string_view inputPath)
{
    CsvConverter converter(output, errors, rules, options);
    for (;;) {
        const std::string_view bytes = input.Buffered();
        // Every buffered byte is taken and consumed before Refill, so the input buffer never has
        // to grow while reading CSV.
        const bool going = converter.Take(bytes);
        input.Consume(bytes.size());
        if (!going)
            return 1;
        // Flushing after each block lets a reader on a pipe see converted rows without waiting for
        // the end.
        if (!output.Flush())
            return 1;
        if (!input.Refill())
            break;
    }
    // On a read error, what was converted so far is written first, then the error naming
    // inputPath.
    if (!input.Status()) {
        output.Flush();
        errors.Append(UnreadableInput(inputPath, SystemErrorText(input.Status().error().code)));
        errors.Flush();
        return 1;
    }
    if (!converter.Finish())
        return 1;
    output.Flush();
    // 0, or 1 if any cell or unclosed quote was reported.
    return converter.Status();
}

} // namespace convtaux::cli
