// nettle, opened at the first encrypted document or embedded picture instead of at start-up: a
// run on plain files (a text or DXF export, most command-line runs) never loads it.
#pragma once

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/sha2.h>

namespace halvora {

struct NettleFunctions {
    decltype(&nettle_aes128_set_encrypt_key) aes128SetEncryptKey = nullptr;
    decltype(&nettle_aes128_set_decrypt_key) aes128SetDecryptKey = nullptr;
    decltype(&nettle_aes128_encrypt) aes128Encrypt = nullptr;
    decltype(&nettle_aes128_decrypt) aes128Decrypt = nullptr;
    decltype(&nettle_aes256_set_encrypt_key) aes256SetEncryptKey = nullptr;
    decltype(&nettle_aes256_set_decrypt_key) aes256SetDecryptKey = nullptr;
    decltype(&nettle_aes256_encrypt) aes256Encrypt = nullptr;
    decltype(&nettle_aes256_decrypt) aes256Decrypt = nullptr;
    decltype(&nettle_arcfour_set_key) arcfourSetKey = nullptr;
    decltype(&nettle_arcfour_crypt) arcfourCrypt = nullptr;
    decltype(&nettle_cbc_encrypt) cbcEncrypt = nullptr;
    decltype(&nettle_cbc_decrypt) cbcDecrypt = nullptr;
    decltype(&nettle_sha256_init) sha256Init = nullptr;
    decltype(&nettle_sha256_update) sha256Update = nullptr;
    decltype(&nettle_sha256_digest) sha256Digest = nullptr;
    decltype(&nettle_sha384_init) sha384Init = nullptr;
    decltype(&nettle_sha384_digest) sha384Digest = nullptr;
    decltype(&nettle_sha512_init) sha512Init = nullptr;
    // SHA-384 is updated by SHA-512's function (nettle's sha384_update names it).
    decltype(&nettle_sha512_update) sha512Update = nullptr;
    decltype(&nettle_sha512_digest) sha512Digest = nullptr;
    decltype(&nettle_base64_encode_raw) base64EncodeRaw = nullptr;
    // All of them are there; otherwise none is used and callers say that the library is missing.
    bool complete = false;
};

const NettleFunctions& Nettle();

// The run-time name opened, for messages that say which library is missing.
inline constexpr const char* kNettleLibrary = "libnettle.so.8";

}  // namespace halvora
