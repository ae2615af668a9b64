#pragma once
// Points XDG_RUNTIME_DIR at a fresh private folder for the lifetime of the
// object, then restores the previous value and removes the folder.

#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace convtaux::testing {

class ScopedRuntimeDir {
public:
    ScopedRuntimeDir()
    {
        if (const char *old = std::getenv("XDG_RUNTIME_DIR"))
            previous_ = old;
        std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);   // 0700
        path_ = dir_.path().string();
        ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~ScopedRuntimeDir()
    {
        if (previous_)
            ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    ScopedRuntimeDir(const ScopedRuntimeDir &) = delete;
    ScopedRuntimeDir &operator=(const ScopedRuntimeDir &) = delete;

    const std::string &Path() const { return path_; }

private:
    test::TempFolder dir_;
    std::string path_;
    std::optional<std::string> previous_;
};

} // namespace convtaux::testing
