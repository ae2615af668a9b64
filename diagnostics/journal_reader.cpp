/*
 * Reads status records back out of journalctl output. ReadJournalRecords picks the reader from the
 * first non-blank byte. ReadExport parses the export format field by field, and ReadJson walks
 * JSON objects with JsonScanner. Both hand each entry's CONVTAUX_RECORD value to TakeRecord, which
 * decodes it or notes a problem. Entries without the field are only counted as skipped. A
 * structural error records a problem and stops reading, keeping the records gathered so far.
 */
#include "diagnostics/journal_reader.h"

#include "diagnostics/journal_fields.h"
#include <convtaux/status_record_codec.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace convtaux {
namespace {

// Adds the record of entry `entry` whose CONVTAUX_RECORD holds `hex`.
void TakeRecord(JournalRecords &out, std::size_t entry, std::string_view hex)
{
    // A malformed hex value costs only this entry: reading goes on with the next one.
    const std::optional<StatusRecordBytes> bytes = RecordFromHex(hex);
    if (!bytes) {
        out.problems.push_back("entry " + std::to_string(entry) + ": " + std::string(kRecordField)
                               + " is not 1440 hexadecimal digits");
        return;
    }
    out.records.push_back(DecodeStatusRecord(*bytes));
}

// `journalctl -o export`: fields "NAME=value\n", or "NAME\n", a 64-bit
// little-endian length, the value's bytes and "\n"; an empty line ends an
// entry.
void ReadExport(std::string_view in, JournalRecords &out)
{
    std::size_t entry = 0;
    std::optional<std::string_view> record;
    bool inEntry = false;
    // Closes an entry at an empty line. An entry with a record is decoded, and one with other
    // fields but no record is counted as skipped. A blank line with no fields before it only
    // advances the entry number.
    auto endEntry = [&] {
        if (record)
            TakeRecord(out, entry, *record);
        else if (inEntry)
            ++out.skipped;
        record.reset();
        inEntry = false;
        ++entry;
    };
    std::size_t at = 0;
    while (at < in.size()) {
        // The name ends at the first "=" or newline. A newline means either a binary field follows
        // or, when the name is empty, the entry ends.
        const std::size_t stop = in.find_first_of("=\n", at);
        if (stop == std::string_view::npos) {
            out.problems.push_back("entry " + std::to_string(entry) + ": output cut short");
            return;
        }
        const std::string_view name = in.substr(at, stop - at);
        std::string_view value;
        if (in[stop] == '=') {
            // Text values run to the next newline, so they cannot hold a newline themselves;
            // journalctl writes those in the binary form handled below.
            const std::size_t end = in.find('\n', stop);
            if (end == std::string_view::npos) {
                out.problems.push_back("entry " + std::to_string(entry) + ": output cut short");
                return;
            }
            value = in.substr(stop + 1, end - stop - 1);
            at = end + 1;
        } else if (name.empty()) {
            at = stop + 1;
            endEntry();
            continue;
        } else {
            std::uint64_t length = 0;
            // The eight length bytes must all be present after the name's newline.
            if (in.size() - (stop + 1) < sizeof length) {
                out.problems.push_back("entry " + std::to_string(entry) + ": output cut short");
                return;
            }
            // Little-endian: byte i supplies bits 8*i to 8*i+7.
            for (std::size_t i = 0; i < sizeof length; ++i)
                length |= std::uint64_t{static_cast<unsigned char>(in[stop + 1 + i])} << (8 * i);
            const std::size_t begin = stop + 1 + sizeof length;
            // The length is compared with the bytes that remain instead of being added to `begin`,
            // so a huge length cannot overflow. It must also leave room for the closing newline,
            // which must sit exactly there.
            if (length >= in.size() - begin || in[begin + length] != '\n') {
                out.problems.push_back("entry " + std::to_string(entry) + ": field " + std::string(name)
                                       + " has a wrong length");
                return;
            }
            value = in.substr(begin, length);
            at = begin + length + 1;
        }
        inEntry = true;
        // If an entry repeats the field, its last value is the one taken.
        if (name == kRecordField)
            record = value;
    }
    // Output that ends without a closing empty line still finalises its last entry.
    if (inEntry)
        endEntry();
}

// A small reader of JSON values, enough for journalctl's objects: it keeps
// the string members of an object and steps over everything else.
class JsonScanner {
public:
    explicit JsonScanner(std::string_view in) : in_(in) {}

    bool AtEnd()
    {
        SkipBlanks();
        return at_ >= in_.size();
    }

