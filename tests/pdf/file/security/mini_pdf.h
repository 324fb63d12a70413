// A deliberately small reader of real PDF files for the security tests: it finds the trailer's
// /Encrypt and /ID, serves dictionaries to the handler and lists the compressed streams, so the
// handler can be tested on real files without the pre-pass.
#pragma once

#include "pdf/file/security/standard_security.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace halvora::test {

struct MiniStream {
    int32_t number = 0;
    int32_t generation = 0;
    std::string type;  // "/Metadata", or empty
    std::string data;  // the stored bytes
};

class MiniPdf final : public SecurityDictSource {
public:
    bool Load(const std::string& path);
    void LoadBytes(std::string bytes);

    std::optional<int32_t> GotoObject(int32_t objnum) override;
    std::vector<SecurityDictEntry> ParseDictAt(int32_t pos) override;

    // The first /Encrypt entry and the raw first /ID element along the /Prev chain.
    std::optional<SecurityDictEntry> encryptEntry;
    std::string idToken;

    // The streams whose /Length can be read, cross-reference streams left out; with flateOnly
    // only those with the single filter /FlateDecode.
    std::vector<MiniStream> Streams(bool flateOnly);
    // A direct entry of object objnum's dictionary (its value tokens joined by blanks).
    std::string ObjectEntry(int32_t objnum, std::string_view key);

private:
    std::string NextToken(int32_t& pos) const;
    void ReadTrailers();

    std::string bytes_;
    std::map<int32_t, int32_t> headers_;  // object number -> position of its number
};

// Inflates zlib data; nullopt when it is no valid zlib stream.
std::optional<std::string> Inflate(std::string_view data);

}  // namespace halvora::test
