/*
 * Finds nettle's ciphers, hashes and base64 encoder by name at the first call of Nettle() and
 * returns the same table at every later call.
 */
#include "platform/lazy_nettle.h"

#include "platform/lazy_library.h"

namespace halvora {

const NettleFunctions& Nettle() {
    static const NettleFunctions functions = [] {
        // The name comes from the header's constant, so that a message about the missing library
        // names the one that is opened here.
        static LazyLibrary library(kNettleLibrary);
        NettleFunctions f;
        // Load fails alike for a library that does not open and for a name it lacks, and && then
        // skips the rest. With nettle_sha384_init missing, the pointers up to sha256Digest are set
        // and those from sha384Init on are null, so one non-null pointer does not show that the
        // table is usable; complete does.
        f.complete = library.Load(f.aes128SetEncryptKey, "nettle_aes128_set_encrypt_key") &&
                     library.Load(f.aes128SetDecryptKey, "nettle_aes128_set_decrypt_key") &&
                     library.Load(f.aes128Encrypt, "nettle_aes128_encrypt") &&
                     library.Load(f.aes128Decrypt, "nettle_aes128_decrypt") &&
                     library.Load(f.aes256SetEncryptKey, "nettle_aes256_set_encrypt_key") &&
                     library.Load(f.aes256SetDecryptKey, "nettle_aes256_set_decrypt_key") &&
                     library.Load(f.aes256Encrypt, "nettle_aes256_encrypt") &&
                     library.Load(f.aes256Decrypt, "nettle_aes256_decrypt") &&
                     library.Load(f.arcfourSetKey, "nettle_arcfour_set_key") &&
                     library.Load(f.arcfourCrypt, "nettle_arcfour_crypt") &&
                     library.Load(f.cbcEncrypt, "nettle_cbc_encrypt") &&
                     library.Load(f.cbcDecrypt, "nettle_cbc_decrypt") &&
                     library.Load(f.sha256Init, "nettle_sha256_init") &&
                     library.Load(f.sha256Update, "nettle_sha256_update") &&
                     library.Load(f.sha256Digest, "nettle_sha256_digest") &&
                     library.Load(f.sha384Init, "nettle_sha384_init") &&
                     library.Load(f.sha384Digest, "nettle_sha384_digest") &&
                     library.Load(f.sha512Init, "nettle_sha512_init") &&
                     library.Load(f.sha512Update, "nettle_sha512_update") &&
                     library.Load(f.sha512Digest, "nettle_sha512_digest") &&
                     library.Load(f.base64EncodeRaw, "nettle_base64_encode_raw");
        return f;
    }();
    return functions;
}

}  // namespace halvora
