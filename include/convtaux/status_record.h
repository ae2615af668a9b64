#pragma once
// TPError: the library's 720-byte status record.  Its bytes are, unchanged,
// one record of the log file and the content of one error-report slot in
// shared memory, so the layout is a file and wire format, little-endian,
// given once by the field table CONVTAUX_STATUS_RECORD_FIELDS below.  That
// table checks the in-memory struct at compile time and drives the codec
// (status_record_codec.h).
//
// Short strings hold 8-bit Windows-1252 text.  Bytes behind the length byte
// are never cleared: a reader goes by the length.
#include <convtaux/export.h>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace convtaux {

// A text argument of a library routine (a name, a text) counts up to this
// many bytes; a status record stores at most 100 of them.
inline constexpr std::size_t kShortStringCapacity = 255;

// A length byte followed by 100 character bytes.
struct ShortString100 {
    static constexpr std::size_t kCapacity = 100;
    std::uint8_t length;
    char chars[kCapacity];

    // Stores the first 100 bytes of `text`; bytes past them stay as they are.
    CONVTAUX_DIAGNOSTICS_EXPORT void Assign(std::string_view text);
    std::string_view View() const { return {chars, length}; }
};
static_assert(sizeof(ShortString100) == 101);

struct TPError {
    std::uint8_t Enabled;
    std::uint8_t TraceAll;
    std::uint8_t Err2File;
    std::uint8_t Code;
    std::uint16_t SubCode;
    std::uint8_t Reserved6[2];
    std::uint32_t PtSubCode;
    ShortString100 ModuleInfo;
    ShortString100 ExeName;
    ShortString100 ModuleName;
    ShortString100 CallPath;
    ShortString100 ObjectName;
    ShortString100 ObjectInfo;
    ShortString100 ErrText;
    std::uint8_t Reserved719;
};

// The record's fields in order: X(field, offset, width).
//   Enabled        reporting switch (non-zero = on)
//   TraceAll       bit 0: report successes too
//   Err2File       1 = log file, other = error link
//   Code           status code of the last outcome (status_code.h)
//   SubCode        which check failed (little-endian)
//   Reserved6      never written
//   PtSubCode      low 32 bits of &SubCode in the writer (little-endian)
//   ModuleInfo ... ErrText   short strings: length byte + 100 chars
//   Reserved719    never written
#define CONVTAUX_STATUS_RECORD_FIELDS(X)                                                           \
    X(Enabled, 0, 1)                                                                               \
    X(TraceAll, 1, 1)                                                                              \
    X(Err2File, 2, 1)                                                                              \
    X(Code, 3, 1)                                                                                  \
    X(SubCode, 4, 2)                                                                               \
    X(Reserved6, 6, 2)                                                                             \
    X(PtSubCode, 8, 4)                                                                             \
    X(ModuleInfo, 12, 101)                                                                         \
    X(ExeName, 113, 101)                                                                           \
    X(ModuleName, 214, 101)                                                                        \
    X(CallPath, 315, 101)                                                                          \
    X(ObjectName, 416, 101)                                                                        \
    X(ObjectInfo, 517, 101)                                                                        \
    X(ErrText, 618, 101)                                                                           \
    X(Reserved719, 719, 1)

inline constexpr std::size_t kStatusRecordSize = 720;

// Where one field lies in the 720 bytes.
struct StatusRecordField {
    std::size_t offset;
    std::size_t width;
};

#define CONVTAUX_STATUS_RECORD_FIELD_ENTRY(field, offset, width) StatusRecordField{offset, width},
inline constexpr StatusRecordField kStatusRecordFields[] = {
    CONVTAUX_STATUS_RECORD_FIELDS(CONVTAUX_STATUS_RECORD_FIELD_ENTRY)};
#undef CONVTAUX_STATUS_RECORD_FIELD_ENTRY

// True when the fields follow each other without a gap and fill the record.
constexpr bool StatusRecordFieldsTileTheRecord()
{
    std::size_t next = 0;
    for (const StatusRecordField &field : kStatusRecordFields) {
        if (field.offset != next)
            return false;
        next += field.width;
    }
    return next == kStatusRecordSize;
}

static_assert(std::endian::native == std::endian::little, "the record is little-endian");
static_assert(StatusRecordFieldsTileTheRecord());
static_assert(sizeof(TPError) == kStatusRecordSize);
#define CONVTAUX_STATUS_RECORD_FIELD_CHECK(field, offset, width)                                   \
    static_assert(offsetof(TPError, field) == (offset), #field " lies at " #offset);              \
    static_assert(sizeof(TPError::field) == (width), #field " is " #width " bytes wide");
CONVTAUX_STATUS_RECORD_FIELDS(CONVTAUX_STATUS_RECORD_FIELD_CHECK)
#undef CONVTAUX_STATUS_RECORD_FIELD_CHECK

// Build-time defaults of the library.
inline constexpr std::uint8_t CErrEnabled = 0;
inline constexpr std::uint8_t CErrTraceAll = 0;
inline constexpr std::uint8_t CErr2File = 1;

} // namespace convtaux
