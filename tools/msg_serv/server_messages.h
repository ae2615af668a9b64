#pragma once
// Every text MSG_SERV.EXE prints, in English: its usage, what stops it at
// start, the records it leaves behind, and the system journal's ups and
// downs.  A line of its own is Line(text): "MSG_SERV.EXE: " and the text,
// without the line feed (the caller ends the line).
//   Line(CannotOpenLog("Permission denied")) == "MSG_SERV.EXE: cannot open its log: Permission denied"
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace convtaux::server_messages {

inline std::string Line(std::string_view text)
{
    std::string line("MSG_SERV.EXE: ");
    line += text;
    return line;
}

inline std::string VersionLine(std::string_view version)
{
    std::string line("MSG_SERV.EXE ");
    line += version;
    line += '\n';
    return line;
}

inline constexpr char kUsage[] =
    "usage: MSG_SERV.EXE [--log FILE | --state-log] [--items N] [--map-suffix TEXT]\n"
    "                    [--journal=auto|on|off]\n"
    "       MSG_SERV.EXE --version | --help\n"
    "  --log FILE         where collected records go (default: MSG_SERV.LOG\n"
    "                     in the current folder)\n"
    "  --state-log        collected records go to MSG_SERV.LOG in\n"
    "                     $XDG_STATE_HOME/convtaux (~/.local/state/convtaux)\n"
    "  --items N          items of the collecting block, 0 to 1100 (default 78)\n"
    "  --map-suffix TEXT  added to the block's mapping name MSG_SERV.EXE\n"
    "  --journal=auto|on|off\n"
    "                     collected records also go to the system journal:\n"
    "                     auto (default) when its socket exists at start\n"
    "  --version          prints the version and ends\n"
    "  --help             prints this help and ends\n";

// --- Start and end ----------------------------------------------------------

inline std::string NoLogFolder(std::string_view why)
{
    std::string line("no folder for its log: ");
    line += why;
    return line;
}

inline std::string CannotOpenLog(std::string_view why)
{
    std::string line("cannot open its log: ");
    line += why;
    return line;
}

inline constexpr std::string_view kQueueFolderNotCreated = "cannot create it";

inline std::string CannotSetUpQueue(std::string_view why)
{
    std::string line("cannot set up its message queue: ");
    line += why;
    return line;
}

inline std::string CannotOfferOnBus(std::string_view service, std::string_view why)
{
    std::string line("cannot offer ");
    line += service;
    line += " on the session bus: ";
    line += why;
    return line;
}

inline std::string CannotMapBlock(std::string_view block, std::string_view why)
{
    std::string line("cannot map its block ");
    line += block;
    line += ": ";
    line += why;
    return line;
}

inline std::string RecordsLeftWaiting(int count, std::string_view block)
{
    std::string line(std::to_string(count));
    line += " records wait in the block ";
    line += block;
    line += " for the next server";
    return line;
}

// The first line on standard output, once the server listens.
inline std::string ReadyLine(long long handle, std::string_view block)
{
    std::string line("ready handle ");
    line += std::to_string(handle);
    line += " map ";
    line += block;
    return line;
}

// --- The system journal -----------------------------------------------------

inline std::string JournalUnreachable(std::string_view why)
{
    std::string line("cannot reach the journal (");
    line += why;
    line += "); records go to the log only until it can";
    return line;
}

inline std::string JournalRefuses(std::string_view why)
{
    std::string line("the journal does not take records (");
    line += why;
    line += "); they go to the log only";
    return line;
}

inline std::string JournalBehind(std::size_t capacity)
{
    std::string line("the journal is behind by ");
    line += std::to_string(capacity);
    line += " records; the next ones go to the log only until it catches up";
    return line;
}

// Sending works again; `missed` records went to the log only meanwhile.
inline std::string JournalTakesAgain(std::uint64_t missed)
{
    if (missed == 0)
        return "the journal takes records again";
    std::string line("the journal takes records again; ");
    line += std::to_string(missed);
    line += " records are in the log only";
    return line;
}

inline std::string JournalMissedLast(std::size_t left)
{
    std::string line("the journal did not take the last ");
    line += std::to_string(left);
    line += " records; they are in the log only";
    return line;
}

} // namespace convtaux::server_messages
