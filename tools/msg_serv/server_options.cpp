#include "tools/msg_serv/server_options.h"

#include <convtaux/slot_block.h>
#include "tools/msg_serv/server_messages.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace convtaux {
namespace {

constexpr std::string_view kValueOptions[] = {"--log", "--items", "--map-suffix"};

constexpr std::pair<std::string_view, JournalMode> kJournalModes[] = {
    {"auto", JournalMode::Auto}, {"on", JournalMode::On}, {"off", JournalMode::Off}};

// The refusal of a command line the server does not take: it shows its usage
// alone.
tools::UsageRefusal UsageOnly()
{
    return {};
}

bool TakesValue(std::string_view name)
{
    return std::find(std::begin(kValueOptions), std::end(kValueOptions), name) != std::end(kValueOptions);
}

// The server takes an option's value as the next argument only: "--log=FILE"
// (or "--state-log=...") is an option it does not know.
bool HasJoinedValue(const QStringList &args)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const std::string arg = args[i].toStdString();
        if (TakesValue(arg)) {
            ++i;   // its value, whatever it is
            continue;
        }
        const std::string_view name = std::string_view(arg).substr(0, arg.find('='));
        if (name.size() < arg.size() && (TakesValue(name) || name == "--state-log"))
            return true;
    }
    return false;
}

} // namespace

// Read through CLI11; a repeated option keeps its last value.
tools::ArgumentsResult<ServerOptions> ParseServerOptions(const QStringList &args)
{
    ServerOptions options;
    if (args.size() == 2 && args[1] == QLatin1String("--version")) {
        options.command = ServerCommand::ShowVersion;
        return options;
    }
    if (args.size() == 2 && args[1] == QLatin1String("--help")) {
        options.command = ServerCommand::ShowHelp;
        return options;
    }

    if (HasJoinedValue(args))
        return UsageOnly();

    CLI::App app;
    app.set_help_flag();   // --help and --version alone only, above
    app.allow_extras();    // refused below, "--" among them
    const auto all = CLI::MultiOptionPolicy::TakeAll;
    CLI::Option *log = app.add_option("--log")->expected(1)->allow_extra_args(false)->multi_option_policy(all);
    CLI::Option *items = app.add_option("--items")->expected(1)->allow_extra_args(false)->multi_option_policy(all);
    CLI::Option *mapSuffix =
        app.add_option("--map-suffix")->expected(1)->allow_extra_args(false)->multi_option_policy(all);
    // --journal takes its value after "=" or as the next argument.
    CLI::Option *journal = app.add_option("--journal")->expected(1)->allow_extra_args(false)->multi_option_policy(all);
    app.add_flag("--state-log", options.stateLog)->disable_flag_override();
    // CLI11 takes the arguments last first; the program's name is none of them.
    std::vector<std::string> reversed;
    for (qsizetype i = args.size() - 1; i >= 1; --i)
        reversed.push_back(args[i].toStdString());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError &) {
        return UsageOnly();
    }
    if (!app.remaining().empty())
        return UsageOnly();

    for (const std::string &path : log->results())
        options.logPath = path;
    for (const std::string &text : items->results()) {
        bool ok = false;
        options.items = QString::fromStdString(text).toInt(&ok);
        if (!ok || options.items < 0 || options.items > kMaxItems)
            return UsageOnly();
    }
    for (const std::string &text : mapSuffix->results())
        options.mapSuffix = QString::fromStdString(text);
    for (const std::string &text : journal->results()) {
        const auto mode = std::find_if(std::begin(kJournalModes), std::end(kJournalModes),
                                       [&](const auto &known) { return known.first == text; });
        if (mode == std::end(kJournalModes))
            return UsageOnly();
        options.journal = mode->second;
    }
    // One place for the log.
    if (options.stateLog && !options.logPath.empty())
        return UsageOnly();
    return options;
}

const char *ServerUsage()
{
    return server_messages::kUsage;
}

} // namespace convtaux
