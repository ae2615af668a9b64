/*
 * Opens a path, or wraps standard input, as an InputFile, records a regular file's size once at
 * creation, and reads either in sequence or at offsets. Open opens without blocking so a FIFO does
 * not wait for a writer, refuses folders with EISDIR, then clears O_NONBLOCK so later reads block.
 * Standard input is wrapped unowned, and the destructor releases its descriptor instead of closing
 * it.
 */
#include "platform/posix/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convtaux::platform {
namespace {

// Empty for a failed fstat, anything but a regular file, or a negative size, so RegularFileSize
// stays empty for pipes and terminals.
std::optional<std::uint64_t> RegularSize(int fd)
{
    struct stat st {};
    if (!SystemCall("fstat", [&] { return ::fstat(fd, &st); }) || !S_ISREG(st.st_mode) || st.st_size < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

} // namespace

SysResult<InputFile> InputFile::Open(const std::string &path)
{
    // O_NONBLOCK: opening a FIFO does not wait for a writer to appear.
    const auto opened = SystemCall("open", [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
    if (!opened)
        return opened.error();
    UniqueFd fd(*opened);
    struct stat st {};
    if (!SystemCall("fstat", [&] { return ::fstat(fd.get(), &st); }))
        return SystemError{"fstat", errno};
    if (S_ISDIR(st.st_mode))
        return SystemError{"open", EISDIR};
    // Reads wait for data again; a FIFO without a writer reads as its end.
    const auto flags = SystemCall("fcntl", [&] { return ::fcntl(fd.get(), F_GETFL); });
    if (!flags)
        return flags.error();
    if (const auto set = SystemCall("fcntl", [&] { return ::fcntl(fd.get(), F_SETFL, *flags & ~O_NONBLOCK); }); !set)
        return set.error();
    InputFile file(std::move(fd), true);
    file.regularSize_ = RegularSize(file.fd_.get());
    return file;
}

InputFile InputFile::StandardInput()
{
    InputFile file(UniqueFd(STDIN_FILENO), false);
    file.regularSize_ = RegularSize(STDIN_FILENO);
    return file;
}

InputFile::~InputFile()
{
    if (!owned_)
        fd_.Release();
}

SysResult<std::size_t> InputFile::Read(std::span<unsigned char> into)
{
    const auto n = SystemCall("read", [&] { return ::read(fd_.get(), into.data(), into.size()); });
    if (!n)
        return n.error();
    return static_cast<std::size_t>(*n);
}

SysResult<std::size_t> InputFile::ReadAt(std::span<unsigned char> into, std::uint64_t offset)
{
    std::size_t filled = 0;
    // pread may return fewer bytes than asked, so it loops: with 100 bytes asked and 60 read, the
    // next call asks for 40 at offset+60. A 0 return is the end of the file and yields the short
    // count.
    while (filled < into.size()) {
        const auto n = SystemCall("pread", [&] {
            return ::pread(fd_.get(), into.data() + filled, into.size() - filled,
                           static_cast<off_t>(offset + filled));
        });
        if (!n)
            return n.error();
        if (*n == 0)
            break;
        filled += static_cast<std::size_t>(*n);
    }
    return filled;
}

} // namespace convtaux::platform
