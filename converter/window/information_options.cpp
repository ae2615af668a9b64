/*
 * Answers --version and --help by writing to the given stream, before anything else in the program
 * starts. The result of the flush becomes the exit status.
 */
#include "converter/window/information_options.h"

#include "convtaux_version.h"

#include <cstring>

namespace convtaux {

namespace {

// 0 once the answer is written, 1 when it could not be (a full disk, a closed pipe).
int Flushed(std::FILE *out)
{
    // The error flag also catches a write that failed before the flush.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}

} // namespace

std::optional<int> AnswerInformationOption(int argc, const char *const argv[], std::FILE *out)
{
    // Only the first argument is examined, and a null argv[1] counts as no argument.
    if (argc < 2 || argv[1] == nullptr)
        return std::nullopt;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(out, "convtaux %s\n", CONVTAUX_VERSION);
        return Flushed(out);
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs("Usage : convtaux [--version | --help]\n"
                   "Convertisseur entre l'euro et les monnaies nationales qu'il a remplacées.\n"
                   "Sans option, ouvre la fenêtre du convertisseur.\n"
                   "  --version  affiche la version et termine\n"
                   "  --help     affiche cette aide et termine\n",
                   out);
        return Flushed(out);
    }
    return std::nullopt;
}

} // namespace convtaux
