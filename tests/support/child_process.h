#pragma once
// Runs part of a test in a forked child, for what must not touch the test
// process: a private mount namespace, another user, resource limits.
//
//   const ChildOutcome outcome = RunInChild([&]() -> std::string {
//       if (MakeFolderUnwritable(folder).empty())
//           return SkipChild("no way to make a folder read-only for root");
//       return WriteSomething() ? "the write succeeded" : "";
//   });
//   if (outcome.skipped) GTEST_SKIP() << outcome.message;
//   EXPECT_EQ(outcome.message, "");
//
// The body returns "" when its checks held, otherwise what went wrong.  The
// child ends with _exit, so nothing of the test framework runs in it twice.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

namespace convtaux::test {

struct ChildOutcome {
    bool skipped = false;
    std::string message;  // "" when the child's checks held
};

inline constexpr std::string_view kSkipMark = "\x01skip:";

inline std::string SkipChild(const std::string &reason) { return std::string(kSkipMark) + reason; }

inline ChildOutcome RunInChild(const std::function<std::string()> &body)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {false, "pipe failed"};
    const pid_t pid = ::fork();
    if (pid < 0)
        return {false, "fork failed"};
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        try {
            result = body();
        } catch (const std::exception &e) {
            result = std::string("exception in child: ") + e.what();
        } catch (...) {
            result = "unknown exception in child";
        }
        std::string_view rest = result;
        while (!rest.empty()) {
            const ssize_t n = ::write(fds[1], rest.data(), rest.size());
            if (n <= 0)
                break;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        message.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {false, "child ended abnormally (status " + std::to_string(status) + ")"};
    if (message.starts_with(kSkipMark))
        return {true, message.substr(kSkipMark.size())};
    return {false, message};
}

// In a child: a mount namespace of its own whose mounts do not reach the
// parent.  Needs CAP_SYS_ADMIN (root).
inline bool EnterPrivateMountNamespace()
{
    return ::unshare(CLONE_NEWNS) == 0
           && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// In a child: makes `folder` refuse writes in a way root cannot pass, and
// names the means used; "" when none is available.
//  - a read-only bind mount of the folder over itself in a private mount
//    namespace (the files stay readable);
//  - as root without that: the child becomes uid/gid 65534 without groups,
//    and the folder's regular files are made readable to it;
//  - as an ordinary user, permission bits suffice: the folder becomes 0555.
inline std::string MakeFolderUnwritable(const std::filesystem::path &folder)
{
    if (EnterPrivateMountNamespace()
        && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0
        && ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0)
        return "read-only mount";
    if (::geteuid() == 0) {
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.is_regular_file(ec))
                ::chmod(entry.path().c_str(), 0644);
        }
        ::chmod(folder.c_str(), 0755);
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0
            && ::access(folder.c_str(), W_OK) != 0)
            return "uid 65534";
        return "";
    }
    return ::chmod(folder.c_str(), 0555) == 0 && ::access(folder.c_str(), W_OK) != 0
               ? "permission bits"
               : "";
}

// In a child: runs the rest of the child as an ordinary user, for checks of
// permission bits (root passes them all).  As root, `folder` and everything in
// it are first given to uid/gid 65534, then the child becomes that user
// without supplementary groups; as an ordinary user there is nothing to do.
// Names the user taken, or "" when that failed.
inline std::string BecomeOrdinaryUser(const std::filesystem::path &folder)
{
    if (::geteuid() != 0)
        return "uid " + std::to_string(::geteuid());
    std::error_code ec;
    if (::lchown(folder.c_str(), 65534, 65534) != 0)
        return "";
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (::lchown(it->path().c_str(), 65534, 65534) != 0)
            return "";
    }
    if (ec || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        return "";
    return "uid 65534";
}

} // namespace convtaux::test