    // One object; its member CONVTAUX_RECORD if it is a string.  False when
    // the text is not a JSON object.
    bool Object(std::optional<std::string> &record)
    {
        SkipBlanks();
        if (!Take('{'))
            return false;
        SkipBlanks();
        if (Take('}'))
            return true;
        for (;;) {
            std::string name;
            SkipBlanks();
            if (!String(name))
                return false;
            SkipBlanks();
            if (!Take(':'))
                return false;
            SkipBlanks();
            // Only a string value is taken. A CONVTAUX_RECORD holding a number, array or object is
            // stepped over, so its entry counts as skipped.
            if (name == kRecordField && Peek() == '"') {
                std::string value;
                if (!String(value))
                    return false;
                record = std::move(value);
            } else if (!SkipValue(0)) {
                return false;
            }
            SkipBlanks();
            if (Take('}'))
                return true;
            if (!Take(','))
                return false;
        }
    }

private:
    static constexpr int kMaxDepth = 64;

    char Peek() const { return at_ < in_.size() ? in_[at_] : '\0'; }
    bool Take(char c)
    {
        // Peek returns '\0' past the end. The bounds check stops Take('\0') from "consuming" a
        // character that is not there.
        if (Peek() != c || at_ >= in_.size())
            return false;
        ++at_;
        return true;
    }
    // White space, and the record separator that starts each json-seq object.
    void SkipBlanks()
    {
        // 0x1E is the record separator that precedes every json-seq object.
        while (at_ < in_.size() && std::strchr(" \t\r\n\x1e", in_[at_]) != nullptr)
            ++at_;
    }

    // Appends to `out` without clearing it. Characters other than escapes are copied byte for
    // byte, so UTF-8 text passes through unchanged. An unterminated string fails.
    bool String(std::string &out)
    {
        if (!Take('"'))
            return false;
        while (at_ < in_.size()) {
            const char c = in_[at_++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= in_.size())
                return false;
            const char e = in_[at_++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u':
                if (!Unicode(out))
                    return false;
                break;
            // Any other escaped character is kept as it stands.
            default: out += e; break;   // \" \\ \/
            }
        }
        return false;
    }

    // \uXXXX (the characters after "\u"), a surrogate pair taken whole.
    bool Unicode(std::string &out)
    {
        auto hex4 = [this](std::uint32_t &value) {
            // `at_` never exceeds the input size, so this subtraction cannot wrap.
            if (in_.size() - at_ < 4)
                return false;
            value = 0;
            for (int i = 0; i < 4; ++i) {
                const char c = in_[at_++];
                const int digit = (c >= '0' && c <= '9') ? c - '0'
                                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
                if (digit < 0)
                    return false;
                value = value << 4 | static_cast<std::uint32_t>(digit);
            }
            return true;
        };
        std::uint32_t cp = 0;
        if (!hex4(cp))
            return false;
        if (cp >= 0xD800 && cp < 0xDC00 && in_.substr(at_, 2) == "\\u") {
            at_ += 2;
            std::uint32_t low = 0;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        // The code point is encoded as UTF-8 in one to four bytes. For example 0xE9 gives 0xC0 | 3
        // = 0xC3, then 0x80 | 0x29 = 0xA9.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return true;
    }

    // The depth limit bounds the recursion on deeply nested input: past 64 levels the value is
    // rejected rather than risk exhausting the stack.
    bool SkipValue(int depth)
    {
        if (depth > kMaxDepth)
            return false;
        SkipBlanks();
        const char c = Peek();
        if (c == '"') {
            std::string ignored;
            return String(ignored);
        }
        // Arrays and objects share one loop; only objects read a "name": before each value.
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++at_;
            SkipBlanks();
            if (Take(close))
                return true;
            for (;;) {
                if (c == '{') {
                    std::string ignored;
                    SkipBlanks();
                    if (!String(ignored))
                        return false;
                    SkipBlanks();
                    if (!Take(':'))
                        return false;
                }
                if (!SkipValue(depth + 1))
                    return false;
                SkipBlanks();
                if (Take(close))
                    return true;
                if (!Take(','))
                    return false;
            }
        }
        // A number, true, false or null.
        const std::size_t start = at_;
        // Scalars are not checked, only delimited. Whatever runs up to a comma, closing bracket or
        // white space is accepted, as long as it is not empty.
        while (at_ < in_.size() && std::strchr(",}] \t\r\n", in_[at_]) == nullptr)
            ++at_;
        return at_ > start;
    }

    std::string_view in_;
    std::size_t at_ = 0;
};

void ReadJson(std::string_view in, JournalRecords &out)
{
    JsonScanner scanner(in);
    // Objects are numbered from 0 in the order they appear. The first text that is not an object
    // ends the reading.
    for (std::size_t entry = 0; !scanner.AtEnd(); ++entry) {
        std::optional<std::string> record;
        if (!scanner.Object(record)) {
            out.problems.push_back("entry " + std::to_string(entry) + ": not a JSON object");
            return;
        }
        if (record)
            TakeRecord(out, entry, *record);
        else
            ++out.skipped;
    }
}

} // namespace

JournalRecords ReadJournalRecords(std::string_view output)
{
    JournalRecords out;
    // Blank or empty output gives an empty result with no problems.
    const std::size_t first = output.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return out;
    if (output[first] == '{' || output[first] == '\x1e')
        ReadJson(output, out);
    else
        ReadExport(output, out);
    return out;
}

} // namespace convtaux
