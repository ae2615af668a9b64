// The settings document: parse, set one key, write back.  Input:
//   section NUL key NUL value NUL document
// (without three NULs the whole input is the document, and the key is
// FFTaux of [Param] set to "1.95583").  Checked:
//   - an untouched document gives back its bytes, whatever their encoding;
//   - every value read is valid UTF-8, the file's own bytes when they were
//     UTF-8 already;
//   - for names and value the writer accepts, after SetValue the key reads
//     back as the value, also from the text written and parsed again;
//   - in an 8-bit file every other line is kept byte for byte with its line
//     ending: either the key's own line changed after its '=' (or, written
//     in another encoding, reads the same before it), or one or two lines (the key, and
//     its section header when there was none) were inserted, and only a last
//     line without a line ending may have gained one.
#include "platform/text/codepage_1252.h"
#include "platform/text/profile_document.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using convtaux::platform::ProfileDocument;
using convtaux::platform::ProfileLineCodec;

struct Lines {
    std::vector<std::string_view> contents;
    std::vector<std::string_view> endings;
};

// Lines with their endings ("\n", "\r\n", or "" for a last line without one).
Lines SplitLines(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    Lines lines;
    while (!text.empty()) {
        std::size_t newline = text.find('\n');
        std::size_t length = newline == std::string_view::npos ? text.size() : newline;
        std::size_t endingLength = newline == std::string_view::npos ? 0 : 1;
        if (endingLength == 1 && length > 0 && text[length - 1] == '\r') {
            --length;
            ++endingLength;
        }
        lines.contents.push_back(text.substr(0, length));
        lines.endings.push_back(text.substr(length, endingLength));
        text.remove_prefix(length + endingLength);
    }
    return lines;
}

void CheckChangedInPlace(const Lines &before, const Lines &after, const ProfileLineCodec &codec)
{
    FUZZ_CHECK(before.endings == after.endings);
    int changed = 0;
    for (std::size_t i = 0; i < before.contents.size(); ++i) {
        if (before.contents[i] == after.contents[i])
            continue;
        ++changed;
        const std::string_view old = before.contents[i];
        const std::size_t equals = old.find('=');
        FUZZ_CHECK(equals != std::string_view::npos);
        const std::string_view now = after.contents[i];
        FUZZ_CHECK(now.starts_with(old.substr(0, equals + 1))
                   || codec.Decode(now, now).starts_with(codec.Decode(old.substr(0, equals + 1), old)));
    }
    FUZZ_CHECK(changed <= 1);
}

std::string FullLine(const Lines &lines, std::size_t i)
{
    return std::string(lines.contents[i]) + std::string(lines.endings[i]);
}

void CheckInserted(const Lines &before, const Lines &after, std::string_view key, const ProfileLineCodec &codec)
{
    const std::size_t oldCount = before.contents.size();
    const std::size_t added = after.contents.size() - oldCount;
    FUZZ_CHECK(added == 1 || added == 2);
    std::size_t at = 0;
    while (at < oldCount && FullLine(before, at) == FullLine(after, at))
        ++at;
    // A last line without a line ending gains one when lines go after it.
    if (at + 1 == oldCount && before.endings[at].empty()) {
        const std::string old = FullLine(before, at);
        const std::string now = FullLine(after, at);
        if (now == old + "\n" || now == old + "\r\n")
            ++at;
    }
    for (std::size_t i = at; i < oldCount; ++i)
        FUZZ_CHECK(FullLine(before, i) == FullLine(after, i + added));
    const std::string_view keyLine = after.contents[at + added - 1];
    FUZZ_CHECK(codec.Decode(keyLine, keyLine).starts_with(std::string(key) + "="));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char *>(data), size);
    std::string_view fields[3] = {"Param", "FFTaux", "1.95583"};
    std::string_view rest = input;
    bool named = true;
    for (std::string_view &field : fields) {
        const std::size_t nul = rest.find('\0');
        if (nul == std::string_view::npos) {
            named = false;
            break;
        }
        field = rest.substr(0, nul);
        rest.remove_prefix(nul + 1);
    }
    const std::string_view document = named ? rest : input;
    if (!named) {
        fields[0] = "Param";
        fields[1] = "FFTaux";
        fields[2] = "1.95583";
    }
    const auto [section, key, value] = fields;

    using namespace convtaux::platform;
    ProfileDocument doc = ProfileDocument::Parse(std::string(document));
    FUZZ_CHECK(doc.Text() == document);
    if (const auto read = doc.Value(section, key)) {
        FUZZ_CHECK(IsValidUtf8(*read));
        if (IsValidUtf8(document) && doc.Form().encoding == ProfileEncoding::EightBit)
            FUZZ_CHECK(document.find(*read) != std::string_view::npos);
    }
    if (!IsValidSectionName(section) || !IsValidKeyName(key) || !IsValidProfileValue(value))
        return 0;
    // Known limit: an 8-bit file that holds NUL bytes (a damaged one) can
    // look like UTF-16 without a mark once text is added to it, and is then
    // read back as UTF-16.  Text files keep no NUL bytes.
    if (doc.Form().encoding == ProfileEncoding::EightBit && document.find('\0') != std::string_view::npos)
        return 0;
    const bool existed = doc.Value(section, key).has_value();
    doc.SetValue(section, key, value);
    FUZZ_CHECK(doc.Value(section, key) == std::string(value));
    const std::string written = doc.Text();
    // Known limit: a UTF-16 file without a mark is told by the NUL bytes of
    // its first units; one whose text there is mostly outside Latin-1 (or
    // damaged) can stop looking like UTF-16 once a value changes.
    const bool unmarkedUtf16 = doc.Form().encoding != ProfileEncoding::EightBit && doc.Form().markLength == 0;
    if (unmarkedUtf16 && DetectProfileForm(written).encoding != doc.Form().encoding)
        return 0;
    FUZZ_CHECK(ProfileDocument::Parse(written).Value(section, key) == std::string(value));
    FUZZ_CHECK(ProfileDocument::Parse(written).Text() == written);

    if (doc.Form().encoding != ProfileEncoding::EightBit)
        return 0;
    const ProfileLineCodec codec(doc.Form());
    const Lines before = SplitLines(document);
    const Lines after = SplitLines(written);
    FUZZ_CHECK(document.starts_with("\xEF\xBB\xBF") == written.starts_with("\xEF\xBB\xBF"));
    if (existed)
        CheckChangedInPlace(before, after, codec);
    else
        CheckInserted(before, after, key, codec);
    return 0;
}
