#pragma once
// Owns one file descriptor and closes it when it goes; Close() reports
// whether the close itself succeeded (a delayed write error shows there).
//
//   UniqueFd fd(::open(...));
//   if (!fd) ...;  use(fd.get());  bool ok = fd.Close();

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
    // True when there was nothing to close or the close succeeded.
    bool Close();

private:
    int fd_ = -1;
};

} // namespace convtaux::platform
