// What a loaded object holds, independent of the numbers the file gives its objects: two pages of
// a file merged with itself name different objects that hold the same things.
#pragma once

#include "model/parsed_object_stack.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace halvora {

class DocumentState;

// Digests of objects and token runs. Each object is read once: a digest covers its tokens, with
// every reference replaced by the digest of the object it names, and its stream data as stored.
// Objects that name themselves through a chain, chains deeper than a limit and objects that
// cannot be found get a fixed mark of their own.
class ObjectFingerprints {
public:
    explicit ObjectFingerprints(DocumentState& doc) : doc_(doc) {}

    // The tokens of a value or dictionary with their references replaced.
    std::string OfTokens(const std::vector<std::string>& tokens);
    // The entries of a dictionary, keys and values, in their order.
    std::string OfEntries(const std::vector<TDirEntry>& entries);
    // The 32-byte digest of object n.
    std::string OfObject(int32_t n);

private:
    std::string Resolved(const std::vector<std::string>& tokens, int depth);
    std::string Object(int32_t n, int depth);

    DocumentState& doc_;
    std::unordered_map<int32_t, std::string> digests_;
    std::unordered_set<int32_t> open_;
    bool partial_ = false;  // the object described now met an open object or the depth limit
};

}  // namespace halvora
