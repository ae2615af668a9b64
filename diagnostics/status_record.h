#pragma once
// TPError: the library's 720-byte status record.  Its bytes are, unchanged,
// one record of the log file and the content of one error-report slot in
// shared memory, so the layout below is a file and wire format:
//
//   offset  width  field
//        0      1  Enabled        reporting switch (non-zero = on)
//        1      1  TraceAll       bit 0: report successes too
//        2      1  Err2File       1 = log file, other = error link
//        3      1  Code           status code of the last outcome
//        4      2  SubCode        which check failed (little-endian)
//        6      2  reserved       never written
//        8      4  PtSubCode      low 32 bits of &SubCode in the writer
//       12    101  ModuleInfo     short string: length byte + 100 chars
//      113    101  ExeName
//      214    101  ModuleName
//      315    101  CallPath
//      416    101  ObjectName
//      517    101  ObjectInfo
//      618    101  ErrText
//      719      1  reserved
//
// Short strings hold 8-bit Windows-1252 text.  Bytes behind the length byte
// are never cleared: a reader goes by the length.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace convtaux {

// A length byte followed by 100 character bytes.
struct ShortString100 {
    static constexpr std::size_t kCapacity = 100;
    std::uint8_t length;
    char chars[kCapacity];

    // Stores the first 100 bytes of `text`; bytes past them stay as they are.
    void Assign(std::string_view text);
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

static_assert(std::endian::native == std::endian::little, "the record is little-endian");
static_assert(sizeof(TPError) == 720);
static_assert(offsetof(TPError, Enabled) == 0);
static_assert(offsetof(TPError, TraceAll) == 1);
static_assert(offsetof(TPError, Err2File) == 2);
static_assert(offsetof(TPError, Code) == 3);
static_assert(offsetof(TPError, SubCode) == 4);
static_assert(offsetof(TPError, Reserved6) == 6);
static_assert(offsetof(TPError, PtSubCode) == 8);
static_assert(offsetof(TPError, ModuleInfo) == 12);
static_assert(offsetof(TPError, ExeName) == 113);
static_assert(offsetof(TPError, ModuleName) == 214);
static_assert(offsetof(TPError, CallPath) == 315);
static_assert(offsetof(TPError, ObjectName) == 416);
static_assert(offsetof(TPError, ObjectInfo) == 517);
static_assert(offsetof(TPError, ErrText) == 618);
static_assert(offsetof(TPError, Reserved719) == 719);

// Build-time defaults of the library.
inline constexpr std::uint8_t CErrEnabled = 0;
inline constexpr std::uint8_t CErrTraceAll = 0;
inline constexpr std::uint8_t CErr2File = 1;

} // namespace convtaux
