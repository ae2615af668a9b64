// Times the settings module on the settings file of $XDG_CONFIG_HOME: one
// LoadSettings (start-up) and one SaveSettings (the "Yes" of the close
// question), and prints the wall time of each and the peak resident size.
//   XDG_CONFIG_HOME=/tmp/big settings_file_timing
// settings_file_timing.sh makes a large file and runs it.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "converter/settings_file.h"
#include "converter/numbers/format_settings.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    const convtaux::NumberFormat format{'.', ','};
    convtaux::ConverterState state;
    convtaux::SetStartValues(state);

    auto start = std::chrono::steady_clock::now();
    convtaux::LoadSettings(state, format);
    const double load = SecondsSince(start);

    state.Modified = 1;
    start = std::chrono::steady_clock::now();
    const auto saved = convtaux::SaveSettings(state, format);
    const double save = SecondsSince(start);
    if (!saved) {
        std::fprintf(stderr, "save: %s\n", saved.error().Describe().c_str());
        return 1;
    }

    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("load %.3f s  save %.3f s  peak RSS %ld MiB  (label \"%s\")\n", load, save,
                usage.ru_maxrss / 1024, state.LabelDevise.c_str());
    return 0;
}
