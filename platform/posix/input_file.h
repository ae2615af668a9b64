#pragma once
// A file, FIFO or standard input read from start to end in large blocks.
//
//   auto in = InputFile::Open("convtaux.LOG");      // or InputFile::StandardInput()
//   if (!in) fail(in.error());                     // a folder: EISDIR
//   while (*(n = in->Read(buffer)) > 0) ...;       // 0 at the end
//
// Open() does not wait for anything: a FIFO is opened without waiting for a
// writer, and one that has no writer reads as empty.  Reads then block as
// usual until data or the end comes.

#include "platform/posix/system_call.h"
#include "platform/posix/unique_fd.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace convtaux::platform {

class InputFile {
public:
    static SysResult<InputFile> Open(const std::string &path);
    static InputFile StandardInput();

    InputFile(InputFile &&other) noexcept = default;
    InputFile &operator=(InputFile &&other) = delete;
    ~InputFile();

    // Reads up to into.size() bytes; 0 at the end.
    SysResult<std::size_t> Read(std::span<unsigned char> into);
    // Reads into.size() bytes from byte `offset` of a regular file (fewer
    // only at its end), without moving the position Read uses.
    SysResult<std::size_t> ReadAt(std::span<unsigned char> into, std::uint64_t offset);
    // The size of a regular file when it was opened; nothing for others.
    std::optional<std::uint64_t> RegularFileSize() const { return regularSize_; }

private:
    InputFile(UniqueFd fd, bool owned) : fd_(std::move(fd)), owned_(owned) {}

    UniqueFd fd_;
    bool owned_ = true;   // standard input is read, never closed
    std::optional<std::uint64_t> regularSize_;
};

} // namespace convtaux::platform
