// The checksums snapshots carry, CRC-32 and SHA-256, against their
// published test values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "checksum.h"

namespace {

// The checksums against their published test values, with the message
// lengths around SHA-256's padding boundary.
TEST(ChecksumTest, KnownValues)
{
    const auto bytes = [](const char* s) { return reinterpret_cast<const uint8_t*>(s); };
    EXPECT_EQ(0xCBF43926u, crc32(bytes("123456789"), 9));
    EXPECT_EQ(0xCBF43926u, crc32(bytes("6789"), 4, crc32(bytes("12345"), 5)));
    EXPECT_EQ(0u, crc32(nullptr, 0));
    const auto hex = [](const Sha256Digest& d) {
        std::string s;
        char two[3];
        for (uint8_t b : d) std::snprintf(two, sizeof two, "%02x", b), s += two;
        return s;
    };
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", hex(sha256(bytes(""), 0)));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", hex(sha256(bytes("abc"), 3)));
    const char* two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"; // 56 bytes
    EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
              hex(sha256(bytes(two_blocks), std::strlen(two_blocks))));
    const std::string million(1000000, 'a');
    EXPECT_EQ("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
              hex(sha256(bytes(million.c_str()), million.size())));
}

} // namespace
