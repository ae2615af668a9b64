/*
 * Turns status records into the aligned text listing, a one-record text form, JSON objects and
 * notes on oversized length bytes. AlignedListing keeps one width per column. Widen measures a
 * record's cells and grows those widths, and Line pads each cell to the widths reached so far, so
 * a caller widens with every record of a block before printing that block's lines. Cells builds
 * the eight column strings, and both steps use it. FormatRecordText and FormatAlignedListing are
 * built on AlignedListing, while FormatJsonRecord escapes strings for JSON on its own path.
 */
#include "diagnostics/log_listing.h"

#include <convtaux/status_record_codec.h>
#include "platform/text/codepage_1252.h"

#include <array>
#include <cstdio>
#include <utility>

namespace convtaux {
namespace {

// Pairs a field name as printed with a pointer to the member, so a loop can read the field as
// rec.*field.
struct NamedString {
    const char *name;
    const ShortString100 TPError::*field;
};

// The string fields in the order the JSON form lists them. FormatJsonRecord puts Code and SubCode
// just before ErrText.
constexpr std::array<NamedString, 5> kShownStrings = {{
    {"ExeName", &TPError::ExeName},
    {"ModuleName", &TPError::ModuleName},
    {"ObjectName", &TPError::ObjectName},
    {"CallPath", &TPError::CallPath},
    {"ErrText", &TPError::ErrText},
}};

// Two uppercase hex digits of the low byte, for example 27 gives "1B". The buffer of 3 holds the
// two digits and the terminator.
std::string Hex2(unsigned value)
{
    char buffer[3];
    std::snprintf(buffer, sizeof buffer, "%02X", value & 0xFF);
    return buffer;
}

// The UTF-8 text of a string field, control characters shown as \xNN and
// a backslash as \\.
std::string ShownText(const ShortString100 &s)
{
    // ShortStringText already limits the text to 100 bytes. A byte whose Windows-1252 code point
    // is a C0 control, DEL or in the C1 range is escaped by its raw byte value, not by its code
    // point.
    std::string out;
    for (char c : ShortStringText(s)) {
        const auto byte = static_cast<unsigned char>(c);
        const char32_t cp = platform::Cp1252ToCodePoint(byte);
        // The backslash is tested first so it is always doubled and never passed through as text.
        if (c == '\\')
            out += "\\\\";
        else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
            out += "\\x" + Hex2(byte);
        else
            out += platform::Cp1252ToUtf8(std::string_view(&c, 1));
    }
    return out;
}

// Counts UTF-8 lead bytes and skips continuation bytes (10xxxxxx). For example "é" is two bytes
// but has width 1. Each code point counts as one column.
std::size_t DisplayWidth(const std::string &utf8)
{
    std::size_t width = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++width;
    return width;
}

std::string JsonString(const ShortString100 &s)
{
    const std::string utf8 = platform::Cp1252ToUtf8(ShortStringText(s));
    std::string out = "\"";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00" + Hex2(c);
        } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            out += "\\u00" + Hex2(static_cast<unsigned char>(utf8[++i])); // C1 control
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace

// Grows only the index column, to the digit count of lastIndex. For example, 12345 gives width 5,
// so rows 0..9 are already padded to 5.
void AlignedListing::ExpectIndexesUpTo(std::uint64_t lastIndex)
{
    widths_[0] = std::max(widths_[0], std::to_string(lastIndex).size());
}

AlignedListing::Row AlignedListing::Cells(std::uint64_t index, const TPError &r)
{
    // Code and SubCode appear as decimal numbers, and the strings go through ShownText. The order
    // is the column order that Line aligns.
    return {std::to_string(index), ShownText(r.ExeName), ShownText(r.ModuleName), ShownText(r.ObjectName),
            ShownText(r.CallPath), std::to_string(r.Code), std::to_string(r.SubCode), ShownText(r.ErrText)};
}

void AlignedListing::Widen(std::uint64_t index, const TPError &rec)
{
    // Widths only grow through max, so a later, narrower record never shrinks a column.
    const Row row = Cells(index, rec);
    for (std::size_t c = 0; c < kColumns; ++c)
        widths_[c] = std::max(widths_[c], DisplayWidth(row[c]));
}

std::string AlignedListing::Line(std::uint64_t index, const TPError &rec) const
{
    // The index, Code and SubCode columns hold numbers and are right-aligned. The text columns are
    // left-aligned.
    constexpr std::array<bool, kColumns> rightAligned = {true, false, false, false, false, true, true, false};
    const Row row = Cells(index, rec);
    std::string line;
    for (std::size_t c = 0; c < kColumns; ++c) {
        const std::size_t width = DisplayWidth(row[c]);
        // The padding is zero when a cell is wider than its recorded width, as happens when Line
        // is called without a matching Widen. The row then just runs longer.
        const std::string padding(widths_[c] > width ? widths_[c] - width : 0, ' ');
        // ErrText, the last column, is never padded, and its two separating blanks are left out
        // when it is empty, so a line never ends in blanks.
        if (c + 1 == kColumns) {
            if (!row[c].empty())
                line += "  " + row[c]; // last column: no trailing blanks
            break;
        }
        if (c > 0)
            line += "  ";
        line += rightAligned[c] ? padding + row[c] : row[c] + padding;
    }
    return line;
}

std::string FormatRecordText(const TPError &rec)
{
    // A fresh listing has all widths zero, so no cell is padded. The index "0" is one character,
    // so the first two-blank separator starts at offset 1 and the record's text starts at offset
    // 3.
    const std::string line = AlignedListing().Line(0, rec);
    return line.substr(line.find("  ") + 2);   // after the index "0"
}

std::vector<std::string> FormatAlignedListing(const std::vector<TPError> &records)
{
    // Every record widens the columns before any line is built, so all lines share one set of
    // widths.
    AlignedListing listing;
    for (std::size_t i = 0; i < records.size(); ++i)
        listing.Widen(i, records[i]);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < records.size(); ++i)
        lines.push_back(listing.Line(i, records[i]));
    return lines;
}

std::string FormatJsonRecord(std::size_t index, const TPError &rec)
{
    std::string out = "{\"index\":" + std::to_string(index);
    for (const NamedString &s : kShownStrings) {
        if (std::string_view(s.name) == "ErrText")
            out += ",\"Code\":" + std::to_string(rec.Code) + ",\"SubCode\":" + std::to_string(rec.SubCode);
        // Code and SubCode are written just before ErrText, which gives the key order index, the
        // four strings, Code, SubCode, ErrText.
        out += ",\"" + std::string(s.name) + "\":" + JsonString(rec.*s.field);
    }
    return out + "}";
}

std::vector<std::string> RecordAnomalies(const TPError &rec)
{
    // All seven string fields are checked, including ModuleInfo and ObjectInfo, which the listing
    // does not show.
    constexpr std::array<NamedString, 7> all = {{
        {"ModuleInfo", &TPError::ModuleInfo},
        {"ExeName", &TPError::ExeName},
        {"ModuleName", &TPError::ModuleName},
        {"CallPath", &TPError::CallPath},
        {"ObjectName", &TPError::ObjectName},
        {"ObjectInfo", &TPError::ObjectInfo},
        {"ErrText", &TPError::ErrText},
    }};
    std::vector<std::string> notes;
    for (const NamedString &s : all) {
        const unsigned length = (rec.*s.field).length;
        // The decoder keeps the length byte as stored, so it can be up to 255, while the text
        // shown is cut to the capacity.
        if (length > ShortString100::kCapacity)
            notes.push_back(std::string(s.name) + " length " + std::to_string(length) + " is over 100");
    }
    return notes;
}

} // namespace convtaux
