// Log files of any content: the input is a log file, read back by
// ReadLogFile and shown by the listings of the log reader.  Checked:
//   - whole 720-byte records and the tail are counted as the file holds them;
//   - each record decodes and encodes back to its own 720 bytes;
//   - the aligned listing has one line per record, valid UTF-8 without any
//     control character (a log file cannot drive the terminal);
//   - each JSON line is a JSON object whose numbers and texts are the record's.
#include "diagnostics/log_listing.h"
#include "diagnostics/log_reader.h"
#include <convtaux/status_record_codec.h>
#include "platform/text/codepage_1252.h"
#include "platform/posix/record_file.h"
#include "tests/fuzz/fuzz_check.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace convtaux;

// The log file lives in memory (a memfd), opened by ReadLogFile through its
// /proc path like any file: no disk in the loop.
class ScratchLog {
public:
    ScratchLog() : fd_(::memfd_create("fuzz_status_record.LOG", MFD_CLOEXEC))
    {
        FUZZ_CHECK(fd_ >= 0);
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    void Write(const std::uint8_t *data, std::size_t size)
    {
        FUZZ_CHECK(::ftruncate(fd_, 0) == 0);
        FUZZ_CHECK(size == 0 || ::pwrite(fd_, data, size, 0) == static_cast<ssize_t>(size));
    }
    const std::string &Path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

bool HasControlCharacter(const std::string &utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (const QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return true;
    return false;
}

QString FieldText(const ShortString100 &s)
{
    return QString::fromStdString(platform::Cp1252ToUtf8(ShortStringText(s)));
}

void CheckJson(std::size_t index, const TPError &rec)
{
    const std::string json = FormatJsonRecord(index, rec);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError && doc.isObject());
    const QJsonObject object = doc.object();
    FUZZ_CHECK(object.value("index").toInteger() == static_cast<qint64>(index));
    FUZZ_CHECK(object.value("Code").toInteger() == rec.Code);
    FUZZ_CHECK(object.value("SubCode").toInteger() == rec.SubCode);
    FUZZ_CHECK(object.value("ExeName").toString() == FieldText(rec.ExeName));
    FUZZ_CHECK(object.value("ModuleName").toString() == FieldText(rec.ModuleName));
    FUZZ_CHECK(object.value("ObjectName").toString() == FieldText(rec.ObjectName));
    FUZZ_CHECK(object.value("CallPath").toString() == FieldText(rec.CallPath));
    FUZZ_CHECK(object.value("ErrText").toString() == FieldText(rec.ErrText));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static ScratchLog scratch;
    scratch.Write(data, size);
    const LogContents log = ReadLogFile(scratch.Path());
    FUZZ_CHECK(log.error.empty());
    FUZZ_CHECK(log.tailBytes == size % kStatusRecordSize);

    // Every whole record of the file is either read back byte for byte, in
    // file order, or a filler record (last byte platform::kRecordFillerByte)
    // that is skipped and counted.
    std::vector<std::size_t> kept;
    for (std::size_t at = 0; at + kStatusRecordSize <= size; at += kStatusRecordSize) {
        if (data[at + kStatusRecordSize - 1] != platform::kRecordFillerByte)
            kept.push_back(at);
    }
    FUZZ_CHECK(log.records.size() == kept.size());
    FUZZ_CHECK(log.fillerRecords == size / kStatusRecordSize - kept.size());

    for (std::size_t i = 0; i < log.records.size(); ++i) {
        const std::span<const unsigned char, kStatusRecordSize> bytes(data + kept[i], kStatusRecordSize);
        const StatusRecordBytes encoded = EncodeStatusRecord(log.records[i]);
        FUZZ_CHECK(std::equal(encoded.begin(), encoded.end(), bytes.begin()));
        const StatusRecordBytes again = EncodeStatusRecord(DecodeStatusRecord(bytes));
        FUZZ_CHECK(again == encoded);
        CheckJson(i, log.records[i]);
        RecordAnomalies(log.records[i]);
    }

    const std::vector<std::string> lines = FormatAlignedListing(log.records);
    FUZZ_CHECK(lines.size() == log.records.size());
    for (const std::string &line : lines) {
        FUZZ_CHECK(platform::IsValidUtf8(line));
        FUZZ_CHECK(!HasControlCharacter(line));
    }
    return 0;
}
