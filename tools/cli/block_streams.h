#pragma once
// Buffered input and output on file descriptors, in large blocks.  The input
// says when nothing is left in its buffer, so that a caller can flush its
// output before it waits for more: a program that talks to convtaux-cli one
// line at a time through a pipe gets each answer at once, and a large batch
// costs one read and one write per block instead of one write per line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/system_call.h"

namespace convtaux::cli {

class BlockInput {
public:
    explicit BlockInput(int descriptor);

    // The next complete line in the buffer, without its line feed; nothing
    // when the buffer holds no whole line (call Refill).
    std::optional<std::string_view> NextLine();

    // The buffered bytes not taken yet, and taking `count` of them.
    std::string_view Buffered() const;
    void Consume(std::size_t count);

    // Reads one more block, keeping the bytes not taken.  False at the end of
    // the input or on a read error (see Status).
    bool Refill();

    // Success, or the error of the read that failed; the caller words it
    // (SystemErrorText of french_messages.h).
    const platform::SysResult<void> &Status() const { return status_; }

private:
    int descriptor_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    platform::SysResult<void> status_;
};

class BlockOutput {
public:
    explicit BlockOutput(int descriptor);

    // Appends; writes the buffer out once it holds a block.
    void Append(std::string_view text);
    void Append(char c);

    // Writes out what is buffered.  False once any write has failed (see
    // Status); what is appended after that is dropped.
    bool Flush();

    // Success, or the error of the first write that failed; the caller words
    // it (SystemErrorText of french_messages.h).
    const platform::SysResult<void> &Status() const { return status_; }

private:
    int descriptor_;
    std::string buffer_;
    platform::SysResult<void> status_;
};

} // namespace convtaux::cli
