/*
 * Reads and writes single INI values by loading the whole file, decoding it to UTF-8 and handing
 * the text to ProfileDocument. A read returns the found value or the default, both cut to the
 * buffer limit. A write checks the names and value, parses the current file, changes one line and
 * replaces the file whole through ReplaceFileContents.
 */
#include "platform/private_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/codepage_1252.h"
#include "platform/profile_document.h"
#include "platform/utf8_text.h"

namespace convtaux::platform {
namespace {

// Reads the whole regular file `file` into `bytes`.
std::error_code ReadWholeFile(const std::filesystem::path &file, std::string &bytes)
{
    // O_NONBLOCK keeps a FIFO in the file's place from blocking the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {errno, std::generic_category()};
    std::error_code error;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = {errno, std::generic_category()};
    } else if (!S_ISREG(info.st_mode)) {
        // A folder reports is_a_directory and any other non-regular type (FIFO, device, socket)
        // invalid_argument, so neither is ever read.
        error = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory
                                                           : std::errc::invalid_argument);
    } else {
        char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                error = {errno, std::generic_category()};
            // Zero is end of file; a negative count stops with its error, and callers treat any
            // error as failure whatever bytes were already appended.
            if (got <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return error;
}

std::string ThroughBuffer(std::string_view value)
{
    // The limit leaves one place of the buffer for its terminator: with kProfileBufferSize 1024,
    // at most 1023.
    return CutUtf8(value, kProfileBufferSize - 1);
}

} // namespace

std::string DecodeProfileText(std::string_view bytes)
{
    // Bytes valid as UTF-8, pure ASCII included, are kept as they are; otherwise the whole text is
    // decoded as Windows-1252.
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, const std::filesystem::path &file)
{
    std::string bytes;
    // Any read error, a missing file or a folder in its place included, yields the default rather
    // than an error.
    if (ReadWholeFile(file, bytes))
        return ThroughBuffer(defaultValue);
    const std::optional<std::string> value =
        ProfileDocument::Parse(DecodeProfileText(bytes)).Value(section, key);
    return ThroughBuffer(value ? *value : defaultValue);
}

std::optional<FileWriteError> WriteProfileString(std::string_view section, std::string_view key,
                                                 std::string_view value,
                                                 const std::filesystem::path &file)
{
    // Checked before the file is read, so invalid arguments never touch it.
    if (!IsValidSectionName(section) || !IsValidKeyName(key) || !IsValidProfileValue(value))
        return FileWriteError{FileWriteStep::CheckArguments,
                              std::make_error_code(std::errc::invalid_argument)};

    std::string bytes;
    // A missing file reads as empty text, so the write creates it with just the section and key;
    // any other error stops before anything is written.
    if (const std::error_code error = ReadWholeFile(file, bytes);
        error && error != std::errc::no_such_file_or_directory)
        return FileWriteError{FileWriteStep::ReadOldFile, error};

    ProfileDocument document = ProfileDocument::Parse(DecodeProfileText(bytes));
    document.SetValue(section, key, value);
    return ReplaceFileContents(file, document.Text());
}

} // namespace convtaux::platform
