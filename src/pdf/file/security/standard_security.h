// The standard security handler of the pre-pass: reads the encryption dictionary, asks for the
// password until one opens the file, derives the file key and decrypts strings and streams of
// the object copies; for the rewriter it builds /O, /U and the key of RC4 encryption.
//
// The handler owns no buffer and no object table. Where it needs the pre-pass lexer (following a
// reference, parsing a dictionary at a position) it asks through SecurityDictSource, which the
// pre-pass implements over its own buffer; everything else arrives as arguments.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class Prompter;
class MessageSink;

// One crypt filter of /CF. name is the /CF key with its slash ("/StdCF"), cfm its /CFM
// ("/AESV2", empty when absent), keylen its /Length in bytes (0 when absent).
struct TCryptFilterRec {
    std::string name;
    std::string cfm;
    int32_t valuepos = 0;
    int32_t keylen = 0;
    bool present = false;
};

// The state of one pre-pass (or one encrypting rewrite). Byte strings are std::string, one char
// per byte. The pre-pass holds one of these; ResetEncryptionState clears it at the start of a pass.
struct EncryptionState {
    bool encrypted = false;

    // Where the first /Encrypt entry points: a direct dictionary at dictValuePos, or object
    // dictObj (generation dictGen).
    bool dictIsReference = false;
    int32_t dictValuePos = 0;
    int32_t dictObj = 0;
    int32_t dictGen = 0;

    uint32_t V = 0;          // /V
    uint32_t R = 0;          // /R
    uint16_t n = 5;          // key length in bytes as read; key reads keep it inside 5..16
    int64_t P = 0;           // /P, only the low 32 bits are used
    std::string O, U, UE;    // /O, /U, /UE as bytes
    std::string OE, Perms;   // /OE and /Perms (revisions 5 and 6), kept for a save that encrypts again
    bool EncryptMetadata = true;

    std::string StrF, StmF;  // crypt filter names of /StrF and /StmF ("/StdCF"), empty when absent
    std::string EFF;         // crypt filter of embedded files (/EFF); empty: they follow /StmF
    bool stringsAES = false;
    bool streamsAES = false;
    bool stringsIdentity = false;  // strings are stored in clear (/Identity or a /None filter)
    bool streamsIdentity = false;
    std::vector<TCryptFilterRec> cryptFilters;

    std::array<uint8_t, 32> fileKey{};  // below revision 5 the first n bytes are used
    std::string idBytes;                // first element of the trailer's /ID, decoded
};

// What the open sequence reads after a successful pre-pass.
struct SecurityResults {
    bool encryptionFound = false;
    std::string userPassword;   // as typed (UTF-8); empty when the empty password opened the file
    std::string ownerPassword;  // always empty
    bool print = false, modify = false, copy = false, annotate = false;
    bool fillin = false, accessibility = false, assemble = false, highquality = false;
    bool use128 = false;        // n is 16
};

// One parsed dictionary entry as the pre-pass lexer delivers it: tokens[0] is the key ("/R"),
// then every token of the value, nested dictionaries and arrays included; valuepos is the buffer
// position just after the key token.
struct SecurityDictEntry {
    std::vector<std::string> tokens;
    int32_t valuepos = 0;
};

// The pre-pass services the dictionary reader needs (implemented by the pre-pass).
class SecurityDictSource {
public:
    virtual ~SecurityDictSource() = default;
    // Moves to object objnum and past its "n g obj" header; returns the position there, or
    // nullopt when the number is not in the object table.
    virtual std::optional<int32_t> GotoObject(int32_t objnum) = 0;
    // Parses the dictionary at pos (an object header before it is allowed); empty when none.
    virtual std::vector<SecurityDictEntry> ParseDictAt(int32_t pos) = 0;
};

// Clears the encrypted flag, the crypt-filter choices and the key material; passwords in
// `results` too (the permission results stay, as they change only when a /P is read).
void ResetEncryptionState(EncryptionState& state, SecurityResults& results);

// Called for every /Encrypt entry of a trailer or cross-reference stream dictionary. The first
// one sets encrypted and records where the dictionary is; returns true for that one. The caller
// then overwrites the two characters after the key's "/" in its buffer (making "/xxcrypt").
bool NoteEncryptEntry(EncryptionState& state, const SecurityDictEntry& entry);

