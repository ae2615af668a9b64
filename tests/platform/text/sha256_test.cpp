/*
 * Checks the SHA-256 helpers against fixed digests. A parameterised suite passes each row's input
 * to Sha256Hex and compares the result exactly with the expected lowercase hex text. A single test
 * checks that Sha256 returns the raw digest bytes in the order the hex digits give them.
 */
#include "platform/text/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace convtaux::platform {
namespace {

// One vector. The input is a std::string so that it can hold embedded NUL bytes and a million-byte
// run, and hex is the expected digest text.
struct DigestRow {
    std::string input;
    const char *hex;
};

class Sha256Vectors : public ::testing::TestWithParam<DigestRow> {};

TEST_P(Sha256Vectors, MatchTheDigestComputedElsewhere)
{
    // The length is printed on failure because many rows differ only in how many 'x' bytes they
    // hold, and the length tells which padding case broke.
    EXPECT_EQ(Sha256Hex(GetParam().input), GetParam().hex) << "length " << GetParam().input.size();
}

// The published vectors, then lengths around the block and padding edges
// (a message of 55 bytes pads into one block, 56 into two), digested by
// sha256sum.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Sha256Vectors,
    ::testing::Values(
        DigestRow{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestRow{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        DigestRow{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        DigestRow{std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        DigestRow{std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        DigestRow{std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        DigestRow{std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        DigestRow{std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        DigestRow{std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
        DigestRow{std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
        // Bytes with the high bit set and a NUL inside.
        DigestRow{std::string("\xFF\x00\x80", 3), "ef192b7af54e943f206ab27075ec1805384c972c9959fc5820f1fa7d5268fcef"},
        DigestRow{"Convtaux.ini/../\xE9", "82650a5e111f9b42242535766d64a041770fc7b190f242f5d46fa7186ac294dd"}));

TEST(Sha256, DigestBytesAreTheHexDigits)
{
    // Bytes 0, 1 and 31 match the first two and the last hex pairs of the "abc" row above (ba, 78
    // … ad), so the array is in digest order.
    const Sha256Digest digest = Sha256("abc");
    EXPECT_EQ(digest[0], 0xBA);
    EXPECT_EQ(digest[1], 0x78);
    EXPECT_EQ(digest[31], 0xAD);
}

} // namespace
} // namespace convtaux::platform
