/*
 * Reads a descriptor into one byte buffer and hands out lines or raw bytes from the window
 * begin_..end_, while output is gathered in a string and written out once it holds a block. Refill
 * moves the untaken bytes to the front and may resize the buffer, so any view already handed out
 * is good only until the next Refill.
 */
#include "tools/cli/block_streams.h"

#include <cstring>

#include "platform/posix/file_io.h"

namespace convtaux::cli {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

} // namespace

BlockInput::BlockInput(int descriptor) : descriptor_(descriptor), buffer_(kBlockSize) {}

std::optional<std::string_view> BlockInput::NextLine()
{
    const char *start = buffer_.data() + begin_;
    const void *feed = std::memchr(start, '\n', end_ - begin_);
    if (feed == nullptr)
        return std::nullopt;
    const std::size_t length = std::size_t(static_cast<const char *>(feed) - start);
    // Moves past the line feed as well, so the next call starts on the following line.
    begin_ += length + 1;
    return std::string_view(start, length);
}

std::string_view BlockInput::Buffered() const
{
    return {buffer_.data() + begin_, end_ - begin_};
}

void BlockInput::Consume(std::size_t count)
{
    begin_ += count;
}

bool BlockInput::Refill()
{
    if (!status_)
        return false;
    // Keep the bytes not taken at the front; grow only for a line longer
    // than a block.
    const std::size_t kept = end_ - begin_;
    if (begin_ > 0 && kept > 0)
        std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    // With less than half a block of room left, the buffer doubles: a 64 KiB buffer holding a 40
    // KiB partial line grows to 128 KiB before the read.
    if (buffer_.size() - end_ < kBlockSize / 2)
        buffer_.resize(buffer_.size() * 2);
    const auto got = platform::ReadBlock(descriptor_, buffer_.data() + end_, buffer_.size() - end_);
    if (!got) {
        status_ = got.error();
        return false;
    }
    end_ += *got;
    // A read of zero bytes is the end of the input; it returns false while status_ stays a
    // success.
    return *got > 0;
}

BlockOutput::BlockOutput(int descriptor) : descriptor_(descriptor)
{
    buffer_.reserve(kBlockSize + 256);
}

void BlockOutput::Append(std::string_view text)
{
    buffer_ += text;
    if (buffer_.size() >= kBlockSize)
        Flush();
}

void BlockOutput::Append(char c)
{
    buffer_ += c;
    if (buffer_.size() >= kBlockSize)
        Flush();
}

bool BlockOutput::Flush()
{
    if (status_ && !buffer_.empty())
        status_ = platform::WithoutValue(platform::WriteAll(descriptor_, std::string_view(buffer_)));
    // The buffer is cleared even after a failed write, so later appends are dropped instead of
    // piling up.
    buffer_.clear();
    return static_cast<bool>(status_);
}

} // namespace convtaux::cli
