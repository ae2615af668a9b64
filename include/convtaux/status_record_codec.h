#pragma once
// Field-by-field conversion between the 720 bytes of a status record on disk
// or in shared memory and a TPError in memory (docs/formats/status-record.md).
// It goes by the field table of status_record.h and little-endian byte order,
// never by the compiler's layout, so readers of the format need nothing else.
//
//   std::array<unsigned char, 720> bytes = EncodeStatusRecord(rec);
//   // bytes[3] == rec.Code, bytes[4] == low byte of SubCode,
//   // bytes[214] == length of ModuleName, bytes[215..] its characters
//   TPError back = DecodeStatusRecord(bytes);   // equal to rec, byte for byte

#include <convtaux/export.h>
#include <convtaux/status_record.h>

#include <array>
#include <cstddef>
#include <span>

namespace convtaux {

using StatusRecordBytes = std::array<unsigned char, kStatusRecordSize>;

CONVTAUX_DIAGNOSTICS_EXPORT StatusRecordBytes EncodeStatusRecord(const TPError &rec);

// Every byte is kept as it is, a length byte above 100 included: a reader
// that shows a string must clamp it (see ShortStringText).
CONVTAUX_DIAGNOSTICS_EXPORT TPError DecodeStatusRecord(std::span<const unsigned char, kStatusRecordSize> bytes);

// The characters of a short string, its length clamped to the capacity.
CONVTAUX_DIAGNOSTICS_EXPORT std::string_view ShortStringText(const ShortString100 &s);

} // namespace convtaux
