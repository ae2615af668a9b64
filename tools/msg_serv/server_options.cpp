#include "tools/msg_serv/server_options.h"

#include "messaging/slot_buffer/global_mem.h"

namespace convtaux {

ServerCommand ParseServerOptions(const QStringList &args, ServerOptions &options)
{
    if (args.size() == 2 && args[1] == QLatin1String("--version"))
        return ServerCommand::ShowVersion;
    if (args.size() == 2 && args[1] == QLatin1String("--help"))
        return ServerCommand::ShowHelp;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--state-log")) {
            options.stateLog = true;
            continue;
        }
        if (i + 1 >= args.size())
            return ServerCommand::UsageError;
        if (arg == QLatin1String("--log")) {
            options.logPath = args[++i].toStdString();
        } else if (arg == QLatin1String("--items")) {
            bool ok = false;
            options.items = args[++i].toInt(&ok);
            if (!ok || options.items < 0 || options.items > kMaxItems)
                return ServerCommand::UsageError;
        } else if (arg == QLatin1String("--map-suffix")) {
            options.mapSuffix = args[++i];
        } else {
            return ServerCommand::UsageError;
        }
    }
    // One place for the log.
    if (options.stateLog && !options.logPath.empty())
        return ServerCommand::UsageError;
    return ServerCommand::Run;
}

const char *ServerUsage()
{
    return "usage: MSG_SERV.EXE [--log FILE | --state-log] [--items N] [--map-suffix TEXT]\n"
           "       MSG_SERV.EXE --version | --help\n"
           "  --log FILE         where collected records go (default: MSG_SERV.LOG\n"
           "                     in the current folder)\n"
           "  --state-log        collected records go to MSG_SERV.LOG in\n"
           "                     $XDG_STATE_HOME/convtaux (~/.local/state/convtaux)\n"
           "  --items N          items of the collecting block, 0 to 1100 (default 78)\n"
           "  --map-suffix TEXT  added to the block's mapping name MSG_SERV.EXE\n"
           "  --version          prints the version and ends\n"
           "  --help             prints this help and ends\n";
}

} // namespace convtaux
