#include "diagnostics/status_record_codec.h"

#include <algorithm>
#include <cstring>

namespace convtaux {
namespace {

// Offsets of the external format.
constexpr std::size_t kEnabled = 0, kTraceAll = 1, kErr2File = 2, kCode = 3, kSubCode = 4,
                      kReserved6 = 6, kPtSubCode = 8, kModuleInfo = 12, kExeName = 113,
                      kModuleName = 214, kCallPath = 315, kObjectName = 416, kObjectInfo = 517,
                      kErrText = 618, kReserved719 = 719;
constexpr std::size_t kShortStringSize = 101;

void PutU16(unsigned char *p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void PutU32(unsigned char *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint16_t GetU16(const unsigned char *p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t GetU32(const unsigned char *p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void PutShortString(unsigned char *p, const ShortString100 &s)
{
    p[0] = s.length;
    std::memcpy(p + 1, s.chars, ShortString100::kCapacity);
}

void GetShortString(const unsigned char *p, ShortString100 &s)
{
    s.length = p[0];
    std::memcpy(s.chars, p + 1, ShortString100::kCapacity);
}

} // namespace

StatusRecordBytes EncodeStatusRecord(const TPError &rec)
{
    StatusRecordBytes b{};
    b[kEnabled] = rec.Enabled;
    b[kTraceAll] = rec.TraceAll;
    b[kErr2File] = rec.Err2File;
    b[kCode] = rec.Code;
    PutU16(&b[kSubCode], rec.SubCode);
    b[kReserved6] = rec.Reserved6[0];
    b[kReserved6 + 1] = rec.Reserved6[1];
    PutU32(&b[kPtSubCode], rec.PtSubCode);
    PutShortString(&b[kModuleInfo], rec.ModuleInfo);
    PutShortString(&b[kExeName], rec.ExeName);
    PutShortString(&b[kModuleName], rec.ModuleName);
    PutShortString(&b[kCallPath], rec.CallPath);
    PutShortString(&b[kObjectName], rec.ObjectName);
    PutShortString(&b[kObjectInfo], rec.ObjectInfo);
    PutShortString(&b[kErrText], rec.ErrText);
    b[kReserved719] = rec.Reserved719;
    return b;
}

TPError DecodeStatusRecord(std::span<const unsigned char, kStatusRecordSize> b)
{
    static_assert(kErrText + kShortStringSize == kReserved719);
    TPError rec{};
    rec.Enabled = b[kEnabled];
    rec.TraceAll = b[kTraceAll];
    rec.Err2File = b[kErr2File];
    rec.Code = b[kCode];
    rec.SubCode = GetU16(&b[kSubCode]);
    rec.Reserved6[0] = b[kReserved6];
    rec.Reserved6[1] = b[kReserved6 + 1];
    rec.PtSubCode = GetU32(&b[kPtSubCode]);
    GetShortString(&b[kModuleInfo], rec.ModuleInfo);
    GetShortString(&b[kExeName], rec.ExeName);
    GetShortString(&b[kModuleName], rec.ModuleName);
    GetShortString(&b[kCallPath], rec.CallPath);
    GetShortString(&b[kObjectName], rec.ObjectName);
    GetShortString(&b[kObjectInfo], rec.ObjectInfo);
    GetShortString(&b[kErrText], rec.ErrText);
    rec.Reserved719 = b[kReserved719];
    return rec;
}

std::string_view ShortStringText(const ShortString100 &s)
{
    return {s.chars, std::min<std::size_t>(s.length, ShortString100::kCapacity)};
}

} // namespace convtaux
