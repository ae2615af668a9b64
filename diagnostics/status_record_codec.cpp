/*
 * Converts a TPError to the fixed-size byte record and back. CONVTAUX_STATUS_RECORD_FIELDS expands
 * once per field with that field's offset, and the PutField or GetField overload is chosen by the
 * member's type. Integers are little-endian whatever the host order. A string is its length byte
 * followed by all 100 characters, so bytes past the length round-trip unchanged.
 */
#include <convtaux/status_record_codec.h>

#include <algorithm>
#include <cstring>

namespace convtaux {
namespace {

// One writer and one reader per field type; the field table says where.
void PutField(unsigned char *p, std::uint8_t v) { p[0] = v; }

void PutField(unsigned char *p, std::uint16_t v)
{
    // Low byte first: 0x1234 is stored as 34 12.
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void PutField(unsigned char *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void PutField(unsigned char *p, const std::uint8_t (&v)[2]) { std::memcpy(p, v, sizeof v); }
void PutField(unsigned char *p, const ShortString100 &s)
{
    p[0] = s.length;
    std::memcpy(p + 1, s.chars, ShortString100::kCapacity);
}

void GetField(const unsigned char *p, std::uint8_t &v) { v = p[0]; }
void GetField(const unsigned char *p, std::uint16_t &v)
{
    v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void GetField(const unsigned char *p, std::uint32_t &v)
{
    v = 0;
    // Reads p[3] down to p[0], shifting left each time, so p[0] ends up lowest. For example, 78 56
    // 34 12 gives 0x12345678.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
}

void GetField(const unsigned char *p, std::uint8_t (&v)[2]) { std::memcpy(v, p, sizeof v); }
void GetField(const unsigned char *p, ShortString100 &s)
{
    // The length byte is copied unchecked and may be over 100.
    s.length = p[0];
    std::memcpy(s.chars, p + 1, ShortString100::kCapacity);
}

} // namespace

StatusRecordBytes EncodeStatusRecord(const TPError &rec)
{
    // b is zero-initialised, so any byte no field writes stays 0.
    StatusRecordBytes b{};
#define CONVTAUX_ENCODE_FIELD(field, offset, width) PutField(&b[offset], rec.field);
    CONVTAUX_STATUS_RECORD_FIELDS(CONVTAUX_ENCODE_FIELD)
#undef CONVTAUX_ENCODE_FIELD
    return b;
}

TPError DecodeStatusRecord(std::span<const unsigned char, kStatusRecordSize> b)
{
    TPError rec{};
#define CONVTAUX_DECODE_FIELD(field, offset, width) GetField(&b[offset], rec.field);
    CONVTAUX_STATUS_RECORD_FIELDS(CONVTAUX_DECODE_FIELD)
#undef CONVTAUX_DECODE_FIELD
    return rec;
}

std::string_view ShortStringText(const ShortString100 &s)
{
    // The length is capped at the capacity, so a length byte of 200 gives 100 characters.
    return {s.chars, std::min<std::size_t>(s.length, ShortString100::kCapacity)};
}

} // namespace convtaux
