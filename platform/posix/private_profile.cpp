#include "platform/posix/private_profile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "platform/posix/atomic_file.h"
#include "platform/posix/file_io.h"
#include "platform/text/utf8_text.h"

namespace convtaux::platform {
namespace {

// The bytes of the whole regular file `file`.
SysResult<std::string> ReadWholeFile(const std::filesystem::path &file)
{
    // O_NONBLOCK keeps a FIFO in the file's place from blocking the open.
    const auto opened = OpenFile(file.string(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (!opened)
        return opened.error();
    struct stat info {};
    if (::fstat(opened->get(), &info) != 0)
        return SystemError{"fstat", errno, file.string()};
    if (!S_ISREG(info.st_mode))
        return SystemError{"read", S_ISDIR(info.st_mode) ? EISDIR : EINVAL, file.string()};
    // One read of the size the file has, then more if it grew meanwhile.
    // The room left over lets the few lines a save adds go in place,
    // without a second copy of a large file.
    constexpr std::size_t kRoomForChanges = 64 * 1024;
    return ReadAll(opened->get(), static_cast<std::size_t>(info.st_size) + kRoomForChanges);
}

std::string ThroughBuffer(std::string_view value)
{
    return CutUtf8(value, kProfileBufferSize - 1);
}

bool CanWrite(std::string_view section, std::string_view key, std::string_view value)
{
    return IsValidSectionName(section) && IsValidKeyName(key) && IsValidProfileValue(value);
}

} // namespace

PrivateProfileFile::PrivateProfileFile(std::filesystem::path file) : file_(std::move(file))
{
    auto bytes = ReadWholeFile(file_);
    if (bytes)
        document_ = ProfileDocument::Parse(std::move(*bytes));
    else if (bytes.error().code != ENOENT)
        read_ = bytes.error();
}

std::string PrivateProfileFile::Read(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const
{
    const std::optional<std::string> value = document_.Value(section, key);
    return ThroughBuffer(value ? *value : defaultValue);
}

SysResult<void> PrivateProfileFile::Write(std::string_view section, std::string_view key,
                                          std::string_view value)
{
    if (!CanWrite(section, key, value))
        return SystemError{file_write_step::kCheckArguments, EINVAL};
    if (!read_)
        return SystemError{file_write_step::kReadOldFile, read_.error().code};
    document_.SetValue(section, key, value);
    std::string storage;
    const auto pieces = document_.FilePieces(storage);
    return ReplaceFileContents(file_, pieces);
}

std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, const std::filesystem::path &file)
{
    return PrivateProfileFile(file).Read(section, key, defaultValue);
}

SysResult<void> WriteProfileString(std::string_view section, std::string_view key,
                                   std::string_view value, const std::filesystem::path &file)
{
    // Names and values are checked before the file is read.
    if (!CanWrite(section, key, value))
        return SystemError{file_write_step::kCheckArguments, EINVAL};
    return PrivateProfileFile(file).Write(section, key, value);
}

} // namespace convtaux::platform
