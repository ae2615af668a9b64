#include "diagnostics/log_reader.h"

#include "diagnostics/status_record_codec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>

namespace convtaux {

LogContents ReadLogFile(const std::string &path)
{
    LogContents contents;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        contents.error = std::strerror(errno);
        return contents;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        contents.error = "is a folder";
        return contents;
    }

    StatusRecordBytes buffer{};
    std::size_t filled = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            contents.error = std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
        if (filled == buffer.size()) {
            contents.records.push_back(DecodeStatusRecord(std::span<const unsigned char, kStatusRecordSize>(buffer)));
            filled = 0;
        }
    }
    ::close(fd);
    contents.tailBytes = filled;
    return contents;
}

} // namespace convtaux
