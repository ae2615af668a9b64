// The command line of MSG_SERV.EXE:
//
//   MSG_SERV.EXE [--log FILE | --state-log] [--items N] [--map-suffix TEXT]
//                [--journal=auto|on|off]
//   MSG_SERV.EXE --version | --help
#pragma once

#include "tools/common/arguments_result.h"

#include <QString>
#include <QStringList>

#include <string>

namespace convtaux {

// Whether collected records also go to the system journal: auto when its
// socket exists at start-up.
enum class JournalMode { Auto, On, Off };

enum class ServerCommand { Run, ShowVersion, ShowHelp };

struct ServerOptions {
    ServerCommand command = ServerCommand::Run;
    std::string logPath;  // empty: MSG_SERV.LOG in the current folder
    // The log in the user's state folder ($XDG_STATE_HOME/convtaux/MSG_SERV.LOG):
    // for a server started by the session bus, whose current folder is of no use.
    bool stateLog = false;
    int items = 78;       // the most 720-byte records a block of 65535 bytes holds
    QString mapSuffix;
    JournalMode journal = JournalMode::Auto;
};

// Reads args (args[0] is the program).  The server answers a command line it
// refuses with its usage text alone: the refusal's message is empty.
tools::ArgumentsResult<ServerOptions> ParseServerOptions(const QStringList &args);

// The usage lines, for --help and after a usage error.
const char *ServerUsage();

} // namespace convtaux
