// A small JSON reader for the outputs the integration tests compare: the probe's page list and
// qpdf's --json description of a file. Parses the whole text into a tree of values.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora::integration {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    bool IsNull() const { return kind == Kind::Null; }
    bool IsNumber() const { return kind == Kind::Number; }
    bool IsString() const { return kind == Kind::String; }
    bool IsArray() const { return kind == Kind::Array; }
    bool IsObject() const { return kind == Kind::Object; }
    // The member named key of an object; null for anything else.
    const JsonValue* Get(const std::string& key) const;
};

// The value of the whole text; nothing when it is not JSON (or nests deeper than 1,000).
std::optional<JsonValue> ParseJson(std::string_view text);

// Standard base64 (qpdf's inline stream data); nothing on a character outside the alphabet.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace halvora::integration
