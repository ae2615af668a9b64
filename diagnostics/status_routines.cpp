/*
 * Fills and maintains the status records. PInitModuleErr sets up a module's record, PInitObjectErr
 * gives an object's record that module's identity, and FPushProc and PPopProc keep CallPath as a
 * string of backslash-prefixed names. The level FPushProc returns is the CallPath length before
 * the push, and PPopProc takes that level to cut the path back, so every push needs a matching pop
 * with its own level.
 */
#include <convtaux/status_routines.h>

#include <convtaux/status_code.h>
#include "platform/text/codepage_1252.h"
#include "platform/posix/executable_path.h"

#include <algorithm>
#include <cstdint>

namespace convtaux {
namespace {

// When the CallPath length plus a new name would exceed this, the path first restarts as "...".
constexpr std::size_t kPathLimit = 254;

std::uint32_t LowAddressBits(const void *address)
{
    // Keeps only the low 32 bits of the address.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
}

} // namespace

std::string CurrentExeName()
{
    // The executable's name is converted to Windows-1252 and cut to 100 bytes.
    std::string name = platform::Utf8ToCp1252(platform::ExecutableFileName());
    if (name.size() > ShortString100::kCapacity)
        name.resize(ShortString100::kCapacity);
    return name;
}

void PInitModuleErr(TPError &rec, std::string_view moduleInfo, std::string_view moduleName)
{
    rec.Enabled = 1;
    rec.TraceAll = 0;
    rec.Err2File = CErr2File;
    rec.Code = CodeByte(StatusCode::NoOutcomeYet);
    // PtSubCode holds the low address bits of this record's own SubCode field.
    rec.PtSubCode = LowAddressBits(&rec.SubCode);
    rec.ModuleInfo.Assign(moduleInfo);
    rec.ExeName.Assign(CurrentExeName());
    rec.ModuleName.Assign(moduleName);
    rec.CallPath.Assign({});
    rec.ObjectName.Assign({});
    rec.ObjectInfo.Assign({});
    rec.ErrText.Assign({});
}

void PInitObjectErr(const TPError &moduleRec, TPError &rec, std::string_view objectName,
                    std::uint8_t err2File, std::string_view objectInfo)
{
    rec.Err2File = err2File;
    rec.Code = CodeByte(StatusCode::NoOutcomeYet);
    rec.PtSubCode = LowAddressBits(&rec.SubCode);
    // When the module record and the object record are one object, the module fields are left as
    // they are.
    if (&moduleRec != &rec) {
        // Copies go by length: bytes behind it stay as this record had them.
        rec.ModuleInfo.Assign(moduleRec.ModuleInfo.View());
        rec.ExeName.Assign(moduleRec.ExeName.View());
        rec.ModuleName.Assign(moduleRec.ModuleName.View());
    }
    rec.CallPath.Assign({});
    rec.ObjectName.Assign(objectName);
    rec.ObjectInfo.Assign(objectInfo);
    rec.ErrText.Assign({});
}

std::uint8_t FPushProc(TPError &rec, std::string_view name)
{
    name = name.substr(0, std::min(name.size(), kShortStringCapacity));
    if (rec.CallPath.length + name.size() > kPathLimit)
        rec.CallPath.Assign("...");
    // The length before the push is what the caller later hands to PPopProc.
    const std::uint8_t level = rec.CallPath.length;
    constexpr std::size_t capacity = ShortString100::kCapacity;
    std::size_t length = std::min<std::size_t>(level, capacity);
    // The separator is added only if there is room. For example, with length 98 and the name
    // "FInit", the backslash goes at 98, one character is copied and the length becomes 100.
    if (length < capacity)
        rec.CallPath.chars[length++] = '\\';
    const std::size_t copied = std::min(name.size(), capacity - length);
    std::copy_n(name.data(), copied, rec.CallPath.chars + length);
    rec.CallPath.length = static_cast<std::uint8_t>(length + copied);
    return level;
}

void PPopProc(TPError &rec, std::uint8_t level)
{
    // Only the length is restored. The characters after it stay but fall outside the text. A level
    // over 100 is capped.
    rec.CallPath.length = static_cast<std::uint8_t>(
        std::min<std::size_t>(level, ShortString100::kCapacity));
}

} // namespace convtaux
