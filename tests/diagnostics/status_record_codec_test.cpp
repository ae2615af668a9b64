/*
 * Checks the codec between the fixed-size status record bytes and TPError. Hand-written bytes must
 * decode to the expected fields and encode back unchanged. Random bytes must round-trip and equal
 * the struct's own memory. Reading text is clamped to the 100-character capacity.
 */
#include <convtaux/status_record_codec.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace convtaux {
namespace {

TEST(StatusRecordCodec, DecodesHandWrittenBytes)
{
    StatusRecordBytes b{};
    b[0] = 1, b[1] = 0, b[2] = 1, b[3] = 10;
    b[4] = 0x0B, b[5] = 0x01;                     // SubCode 0x010B
    b[6] = 0xEE, b[7] = 0xFF;                     // reserved, kept
    // PtSubCode is little-endian, so bytes 78 56 34 12 read as 0x12345678.
    b[8] = 0x78, b[9] = 0x56, b[10] = 0x34, b[11] = 0x12;
    // Each text field is a length byte plus 100 characters, so fields start 101 bytes apart:
    // ExeName 113, ModuleName 214, CallPath 315, ObjectName 416, ErrText 618. ModuleInfo at 12
    // stays empty.
    std::memcpy(&b[113], "\x03" "abc", 4);
    std::memcpy(&b[214], "\x08" "U_BUFFER", 9);
    // The length byte 2 shows only \X. The stale characters behind it must still come back out of
    // the encoder.
    std::memcpy(&b[315], "\x02" "\\X" "stale", 8);
    std::memcpy(&b[416], "\x08" "TOBuffer", 9);
    std::memcpy(&b[618], "\x04" "Fin!", 5);
    b[719] = 0x5A;

    const TPError rec = DecodeStatusRecord(b);
    EXPECT_EQ(rec.Enabled, 1);
    EXPECT_EQ(rec.Err2File, 1);
    EXPECT_EQ(rec.Code, 10);
    EXPECT_EQ(rec.SubCode, 0x010B);
    EXPECT_EQ(rec.Reserved6[0], 0xEE);
    EXPECT_EQ(rec.PtSubCode, 0x12345678u);
    EXPECT_EQ(rec.ModuleInfo.View(), "");
    EXPECT_EQ(rec.ExeName.View(), "abc");
    EXPECT_EQ(rec.ModuleName.View(), "U_BUFFER");
    EXPECT_EQ(rec.CallPath.View(), "\\X");
    EXPECT_EQ(std::string(rec.CallPath.chars + 2, 5), "stale");
    EXPECT_EQ(rec.ObjectName.View(), "TOBuffer");
    EXPECT_EQ(rec.ErrText.View(), "Fin!");
    EXPECT_EQ(rec.Reserved719, 0x5A);
    EXPECT_EQ(EncodeStatusRecord(rec), b);
}

TEST(StatusRecordCodec, AnyBytesRoundTripAndMatchTheInMemoryLayout)
{
    std::mt19937 random(720);
    for (int round = 0; round < 50; ++round) {
        StatusRecordBytes b;
        for (auto &byte : b)
            byte = static_cast<unsigned char>(random());
        const TPError rec = DecodeStatusRecord(b);
        EXPECT_EQ(EncodeStatusRecord(rec), b);
        // Equality with the raw bytes shows that TPError's memory layout is the record layout,
        // with no padding.
        EXPECT_EQ(std::memcmp(&rec, b.data(), b.size()), 0);
    }
}

TEST(StatusRecordCodec, ShownTextIsClampedToTheCapacity)
{
    TPError rec{};
    rec.ErrText.Assign(std::string(100, 'e'));
    // A length byte of 250 exceeds the capacity, so the shown text stops at 100 characters.
    rec.ErrText.length = 250;
    EXPECT_EQ(ShortStringText(rec.ErrText), std::string(100, 'e'));
}

} // namespace
} // namespace convtaux