// Reads the encryption dictionary found by NoteEncryptEntry (and its /CF filters), and decodes
// idToken, the raw first element of the trailer's /ID ("<...>" or "(...)"), into idBytes.
// Updates the permission and 128-bit results. A referenced dictionary outside the object table
// leaves the defaults (every password is then refused).
void ReadEncryptionDictionary(EncryptionState& state, SecurityDictSource& source,
                              std::string_view idToken, SecurityResults& results);

// Tests a password (bytes in Windows-1252) as the user password and on success sets fileKey.
// Never accepts a password that is only the owner password.
bool CheckUserPassword(EncryptionState& state, std::string_view passwordBytes);

// The password loop: the empty password first, then the dialog until a password opens the file
// ("This password is wrong!" before every dialog but the first). False when the user cancels
// (the pre-pass then sets its damaged flag). On success results.userPassword is the typed text.
bool AskForPassword(EncryptionState& state, Prompter& prompter, MessageSink& messages,
                    SecurityResults& results);

// Decrypts one string of object (number, generation) and returns its body re-encoded: upper-case
// hexadecimal digits in hex mode, else a literal body with escapes. Not encrypted: re-encoding only.
std::string CryptObjectString(const EncryptionState& state, std::string_view bytes, int32_t number,
                              int32_t generation, bool hexMode);

// Decrypts the stream data of object (number, generation) in place; objType is the object's
// /Type ("/Metadata") or empty. AES output shorter than the data is followed by blanks (32), so
// every offset of the copy stays valid. Returns the length of the plain data.
size_t DecryptStreamData(const EncryptionState& state, uint8_t* data, size_t length, int32_t number,
                       int32_t generation, std::string_view objType);

// As DecryptStreamData, but under the named crypt filter ("/StdCF", "/Identity") instead of the
// one of /StmF: a stream's own /Crypt filter or, for an embedded file, /EFF. An empty name
// means /StmF.
size_t DecryptStreamDataWith(const EncryptionState& state, std::string_view filterName, uint8_t* data,
                             size_t length, int32_t number, int32_t generation, std::string_view objType);

// The crypt filter that decrypts a stream without a /Crypt filter of its own: /EFF for an
// embedded file (objType "/EmbeddedFile") when the dictionary names one, else empty (/StmF).
std::string_view DefaultStreamFilter(const EncryptionState& state, std::string_view objType);

// The object key: MD5 of the file key's first n bytes, the number (3 bytes) and the generation
// (2 bytes) low byte first, and "sAlT" for AES.
std::array<uint8_t, 16> ObjectKey(const EncryptionState& state, int32_t number, int32_t generation,
                                  bool aes);

// --- Encryption for the rewriter ---

// Converts a typed password (UTF-8) to the bytes the handler hashes: Windows-1252, characters it
// cannot hold become "?", cut to 127 bytes.
std::string PasswordToAnsiBytes(std::string_view typed);

// Fills R (2 or 3), n (5 or 16), P, O, U, fileKey and idBytes for an encrypting rewrite and sets
// encrypted. Passwords are bytes (PasswordToAnsiBytes); an empty owner password is replaced by
// the user password. U is 32 bytes for R 2, 16 for R 3 (the rewriter adds 16 zero bytes).
void PrepareRewriteEncryption(EncryptionState& state, std::string_view userPassword,
                              std::string_view ownerPassword, int32_t P, bool use128,
                              std::string_view idBytes);

// Encrypts one string (stream false) or the data of one stream of object (number, generation) as
// the state's methods say: RC4, AES-128 with the object key, AES-256 with the file key (a random
// vector in front, padded), or not at all for /Identity. objType is the stream's /Type: metadata
// stays in clear when the dictionary says /EncryptMetadata false.
std::string EncryptObjectData(const EncryptionState& state, std::string_view plain, int32_t number,
                              int32_t generation, bool stream, std::string_view objType = {});

// Fills the state for an AES-256 rewrite (/V 5 /R 6) with a new random file key: /O, /U, /OE,
// /UE and /Perms from the passwords (UTF-8 bytes, cut to 127; an empty owner password is replaced
// by the user password) and the permission value P.
void PrepareRewriteEncryptionR6(EncryptionState& state, std::string_view userPassword,
                                std::string_view ownerPassword, int32_t P);

// RC4 with the object key of (number, generation), in place; the same call encrypts and decrypts.
// Does nothing when the state is not encrypted.
void RC4CryptObjectData(const EncryptionState& state, uint8_t* data, size_t length, int32_t number,
                        int32_t generation);

}  // namespace halvora
