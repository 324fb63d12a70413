// qpdf's objects as `qpdf --json --json-key=qpdf` lists them ("obj:12 0 R" -> {"value": ...} or
// {"stream": {"dict": ..., "data": ...}}), with references followed: the oracle side of the tests
// that compare what the opening reads with what qpdf reads.
#pragma once

#include "json_value.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace halvora::integration {

class QpdfObjects {
public:
    // json is qpdf's whole output; its "qpdf" member holds the object map.
    explicit QpdfObjects(const JsonValue& json);
    bool Valid() const { return objects_ != nullptr; }

    // "12 0 R".
    static bool IsReference(const JsonValue& v);
    // The wrapper ({"value": ...} or {"stream": ...}) of the object a reference names.
    const JsonValue* Wrapper(const JsonValue& ref) const;
    // The object v stands for, references followed (at most 8): a value, or a stream's
    // {"dict", "data"} (stream then set); v itself when it is no reference; null when missing.
    const JsonValue* Object(const JsonValue* v, bool* stream = nullptr) const;
    // As Object, with a stream's dictionary in place of the stream.
    const JsonValue* Resolve(const JsonValue* v, bool* stream = nullptr) const;
    // Member key of the dictionary v (a value, a stream, or a reference to either), followed.
    const JsonValue* Value(const JsonValue* v, const std::string& key) const;
    const JsonValue* Root() const;
    // The trailer's wrapper ({"value": ...}).
    const JsonValue* Trailer() const;

    // The objects listed as null ("12 0 R"): qpdf lists a reference to an object the file lacks
    // that way, and leaves out the dictionary entry that named it, so an object a writer drops
    // shows here.
    std::set<std::string> NullObjects() const;

private:
    const JsonValue* objects_ = nullptr;
};

// qpdf's JSON of file, run with the given options before the file name; nothing when qpdf fails
// (exit status 3, warnings, counts as success when warningsAllowed) or prints no JSON.
std::optional<JsonValue> QpdfJson(const std::vector<std::string>& options, const std::filesystem::path& file,
                                  std::chrono::seconds timeout, bool warningsAllowed = false);

}  // namespace halvora::integration
