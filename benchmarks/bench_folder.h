#pragma once
// The benchmarks' working folder: one of their own under /tmp, made on
// first use and current from then on; each program removes it at its end.

#include <filesystem>

namespace convtaux::bench {

const std::filesystem::path &BenchFolder();

} // namespace convtaux::bench
