/*
 * Tests the routines that fill a TPError. PInitModuleErr sets up a module's record, and
 * PInitObjectErr derives an object record from it. FPushProc extends the backslash-separated
 * CallPath and returns a level, which PPopProc takes to restore the path. Texts are cut to their
 * 100-character capacity, and shortening a text only lowers its length byte, so earlier characters
 * stay in the buffer.
 */
#include <convtaux/status_routines.h>

#include <convtaux/status_code.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace convtaux {
namespace {

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// The characters stored at positions 0..99 whatever the length says.
std::string RawChars(const ShortString100 &s) { return std::string(s.chars, 100); }

TEST(PInitModuleErr, FreshModuleRecord)
{
    TPError rec{};
    rec.SubCode = 0x1234; // not the initialiser's business
    PInitModuleErr(rec, "", "U_TaskL");

    EXPECT_EQ(rec.Enabled, 1);
    EXPECT_EQ(rec.TraceAll, 0);
    EXPECT_EQ(rec.Err2File, 1);
    EXPECT_EQ(rec.Code, CodeByte(StatusCode::NoOutcomeYet));
    EXPECT_EQ(rec.SubCode, 0x1234);
    // PtSubCode holds the low 32 bits of the address of the record's own SubCode.
    EXPECT_EQ(rec.PtSubCode, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&rec.SubCode)));
    EXPECT_EQ(rec.ModuleInfo.View(), "");
    // ExeName is the running executable's name, here this test binary.
    EXPECT_EQ(rec.ExeName.View(), "diagnostics_status_routines_test");
    EXPECT_EQ(rec.ModuleName.View(), "U_TaskL");
    EXPECT_EQ(rec.CallPath.View(), "");
    EXPECT_EQ(rec.ObjectName.View(), "");
    EXPECT_EQ(rec.ObjectInfo.View(), "");
    EXPECT_EQ(rec.ErrText.View(), "");
    EXPECT_EQ(rec.Reserved6[0] | rec.Reserved6[1] | rec.Reserved719, 0);
}

TEST(PInitModuleErr, LongTextsAreCutAndStaleBytesStay)
{
    TPError rec{};
    PInitModuleErr(rec, Repeat('i', 150), Repeat('m', 130));
    EXPECT_EQ(rec.ModuleInfo.View(), Repeat('i', 100));
    EXPECT_EQ(rec.ModuleName.View(), Repeat('m', 100));

    PInitModuleErr(rec, "", "U_BUFFER");
    EXPECT_EQ(rec.ModuleName.View(), "U_BUFFER");
    // Re-initialising rewrites only eight characters and the length byte. The old 'm' characters
    // remain behind it, and the empty ModuleInfo keeps its previous 100 bytes.
    EXPECT_EQ(RawChars(rec.ModuleName), "U_BUFFER" + Repeat('m', 92));
    EXPECT_EQ(RawChars(rec.ModuleInfo), Repeat('i', 100));
}

struct SwitchRow {
    std::uint8_t enabled;
    std::uint8_t traceAll;
};

// Runs over switch pairs that include the out-of-range bytes 7 and 0xFE, to show the switches are
// kept as raw bytes rather than normalised.
class PInitObjectErrSwitches : public ::testing::TestWithParam<SwitchRow> {};

TEST_P(PInitObjectErrSwitches, CopiesTheModuleFieldsAndLeavesTheSwitches)
{
    TPError module{};
    PInitModuleErr(module, "info", "U_TaskL");
    TPError rec{};
    rec.Enabled = GetParam().enabled;
    rec.TraceAll = GetParam().traceAll;
    rec.SubCode = 9;
    rec.CallPath.Assign("\\old");
    rec.ErrText.Assign("old text");

    // The object record takes the module's info, exe and module names. Err2File becomes 0,
    // CallPath and ErrText are emptied, and SubCode keeps its 9.
    PInitObjectErr(module, rec, "TCTaskList", 0, "");

    EXPECT_EQ(rec.Enabled, GetParam().enabled);
    EXPECT_EQ(rec.TraceAll, GetParam().traceAll);
    EXPECT_EQ(rec.Err2File, 0);
    EXPECT_EQ(rec.Code, CodeByte(StatusCode::NoOutcomeYet));
    EXPECT_EQ(rec.SubCode, 9);
    EXPECT_EQ(rec.PtSubCode, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&rec.SubCode)));
    EXPECT_EQ(rec.ModuleInfo.View(), "info");
    EXPECT_EQ(rec.ExeName.View(), module.ExeName.View());
    EXPECT_EQ(rec.ModuleName.View(), "U_TaskL");
    EXPECT_EQ(rec.CallPath.View(), "");
    EXPECT_EQ(rec.ObjectName.View(), "TCTaskList");
    EXPECT_EQ(rec.ObjectInfo.View(), "");
    EXPECT_EQ(rec.ErrText.View(), "");
}

