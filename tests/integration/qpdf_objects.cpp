/*
 * Looks up objects in qpdf's JSON and follows the references between them. Wrapper finds the entry
 * a reference names, Object repeats that until it meets something that is no reference, and
 * Resolve, Value and Root build on Object. Results are pointers into the caller's JSON, and null
 * passes through the lookups, so calls can be chained without a check at each step.
 */
#include "qpdf_objects.h"

#include "subprocess.h"

namespace halvora::integration {

// Keeps a pointer into json instead of a copy, so json must outlive this object and stay
// unchanged. The object map is the second item of the "qpdf" array; with any other shape objects_
// stays null and lookups find nothing.
QpdfObjects::QpdfObjects(const JsonValue& json) {
    const JsonValue* q = json.Get("qpdf");
    if (q && q->IsArray() && q->items.size() >= 2 && q->items[1].IsObject()) objects_ = &q->items[1];
}

bool QpdfObjects::IsReference(const JsonValue& v) {
    if (!v.IsString() || v.text.size() < 5 || !v.text.ends_with(" R")) return false;
    // digits, one blank, digits, " R"
    const std::string& t = v.text;
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i > start;
    };
    if (!digits() || i >= t.size() || t[i++] != ' ' || !digits()) return false;
    // Just " R" may be left: in "12 0 R" the second number ends at 4, and 4 + 2 is the length 6. A
    // longer string such as "12 0 5 R" fails here.
    return i + 2 == t.size();
}

const JsonValue* QpdfObjects::Wrapper(const JsonValue& ref) const {
    if (!objects_ || !IsReference(ref)) return nullptr;
    return objects_->Get("obj:" + ref.text);
}

const JsonValue* QpdfObjects::Object(const JsonValue* v, bool* stream) const {
    if (stream) *stream = false;
    for (int depth = 0; v && IsReference(*v); ++depth) {
        // The limit also ends reference loops: an object whose value is a reference to itself
        // gives null after eight steps.
        const JsonValue* w = depth < 8 ? Wrapper(*v) : nullptr;
        if (!w) return nullptr;
        if (const JsonValue* value = w->Get("value")) {
            v = value;
        } else if (const JsonValue* s = w->Get("stream")) {
            if (stream) *stream = true;
            return s;
        } else {
            return nullptr;
        }
    }
    return v;
}

const JsonValue* QpdfObjects::Resolve(const JsonValue* v, bool* stream) const {
    bool isstream = false;
    const JsonValue* o = Object(v, &isstream);
    if (stream) *stream = isstream;
    return isstream ? o->Get("dict") : o;
}

const JsonValue* QpdfObjects::Value(const JsonValue* v, const std::string& key) const {
    v = Object(v);
    if (!v) return nullptr;
    // A stream's wrapper, met directly rather than through a reference.
    if (const JsonValue* dict = v->Get("dict"); dict && v->Get("data")) v = dict;
    return Object(v->Get(key));
}

const JsonValue* QpdfObjects::Trailer() const { return objects_ ? objects_->Get("trailer") : nullptr; }

const JsonValue* QpdfObjects::Root() const {
    const JsonValue* trailer = Trailer();
    return Value(trailer ? trailer->Get("value") : nullptr, "/Root");
}

std::set<std::string> QpdfObjects::NullObjects() const {
    std::set<std::string> nulls;
    if (!objects_) return nulls;
    for (const auto& [key, wrapper] : objects_->members) {
        const JsonValue* value = wrapper.Get("value");
        if (key.starts_with("obj:") && value && value->IsNull()) nulls.insert(key.substr(4));
    }
    return nulls;
}

std::optional<JsonValue> QpdfJson(const std::vector<std::string>& options, const std::filesystem::path& file,
                                  std::chrono::seconds timeout, bool warningsAllowed) {
    std::vector<std::string> argv{"qpdf", "--json"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(file.string());
    const ProcessResult run = RunProcess(argv, timeout);
    // Exit status 3 means qpdf finished with warnings, so its output can still be parsed.
    if (!run.Exited(0) && !(warningsAllowed && run.Exited(3))) return std::nullopt;
    return ParseJson(run.out);
}

}  // namespace halvora::integration
