/*
 * Makes one private folder under /tmp with mkdtemp on the first call, makes it the current
 * directory, and returns that same path on every later call.
 */
#include "benchmarks/bench_folder.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace convtaux::bench {

const std::filesystem::path &BenchFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = "/tmp/convtaux-bench.XXXXXX";
        // A folder that cannot be made ends the whole program, since every benchmark writes into
        // it.
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::filesystem::current_path(pattern);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

} // namespace convtaux::bench
