#pragma once
// One seam over the C library's system calls: every layer of this folder calls
// the system through SystemCall(), which retries on EINTR and turns the usual
// "-1 and errno" into a typed result.
//
//   auto fd = SystemCall("open", [&] { return ::open(path, O_RDONLY); });
//   if (!fd) log(fd.error().Describe());        // "open: No such file or directory"
//   else     use(*fd);

#include <cerrno>
#include <string>
#include <utility>
#include <variant>

namespace convtaux::platform {

// A failed system call: its name, the errno it left and, where it helps the
// reader, the file or folder it was about.
struct SystemError {
    const char *call = "";
    int code = 0;
    std::string path = {};

    // "open /tmp/x: No such file or directory", in English.
    std::string Describe() const;
};

// The C library's text of an errno value, in English whatever the user's
// locale ("No such file or directory"): the programs that show it speak
// English, and a program that sets its locale would otherwise get the text
// in the user's language.
std::string EnglishErrorText(int code);

// Either a value or the error of the call that should have produced it.
template <typename T>
class SysResult {
public:
    SysResult(T value) : state_(std::move(value)) {}
    SysResult(SystemError error) : state_(error) {}

    explicit operator bool() const { return state_.index() == 0; }
    const T &operator*() const { return std::get<0>(state_); }
    T &operator*() { return std::get<0>(state_); }
    const T *operator->() const { return &std::get<0>(state_); }
    T *operator->() { return &std::get<0>(state_); }
    const SystemError &error() const { return std::get<1>(state_); }

private:
    std::variant<T, SystemError> state_;
};

// Success without a value, or the error of the call that failed.
//
//   SysResult<void> Sync(int fd);
//   if (const auto synced = Sync(fd); !synced) return synced.error();
//   return {};                                   // success
template <>
class SysResult<void> {
public:
    SysResult() = default;
    SysResult(SystemError error) : error_(std::move(error)), failed_(true) {}

    explicit operator bool() const { return !failed_; }
    const SystemError &error() const { return error_; }

private:
    SystemError error_;
    bool failed_ = false;
};

// The outcome of `result` without its value.
template <typename T>
SysResult<void> WithoutValue(const SysResult<T> &result)
{
    if (!result)
        return result.error();
    return {};
}

// Runs `call` until it does not fail with EINTR.  A result of -1 (or a null
// pointer result equal to `failure`) becomes a SystemError carrying errno.
template <typename F>
auto SystemCall(const char *name, F &&call) -> SysResult<decltype(call())>
{
    for (;;) {
        auto result = call();
        if (result != static_cast<decltype(result)>(-1))
            return result;
        if (errno != EINTR)
            return SystemError{name, errno};
    }
}

} // namespace convtaux::platform
