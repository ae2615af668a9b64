// The C form of a decoded status record (<convtaux/report.h>).
#include <convtaux/report.h>

#include <convtaux/status_record_codec.h>
#include "platform/text/codepage_1252.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>

namespace {

using convtaux::ShortString100;

// Converts the record's Windows-1252 text to UTF-8 and copies at most N - 1 bytes. The rest of the
// array is zero-filled, so the C string is always terminated and no earlier contents remain after
// it.
template <std::size_t N>
void CopyText(const ShortString100 &field, char (&target)[N])
{
    const std::string utf8 = convtaux::platform::Cp1252ToUtf8(convtaux::ShortStringText(field));
    const std::size_t length = std::min(utf8.size(), N - 1);   // 100 characters need at most 300 bytes
    std::copy_n(utf8.data(), length, target);
    std::fill(target + length, target + N, '\0');
}

} // namespace

extern "C" size_t convtaux_record_size(void)
{
    return CONVTAUX_RECORD_SIZE;
}

extern "C" int convtaux_decode_record(const unsigned char *bytes, size_t size, struct convtaux_record *record)
{
    // Keeps the C header's size and the codec's size from drifting apart at build time.
    static_assert(CONVTAUX_RECORD_SIZE == convtaux::kStatusRecordSize);
    // Null pointers or any size other than the record's exact size are refused before anything is
    // decoded, and `record` is left untouched.
    if (bytes == nullptr || record == nullptr || size != CONVTAUX_RECORD_SIZE)
        return -EINVAL;
    try {
        const convtaux::TPError rec =
            convtaux::DecodeStatusRecord(std::span<const unsigned char, convtaux::kStatusRecordSize>(bytes, size));
        // Each field is copied one by one into the C struct rather than relying on matching
        // layouts.
        record->enabled = rec.Enabled;
        record->trace_all = rec.TraceAll;
        record->err2file = rec.Err2File;
        record->code = rec.Code;
        record->sub_code = rec.SubCode;
        CopyText(rec.ModuleInfo, record->module_info);
        CopyText(rec.ExeName, record->exe_name);
        CopyText(rec.ModuleName, record->module_name);
        CopyText(rec.CallPath, record->call_path);
        CopyText(rec.ObjectName, record->object_name);
        CopyText(rec.ObjectInfo, record->object_info);
        CopyText(rec.ErrText, record->err_text);
        // Zero means every field of `record` was written.
        return 0;
    } catch (...) {
        return -ENOMEM;   // the only thing the conversion can throw is std::bad_alloc
    }
}
