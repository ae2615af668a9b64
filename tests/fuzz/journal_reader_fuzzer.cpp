// journalctl output of any content (export or JSON), as convtaux-log
// --from-journal reads it from standard input.  Checked:
//   - nothing but whole records comes out, never more than the input holds
//     (each one needs 1440 hexadecimal digits);
//   - the records read back the same from the export form of their own
//     CONVTAUX_RECORD fields, in the same order.
#include "diagnostics/journal_fields.h"
#include "diagnostics/journal_reader.h"
#include <convtaux/status_record_codec.h>
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace convtaux;
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const JournalRecords got = ReadJournalRecords(input);
    FUZZ_CHECK(got.records.size() * 1440 <= size);

    std::string again;
    for (const TPError &record : got.records)
        again += std::string(kRecordField) + "=" + RecordHex(EncodeStatusRecord(record)) + "\n\n";
    const JournalRecords back = ReadJournalRecords(again);
    FUZZ_CHECK(back.problems.empty() && back.skipped == 0);
    FUZZ_CHECK(back.records.size() == got.records.size());
    for (std::size_t i = 0; i < got.records.size(); ++i)
        FUZZ_CHECK(EncodeStatusRecord(back.records[i]) == EncodeStatusRecord(got.records[i]));
    return 0;
}
