// The two options the window program answers on its own, before any window
// or toolkit is set up: --version and --help.  Any other argument is left
// alone, as the program takes no command line.
#pragma once

#include <cstdio>
#include <optional>

namespace convtaux {

// When argv[1] is --version or --help, prints the answer to out and returns
// the exit status; otherwise returns nothing and the program starts.
std::optional<int> AnswerInformationOption(int argc, const char *const argv[], std::FILE *out);

} // namespace convtaux
