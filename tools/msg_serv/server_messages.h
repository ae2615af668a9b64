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
    return "MSG_SERV.EXE: " + std::string(text);
}

inline std::string VersionLine(std::string_view version)
{
    return "MSG_SERV.EXE " + std::string(version) + '\n';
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
    return "no folder for its log: " + std::string(why);
}

inline std::string CannotOpenLog(std::string_view why)
{
    return "cannot open its log: " + std::string(why);
}

inline constexpr std::string_view kQueueFolderNotCreated = "cannot create it";

inline std::string CannotSetUpQueue(std::string_view why)
{
    return "cannot set up its message queue: " + std::string(why);
}

inline std::string CannotOfferOnBus(std::string_view service, std::string_view why)
{
    return "cannot offer " + std::string(service) + " on the session bus: " + std::string(why);
}

inline std::string CannotMapBlock(std::string_view block, std::string_view why)
{
    return "cannot map its block " + std::string(block) + ": " + std::string(why);
}

inline std::string RecordsLeftWaiting(int count, std::string_view block)
{
    return std::to_string(count) + " records wait in the block " + std::string(block) + " for the next server";
}

// The first line on standard output, once the server listens.
inline std::string ReadyLine(long long handle, std::string_view block)
{
    return "ready handle " + std::to_string(handle) + " map " + std::string(block);
}

// --- The system journal -----------------------------------------------------

inline std::string JournalUnreachable(std::string_view why)
{
    return "cannot reach the journal (" + std::string(why) + "); records go to the log only until it can";
}

inline std::string JournalRefuses(std::string_view why)
{
    return "the journal does not take records (" + std::string(why) + "); they go to the log only";
}

inline std::string JournalBehind(std::size_t capacity)
{
    return "the journal is behind by " + std::to_string(capacity)
           + " records; the next ones go to the log only until it catches up";
}

// Sending works again; `missed` records went to the log only meanwhile.
inline std::string JournalTakesAgain(std::uint64_t missed)
{
    if (missed == 0)
        return "the journal takes records again";
    return "the journal takes records again; " + std::to_string(missed) + " records are in the log only";
}

inline std::string JournalMissedLast(std::size_t left)
{
    return "the journal did not take the last " + std::to_string(left) + " records; they are in the log only";
}

} // namespace convtaux::server_messages
