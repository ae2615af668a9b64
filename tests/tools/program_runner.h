#pragma once
// Runs a program as a user would: arguments, standard input, and a few locale
// variables of its own; collects its output, errors and exit status.  The
// test's own environment is not changed.
#include <string>
#include <utility>
#include <vector>

namespace convtaux::test {

struct ProgramResult {
    int status = -1;       // exit status, -1 when it did not exit normally
    std::string output;    // standard output
    std::string errors;    // standard error
};

using LocaleVariables = std::vector<std::pair<std::string, std::string>>;

// `locale` replaces LC_ALL, LC_NUMERIC, LANG and LANGUAGE of the child.
ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &arguments,
                         const std::string &input, const LocaleVariables &locale);

// The same with standard input opened on `inputPath` (a folder, say), or
// closed when `inputPath` is empty.
ProgramResult RunProgramOn(const std::string &program, const std::vector<std::string> &arguments,
                           const std::string &inputPath, const LocaleVariables &locale);

} // namespace convtaux::test
