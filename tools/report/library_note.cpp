/*
 * Gives each of the library's known messages a fixed English phrase and quotes any other message,
 * trimmed of blanks at both ends.
 */
#include "tools/report/library_note.h"

#include <utility>

#include "diagnostics/log_file.h"
#include "messaging/link/gest_msg.h"

namespace convtaux::report {

std::string EnglishLibraryNote(std::string_view text)
{
    static const std::pair<std::string_view, std::string_view> kNotes[] = {
        {kLogCreateFailedText, "the log file cannot be created"},
        {kLogWriteFailedText, "the log file cannot be written"},
        {kLinkFailText, "the link to the message server failed"},
        {kNotLinkedText, "the emitter is not linked"},
        {kNoRoomText, "no free item in the server's block"},
        {kSendFailedText, "the item could not be sent"},
        {kWrongHandlerText, "wrong handler: the object is a receiver"},
    };
    for (const auto &[french, english] : kNotes) {
        // The match is exact and whole, so any difference in leading blanks or accents sends a
        // message to the quoting path below.
        if (text == french)
            return std::string(english);
    }
    const auto first = text.find_first_not_of(' ');
    // An empty or all-blank message gives an empty string, not a pair of quotes.
    if (first == std::string_view::npos)
        return {};
    // Keeps the text from the first to the last non-blank character: for "  ab ", first is 2 and
    // last is 3, so two characters, giving "\"ab\"".
    return "\"" + std::string(text.substr(first, text.find_last_not_of(' ') - first + 1)) + "\"";
}

} // namespace convtaux::report
