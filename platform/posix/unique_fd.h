#pragma once
// Owns one file descriptor and closes it exactly once: when it goes, when it
// is given another, or at Close(), which reports the close's own error (a
// delayed write error shows there).  Moving hands the descriptor over; the
// object moved from owns nothing.
//
//   auto fd = OpenFile(path, O_RDONLY | O_CLOEXEC);   // SysResult<UniqueFd>
//   use(fd->get());
//   if (const auto closed = fd->Close(); !closed) report(closed.error());

#include "platform/posix/system_call.h"

namespace convtaux::platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Close(); }
    UniqueFd(UniqueFd &&other) noexcept : fd_(other.Release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other) {
            Close();
            fd_ = other.Release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Success when there was nothing to close or the close succeeded; the
    // error of close(2) otherwise ("close", errno).  Owns nothing afterwards.
    SysResult<void> Close();

private:
    int fd_ = -1;
};

} // namespace convtaux::platform
