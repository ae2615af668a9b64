/*
 * Runs a program as a child process with given arguments, reading standard input from a file and
 * writing standard output and error to files in a new temporary folder, then returns the exit
 * status and both streams. RunProgram writes the input text into a folder of its own and hands
 * that file to RunProgramOn. The child's environment is the caller's, minus every locale variable,
 * plus only the pairs in `locale`. Each function removes its folder whether it returns or throws.
 */
#include "tests/tools/program_runner.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// The process's own environment, copied for the child.
extern char **environ;

namespace convtaux::test {
namespace {

std::string ReadWhole(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool IsLocaleVariable(const char *entry)
{
    // LC_ matches any LC_ variable. LANG= and LANGUAGE= need their own tests, because "LANGUAGE="
    // does not start with "LANG=".
    return std::strncmp(entry, "LC_", 3) == 0 || std::strncmp(entry, "LANG=", 5) == 0
           || std::strncmp(entry, "LANGUAGE=", 9) == 0;
}

} // namespace

ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &arguments,
                         const std::string &input, const LocaleVariables &locale)
{
    char folderTemplate[] = "/tmp/convtaux-cli-input.XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    const std::filesystem::path folder = folderTemplate;
    const auto inputPath = folder / "input";
    // The temporary stream closes at the end of this statement, so the file is written in full
    // before the child opens it.
    std::ofstream(inputPath, std::ios::binary) << input;
    try {
        ProgramResult result = RunProgramOn(program, arguments, inputPath, locale);
        std::filesystem::remove_all(folder);
        return result;
    } catch (...) {
        std::filesystem::remove_all(folder);
        throw;
    }
}

ProgramResult RunProgramOn(const std::string &program, const std::vector<std::string> &arguments,
                           const std::string &inputPath, const LocaleVariables &locale)
{
    char folderTemplate[] = "/tmp/convtaux-cli-test.XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    const std::filesystem::path folder = folderTemplate;
    const auto outputPath = folder / "output", errorsPath = folder / "errors";

    std::vector<std::string> environment;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        if (!IsLocaleVariable(*entry))
            environment.emplace_back(*entry);
    }
    for (const auto &[name, value] : locale)
        environment.push_back(name + "=" + value);

    // posix_spawn takes non-const char pointers; these point into strings that outlive the call,
    // and argv[0] is the program path.
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const auto &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (auto &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty path closes descriptor 0 in the child, which then starts with no standard input.
    if (inputPath.empty())
        posix_spawn_file_actions_addclose(&actions, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    // posix_spawn uses `program` as a path; it does not search PATH.
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);

    ProgramResult result;
    if (spawned == 0) {
        int waitStatus = 0;
        // The wait is repeated when a signal interrupts it.
        while (waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
        }
        // A child ended by a signal leaves status at ProgramResult's default.
        if (WIFEXITED(waitStatus))
            result.status = WEXITSTATUS(waitStatus);
        result.output = ReadWhole(outputPath);
        result.errors = ReadWhole(errorsPath);
    }
    // The folder is removed before a failed start throws, so nothing is left behind.
    std::filesystem::remove_all(folder);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    return result;
}

} // namespace convtaux::test
