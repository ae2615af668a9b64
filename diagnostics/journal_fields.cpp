/*
 * Turns a status record into journal fields and back. JournalFields lists each part of the record
 * as NAME=value, adding the context's time and log path and a priority from JournalPriority. The
 * whole record is added as hexadecimal via RecordHex, which RecordFromHex reverses so that a
 * journal reader can rebuild the exact bytes. JournalTime formats the UTC timestamp put in the
 * context.
 */
#include "diagnostics/journal_fields.h"

#include "diagnostics/log_listing.h"
#include <convtaux/status_code.h>
#include "platform/text/codepage_1252.h"

#include <cstdio>
#include <ctime>

namespace convtaux {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Accepts both letter cases, although RecordHex only writes lower case. -1 marks a non-hex
// character, which makes RecordFromHex fail.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Text(const ShortString100 &s)
{
    return platform::Cp1252ToUtf8(ShortStringText(s));
}

// One journal field is "NAME=value", reserved up front so it is built in a single allocation.
std::string Field(std::string_view name, std::string_view value)
{
    std::string field;
    field.reserve(name.size() + 1 + value.size());
    field.append(name).append("=").append(value);
    return field;
}

} // namespace

int JournalPriority(std::uint8_t code)
{
    // syslog levels: 2 critical, 3 error, 4 warning, 5 notice, 6 info.
    switch (static_cast<StatusCode>(code)) {
    case StatusCode::Success:
        return 6;   // reported only where successes are traced
    case StatusCode::NoOutcomeYet:
        return 5;   // no routine reports it; a record that holds it is odd, not a failure
    case StatusCode::InvalidArgument:
        return 4;   // a call was refused; nothing the library holds broke
    case StatusCode::CreationFailed:
        return 2;   // the library lacks an object or memory it needs to work at all
    case StatusCode::ExceptionCaught:
    case StatusCode::NotInitialised:
    case StatusCode::MissingPointer:
        return 3;
    }
    // Also reached by any byte that names no enumerator, since the cast from the raw code does not
    // validate it.
    return 3;       // a code this library does not produce: a failure of another writer
}

std::vector<std::string> JournalFields(const TPError &rec, const JournalEntryContext &context)
{
    // The order is only the listing order; each field carries its own name.
    return {
        Field("MESSAGE", FormatRecordText(rec)),
        Field("PRIORITY", std::to_string(JournalPriority(rec.Code))),
        Field("SYSLOG_IDENTIFIER", kJournalIdentifier),
        Field("CONVTAUX_CODE", std::to_string(rec.Code)),
        Field("CONVTAUX_SUB_CODE", std::to_string(rec.SubCode)),
        Field("CONVTAUX_EXE", Text(rec.ExeName)),
        Field("CONVTAUX_MODULE", Text(rec.ModuleName)),
        Field("CONVTAUX_OBJECT", Text(rec.ObjectName)),
        Field("CONVTAUX_PROCEDURES", Text(rec.CallPath)),
        Field("CONVTAUX_TEXT", Text(rec.ErrText)),
        Field("CONVTAUX_MODULE_INFO", Text(rec.ModuleInfo)),
        Field("CONVTAUX_OBJECT_INFO", Text(rec.ObjectInfo)),
        Field("CONVTAUX_ENABLED", std::to_string(rec.Enabled)),
        Field("CONVTAUX_TRACE_ALL", std::to_string(rec.TraceAll)),
        Field("CONVTAUX_ERR2FILE", std::to_string(rec.Err2File)),
        Field("CONVTAUX_TIME", context.time),
        Field("CONVTAUX_LOG", context.log),
        Field(kRecordField, RecordHex(EncodeStatusRecord(rec))),
    };
}

std::string JournalTime(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(when.time_since_epoch()).count();
    // Integer division truncates toward zero, so times before the epoch give a negative remainder
    // that is corrected below.
    std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
    long fraction = static_cast<long>(micros % 1'000'000);
    // Example: one microsecond before the epoch gives seconds 0 and fraction -1. That becomes
    // seconds -1 and fraction 999999, i.e. "1969-12-31T23:59:59.999999Z".
    if (fraction < 0) {
        fraction += 1'000'000;
        --seconds;
    }
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    // strftime returns the number of characters written, so the string is built from that length
    // rather than from a terminator.
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char micro[16];
    // Zero-padded to six digits: a fraction of 123 gives ".000123Z".
    std::snprintf(micro, sizeof micro, ".%06ldZ", fraction);
    return std::string(text, length) + micro;
}

std::string RecordHex(const StatusRecordBytes &bytes)
{
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        // The high nibble is written first: byte 0xA7 gives "a7".
        hex += kHexDigits[byte >> 4];
        hex += kHexDigits[byte & 0x0F];
    }
    return hex;
}

std::optional<StatusRecordBytes> RecordFromHex(std::string_view hex)
{
    StatusRecordBytes bytes{};
    // Any length but exactly two digits per byte is refused before any digit is read.
    if (hex.size() != bytes.size() * 2)
        return std::nullopt;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For example "a7" gives high 10, low 7, and byte 0xA7.
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return bytes;
}

} // namespace convtaux