INSTANTIATE_TEST_SUITE_P(Switches, PInitObjectErrSwitches,
                         ::testing::Values(SwitchRow{0, 0}, SwitchRow{1, 0}, SwitchRow{1, 1},
                                           SwitchRow{7, 0xFE}));

TEST(PInitObjectErr, ObjectNameIsCutTo100)
{
    TPError module{};
    PInitModuleErr(module, "", "U_BUFFER");
    TPError rec{};
    // The object name and the 300-character info text are both cut to 100.
    PInitObjectErr(module, rec, Repeat('o', 101), 1, Repeat('x', 300));
    EXPECT_EQ(rec.ObjectName.View(), Repeat('o', 100));
    EXPECT_EQ(rec.ObjectInfo.View(), Repeat('x', 100));
}

struct PushRow {
    const char *label;
    std::string path;
    std::string name;
    std::string expectedPath;
    int expectedLevel;
};

class FPushProcTable : public ::testing::TestWithParam<PushRow> {};

TEST_P(FPushProcTable, PathAndLevel)
{
    const PushRow &row = GetParam();
    TPError rec{};
    rec.CallPath.Assign(row.path);
    const std::uint8_t level = FPushProc(rec, row.name);
    EXPECT_EQ(rec.CallPath.View(), row.expectedPath);
    EXPECT_EQ(level, row.expectedLevel);
}

// The level is the path length before the push, and the joined text is cut at 100: 95+1+10 gives
// 100 characters, level 95. When the old length plus the backslash plus the name (counted as at
// most 255) exceeds 255, the path restarts as "...\" plus the name and the level is 3. So
// 100+1+154 = 255 keeps the full path, while 100+1+155 = 256 restarts.
INSTANTIATE_TEST_SUITE_P(
    Rows, FPushProcTable,
    ::testing::Values(
        PushRow{"EmptyPath", "", "FInit", "\\FInit", 0},
        PushRow{"Nested", "\\PListTask", "_PListTask", "\\PListTask\\_PListTask", 10},
        PushRow{"CutAt100", Repeat('p', 95), "_PListTask", Repeat('p', 95) + "\\_PLi", 95},
        PushRow{"Exactly100", Repeat('p', 89), "_PListTask", Repeat('p', 89) + "\\_PListTask", 89},
        PushRow{"FullPath154", Repeat('p', 100), Repeat('n', 154), Repeat('p', 100), 100},
        PushRow{"FullPathShortName", Repeat('p', 100), "X", Repeat('p', 100), 100},
        PushRow{"FullPath155", Repeat('p', 100), Repeat('n', 155), "...\\" + Repeat('n', 96), 3},
        PushRow{"EmptyPath255", "", Repeat('n', 255), "...\\" + Repeat('n', 96), 3},
        PushRow{"EmptyPath254", "", Repeat('n', 254), "\\" + Repeat('n', 99), 0},
        PushRow{"NameOver255CountsAs255", "", Repeat('n', 400), "...\\" + Repeat('n', 96), 3}),
    [](const auto &testInfo) { return std::string(testInfo.param.label); });

TEST(PPopProc, RestoresTheEarlierPathExactly)
{
    TPError rec{};
    const std::string earlier = Repeat('a', 40) + Repeat('b', 55);
    rec.CallPath.Assign(earlier);
    const std::uint8_t level = FPushProc(rec, "_PListTask");
    // Popping only sets the length back to the returned level, here 95.
    PPopProc(rec, level);
    EXPECT_EQ(rec.CallPath.View(), earlier);
    // the pushed characters are still behind the length byte
    EXPECT_EQ(RawChars(rec.CallPath).substr(95), "\\_PLi");
}

TEST(PPopProc, LevelZeroEmptiesAndDotsStay)
{
    TPError rec{};
    EXPECT_EQ(FPushProc(rec, "FInit"), 0);
    PPopProc(rec, 0);
    EXPECT_EQ(rec.CallPath.View(), "");

    // After a restart the returned level is 3, so popping leaves the "..." marker instead of the
    // earlier path.
    rec.CallPath.Assign(Repeat('p', 100));
    const std::uint8_t level = FPushProc(rec, Repeat('n', 155));
    PPopProc(rec, level);
    EXPECT_EQ(rec.CallPath.View(), "...");
}

TEST(PPopProc, ALevelBeyondTheCapacityStopsAt100)
{
    TPError rec{};
    rec.CallPath.Assign("\\FInit");
    // A level above the capacity is clamped, so the length becomes 100 although only six
    // characters were assigned.
    PPopProc(rec, 200);
    EXPECT_EQ(rec.CallPath.length, 100);
}

} // namespace
} // namespace convtaux
