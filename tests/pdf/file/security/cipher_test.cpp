// RC4 and AES-CBC against published vectors, and the padding rule of the AES decryption.
#include "pdf/file/security/cipher_primitives.h"
#include "pdf/file/security/test_bytes.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using test::Hex;
using test::U8;
using test::Unhex;

TEST(RC4, KnownVectorsAndInverse) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
    };
    for (const Case& c : cases) {
        const std::string key = c.key;
        std::string data = c.plain;
        RC4Apply(U8(key), key.size(), reinterpret_cast<uint8_t*>(data.data()), data.size());
        EXPECT_EQ(Hex(data), c.cipher) << c.key;
        RC4Apply(U8(key), key.size(), reinterpret_cast<uint8_t*>(data.data()), data.size());
        EXPECT_EQ(data, c.plain) << c.key;
    }
}

// NIST SP 800-38A, F.2: four CBC blocks under one vector.
const std::string kIv = Unhex("000102030405060708090a0b0c0d0e0f");
const std::string kPlain = Unhex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const std::string kKey128 = Unhex("2b7e151628aed2a6abf7158809cf4f3c");
const std::string kCipher128 = Unhex(
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
const std::string kKey256 =
    Unhex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const std::string kCipher256 = Unhex(
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");

TEST(AES, NistCbcVectors) {
    EXPECT_EQ(Hex(AESEncrypt128CBC(kPlain, U8(kKey128), U8(kIv))), Hex(kCipher128));
    EXPECT_EQ(Hex(AESDecryptObject(kIv + kCipher128, U8(kKey128))), Hex(kPlain));
    EXPECT_EQ(Hex(AESDecrypt256(kIv + kCipher256, false, U8(kKey256))), Hex(kPlain));
}

// With the zero-vector flag the whole data is cipher text under a vector of zeros.
TEST(AES, ZeroVectorTakesAllDataAsCipherText) {
    const std::string zero(16, '\0');
    const std::string cipher = test::Aes256CbcEncrypt(kPlain, kKey256, zero);
    EXPECT_EQ(Hex(AESDecrypt256(cipher, true, U8(kKey256))), Hex(kPlain));
    EXPECT_EQ(Hex(AESDecrypt256(zero + cipher, false, U8(kKey256))), Hex(kPlain));
}

// Padding is removed only when well formed; malformed input never reads outside the data.
TEST(AES, PaddingAndMalformedLengths) {
    const std::string zero(16, '\0');
    auto encrypt = [&](const std::string& plain) {
        return zero + AESEncrypt128CBC(plain, U8(kKey128), U8(zero));
    };
    struct Case {
        std::string plain;     // what was encrypted (whole blocks)
        std::string expected;  // what decryption gives
    };
    const std::string body(12, 'x');
    const Case cases[] = {
        {body + std::string(4, '\x04'), body},                            // proper padding
        {std::string(16, '\x10'), ""},                                    // a whole block of it
        {body + "\x01\x02\x03\x04", body + "\x01\x02\x03\x04"},           // not all equal: kept
        {body + std::string(3, '\0') + '\0', body + std::string(4, '\0')},  // 0 removes nothing
        {std::string(15, 'y') + '\x11', std::string(15, 'y') + '\x11'},  // above 16: kept
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(AESDecryptObject(encrypt(c.plain), U8(kKey128))), Hex(c.expected));
    }
    const std::string twoBlocks = encrypt(body + std::string(4, '\x04') + std::string(16, 'z'));
    // A trailing part block is dropped, and the padding rule is then not applied.
    EXPECT_EQ(AESDecryptObject(twoBlocks.substr(0, 16 + 16 + 5), U8(kKey128)),
              body + std::string(4, '\x04'));
    for (size_t length : {0, 1, 15, 16}) {
        EXPECT_EQ(AESDecryptObject(twoBlocks.substr(0, length), U8(kKey128)), "") << length;
        EXPECT_EQ(AESDecrypt256(twoBlocks.substr(0, length), false, U8(kKey256)), "") << length;
    }
    EXPECT_EQ(AESDecrypt256(std::string(5, 'q'), true, U8(kKey256)), "");
}

// A wrapped 32-byte key whose last byte happens to look like one byte of padding.
TEST(AES, KeepPaddingLeavesAWrappedKeyWhole) {
    const std::string key = std::string(31, 'k') + '\x01';
    const std::string wrapped = test::Aes256CbcEncrypt(key, kKey256, std::string(16, '\0'));
    EXPECT_EQ(AESDecrypt256(wrapped, true, U8(kKey256), true), key);
    EXPECT_EQ(AESDecrypt256(wrapped, true, U8(kKey256)), key.substr(0, 31));
}

}  // namespace
}  // namespace halvora
