// The handler's own MD5 against RFC 1321 and nettle, and the nettle-backed SHA digests.
#include "pdf/file/security/cipher_primitives.h"
#include "pdf/file/security/md5.h"
#include "pdf/file/security/test_bytes.h"

#include <gtest/gtest.h>
#include <nettle/md5.h>

#include <random>
#include <string>

namespace halvora {
namespace {

using test::Hex;

std::string Hex(const std::array<uint8_t, 16>& d) {
    return Hex(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}

TEST(MD5, Rfc1321TestSuite) {
    struct Case {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(MD5Digest(c.input)), c.digest) << c.input;
}

// Lengths around the 56- and 64-byte boundaries of the padding, fed in uneven pieces.
TEST(MD5, AgreesWithNettleForEveryLengthAndSplit) {
    std::mt19937 random(7);
    std::string data(300, '\0');
    for (char& c : data) c = char(random());
    for (size_t length = 0; length <= data.size(); ++length) {
        uint8_t expected[16];
        md5_ctx reference;
        md5_init(&reference);
        md5_update(&reference, length, reinterpret_cast<const uint8_t*>(data.data()));
        md5_digest(&reference, 16, expected);

        MD5Context context;
        MD5Init(context);
        const size_t split = length / 3;
        MD5Update(context, reinterpret_cast<const uint8_t*>(data.data()), split);
        MD5Update(context, reinterpret_cast<const uint8_t*>(data.data()) + split, length - split);
        uint8_t digest[16];
        MD5Final(context, digest);
        ASSERT_EQ(std::string(reinterpret_cast<char*>(digest), 16),
                  std::string(reinterpret_cast<char*>(expected), 16))
            << "length " << length;
    }
}

TEST(MD5, FinalWipesTheContext) {
    MD5Context context;
    MD5Init(context);
    MD5Update(context, reinterpret_cast<const uint8_t*>("secret"), 6);
    uint8_t digest[16];
    MD5Final(context, digest);
    const auto* raw = reinterpret_cast<const uint8_t*>(&context);
    for (size_t i = 0; i < sizeof context; ++i) ASSERT_EQ(raw[i], 0) << i;
}

TEST(SHA2, FipsVectors) {
    struct Case {
        std::string (*digest)(std::string_view);
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {SHA256Digest, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {SHA256Digest, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {SHA384Digest, "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca1"
         "34c825a7"},
        {SHA512Digest, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23"
         "a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(c.digest(c.input)), c.expected) << c.input;
}

}  // namespace
}  // namespace halvora
