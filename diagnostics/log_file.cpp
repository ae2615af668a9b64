#include "diagnostics/log_file.h"

#include "diagnostics/status_record_codec.h"
#include "platform/codepage_1252.h"
#include "platform/message_box.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace convtaux {
namespace {

constexpr std::size_t kExtensionLength = 3;
constexpr const char *kCreateFailed = " Création du fichier d'erreur IMPOSSIBLE !";
constexpr const char *kWriteFailed = " Ecriture dans le fichier d'erreur IMPOSSIBLE !";

enum class AppendResult { Written, CannotOpen, CannotWrite };

// Owns a file descriptor; closing reports its own failure.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return fd_; }
    bool Close()
    {
        if (fd_ < 0)
            return true;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_;
};

bool LockExclusive(int fd)
{
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool WriteAllAt(int fd, const unsigned char *data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

AppendResult AppendRecord(const std::string &path, const TPError &rec)
{
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return AppendResult::CannotOpen;
    // Without the lock (a file system that has none) the record is still
    // written, as it would be by a single writer.
    LockExclusive(file.get());
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || st.st_size < 0)
        return AppendResult::CannotOpen;
    const off_t wholeRecords = st.st_size / static_cast<off_t>(sizeof(TPError));
    const off_t position = wholeRecords * static_cast<off_t>(sizeof(TPError));

    const StatusRecordBytes bytes = EncodeStatusRecord(rec);
    const bool written = WriteAllAt(file.get(), bytes.data(), bytes.size(), position);
    const bool closed = file.Close(); // also releases the lock
    return written && closed ? AppendResult::Written : AppendResult::CannotWrite;
}

} // namespace

bool FForceExt(std::string &name, std::uint16_t maxLen, std::string_view ext)
{
    const std::string_view e = ext.substr(0, std::min(ext.size(), kExtensionLength));
    const std::size_t length = name.size();
    const bool hasExtension = length >= 4 && name[length - 4] == '.';
    const std::size_t start = hasExtension ? length - 2 : length + 2; // 1-based
    const std::size_t newLength = start + e.size() - 1;
    if (newLength + 1 > maxLen)
        return false;
    std::string result = hasExtension ? name.substr(0, start - 1) : name + '.';
    result += e;
    name = std::move(result);
    return true;
}

std::string LogFileName(const TPError &rec)
{
    if (rec.ExeName.length == 0)
        return "Unknow.LOG";
    std::string name(rec.ExeName.View());
    FForceExt(name, 256, "LOG");
    return name;
}

bool FWriteErrFile(const TPError &rec) noexcept
{
    AppendResult result = AppendResult::CannotOpen;
    try {
        result = AppendRecord(platform::Cp1252ToUtf8(LogFileName(rec)), rec);
    } catch (...) {
        result = AppendResult::CannotOpen;
    }
    if (result == AppendResult::Written)
        return true;
    try {
        platform::ShowMessage(result == AppendResult::CannotOpen ? kCreateFailed : kWriteFailed);
    } catch (...) {
    }
    return false;
}

} // namespace convtaux
