#pragma once
// A fresh temporary folder (tests/support/temp_folder.h) that is also the
// current folder for the lifetime of the object; the previous current folder
// is restored before the folder is removed.
//
//   { ScopedTempFolder dir;  FWriteErrFile(rec); }   // ./X.LOG lands in dir

#include "tests/support/temp_folder.h"

#include <filesystem>
#include <system_error>

namespace convtaux::testing {

class ScopedTempFolder {
public:
    ScopedTempFolder() : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder_.path());
    }
    ~ScopedTempFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    ScopedTempFolder(const ScopedTempFolder &) = delete;
    ScopedTempFolder &operator=(const ScopedTempFolder &) = delete;

    const std::filesystem::path &path() const { return folder_.path(); }

private:
    std::filesystem::path previous_;
    test::TempFolder folder_; // removed after the current folder is put back
};

} // namespace convtaux::testing
