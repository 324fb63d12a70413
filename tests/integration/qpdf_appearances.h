// The normal appearance streams of a file's widgets as qpdf reads them, for tests that check a
// save left the streams of fields nobody changed as they were.
#pragma once

#include "json_value.h"
#include "subprocess.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace halvora::integration {

// qpdf's objects of a file, stream data decoded where qpdf can, by "n g R".
inline std::map<std::string, JsonValue> QpdfObjectsByRef(const std::filesystem::path& file) {
    const ProcessResult r = RunProcess({"qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                                        "--decode-level=generalized", file.string()},
                                       std::chrono::seconds(120));
    std::map<std::string, JsonValue> out;
    auto json = ParseJson(r.out);
    const JsonValue* objects = json ? json->Get("qpdf") : nullptr;
    if (objects == nullptr || !objects->IsArray() || objects->items.size() < 2) return out;
    for (const auto& [key, value] : objects->items[1].members) {
        if (key.starts_with("obj:")) out.emplace(key.substr(4), value);
    }
    return out;
}

// The data of every normal appearance stream of each widget ("state" -> base64 data), by the
// widget's object.
inline std::map<std::string, std::map<std::string, std::string>> WidgetNormalAppearances(
    const std::map<std::string, JsonValue>& objects) {
    const auto data = [&](const JsonValue& ref) -> std::optional<std::string> {
        if (!ref.IsString()) return std::nullopt;
        const auto it = objects.find(ref.text);
        const JsonValue* s = it == objects.end() ? nullptr : it->second.Get("stream");
        const JsonValue* d = s ? s->Get("data") : nullptr;
        return d && d->IsString() ? std::optional<std::string>(d->text) : std::nullopt;
    };
    std::map<std::string, std::map<std::string, std::string>> out;
    for (const auto& [ref, object] : objects) {
        const JsonValue* value = object.Get("value");
        const JsonValue* subtype = value ? value->Get("/Subtype") : nullptr;
        if (!subtype || subtype->text != "/Widget") continue;
        const JsonValue* ap = value->Get("/AP");
        if (ap && ap->IsString()) {
            const auto it = objects.find(ap->text);
            ap = it == objects.end() ? nullptr : it->second.Get("value");
        }
        const JsonValue* n = ap ? ap->Get("/N") : nullptr;
        if (n == nullptr) continue;
        if (const auto d = data(*n)) {
            out[ref][""] = *d;
            continue;
        }
        for (const auto& [state, stream] : n->members) {
            if (const auto d = data(stream)) out[ref][state] = *d;
        }
    }
    return out;
}

}  // namespace halvora::integration
