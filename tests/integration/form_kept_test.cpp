// The interactive form of a loaded document survives a save, which writes every field from its
// record: for corpus files with a form, qpdf's view of the form (every field with its name, kind,
// value, flags, choices, state, widget, page and objects) after the save is the one before, up to
// the changes the save makes on purpose: a suffix on the names of true duplicates, the first line
// of a single-line value, a multi-line value without line feeds, no stored password, and a button
// group's value carried by its parent.
#include "corpus_files.h"
#include "json_value.h"
#include "subprocess.h"

#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

namespace halvora::integration {
namespace form_kept_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

// Files whose form the save changes for a reason that is no fault of the save; their differences
// are reported, not failed.
const std::map<std::string, std::string> kExceptions = {
    {"pdfjs/annotation-choice-widget.pdf",
     "each /Opt entry is an [export display] pair of two equal texts, which the save writes as the one text, "
     "meaning the same; qpdf lists only single texts as choices, so its list goes from empty to the eight entries"},
};

bool HoldsAForm(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find("/AcroForm") != std::string::npos;
}

// qpdf's fields of the file by widget object; nothing when qpdf cannot show the form.
std::optional<std::map<std::string, JsonValue>> FieldsAsQpdfSeesThem(const fs::path& file) {
    const ProcessResult r = RunProcess({"qpdf", "--json", "--json-key=acroform", file.string()}, 60s);
    if (!(r.Exited(0) || r.Exited(3))) return std::nullopt;
    const std::optional<JsonValue> json = ParseJson(r.out);
    if (!json) return std::nullopt;
    const JsonValue* form = json->Get("acroform");
    const JsonValue* fields = form ? form->Get("fields") : nullptr;
    if (fields == nullptr || !fields->IsArray()) return std::nullopt;
    std::map<std::string, JsonValue> out;
    for (const JsonValue& f : fields->items) {
        const JsonValue* a = f.Get("annotation");
        const JsonValue* o = a ? a->Get("object") : nullptr;
        if (o && o->IsString()) out.emplace(o->text, f);
    }
    return out;
}

std::string Text(const JsonValue& f, const std::string& key) {
    const JsonValue* v = f.Get(key);
    if (v == nullptr || v->IsNull()) return "<null>";
    if (v->IsString()) return v->text;
    if (v->IsNumber()) return std::to_string(static_cast<int64_t>(v->number));
    if (v->kind == JsonValue::Kind::Bool) return v->boolean ? "true" : "false";
    std::string s = "[";
    for (const JsonValue& i : v->items) s += (i.IsString() ? i.text : "?") + ",";
    return s + "]";
}

int64_t Flags(const JsonValue& f) {
    const JsonValue* v = f.Get("fieldflags");
    return v && v->IsNumber() ? static_cast<int64_t>(v->number) : 0;
}

std::string FirstLine(const std::string& s) { return s.substr(0, s.find_first_of("\r\n")); }
std::string WithoutLineFeeds(std::string s) {
    std::erase(s, '\n');
    return s;
}

bool DigitsOnly(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The differences between a field before and after that no rule explains.
std::vector<std::string> Unexplained(const JsonValue& b, const JsonValue& a, const std::map<std::string, int>& namecounts) {
    std::vector<std::string> out;
    const JsonValue* ba = b.Get("annotation");
    const JsonValue* aa = a.Get("annotation");
    // A widget that a field's /Kids lists without naming that field as its /Parent is written as
    // the field's kid, with the /Parent a kid must have: qpdf then takes the widget itself as a
    // field under that one, with no partial name of its own (the full name stays). The field may
    // itself be a kid of another (a radio button's group).
    const std::string widget = ba ? Text(*ba, "object") : std::string();
    const bool adopted =
        Text(b, "object") != widget && Text(a, "object") == widget && Text(a, "parent") == Text(b, "object");
    for (const char* key : {"fieldtype", "fieldflags", "choices", "pageposfrom1", "object", "parent", "quadding",
                            "defaultvalue", "ischeckbox", "isradiobutton"}) {
        if (adopted && (std::string(key) == "object" || std::string(key) == "parent")) continue;
        if (Text(b, key) != Text(a, key)) out.push_back(std::string(key) + ": " + Text(b, key) + " -> " + Text(a, key));
    }
    if (ba && aa && Text(*ba, "annotationflags") != Text(*aa, "annotationflags")) out.push_back("annotationflags");
    // The alternative and mapping names are the full name where a field has none of its own.
    for (const char* key : {"fullname", "partialname", "alternativename", "mappingname"}) {
        const std::string before = Text(b, key), after = Text(a, key);
        const bool suffixed = after.starts_with(before) && DigitsOnly(after.substr(before.size())) &&
                              namecounts.count(Text(b, "fullname")) && namecounts.at(Text(b, "fullname")) > 1;
        const bool kidname = adopted && std::string(key) == "partialname" && after.empty();
        if (before != after && !suffixed && !kidname) out.push_back(std::string(key) + ": " + before + " -> " + after);
    }
    const std::string vb = Text(b, "value"), va = Text(a, "value");
    const int64_t ff = Flags(b);
    const bool text = Text(b, "fieldtype") == "/Tx";
    const bool toggle = Text(b, "ischeckbox") == "true" || Text(b, "isradiobutton") == "true";
    bool valueok = vb == va;
    if (!valueok && text && (ff & 0x2000)) valueok = va == "<null>";                  // passwords are not stored
    if (!valueok && text && !(ff & 0x1000)) valueok = va == FirstLine(vb);           // single line
    if (!valueok && text && (ff & 0x1000)) valueok = va == WithoutLineFeeds(vb);     // multi-line
    if (!valueok && toggle) valueok = vb == "<null>" && va == "/Off";                // the group's value
    if (!valueok) out.push_back("value: " + vb + " -> " + va);
    if (ba && aa && Text(*ba, "appearancestate") != Text(*aa, "appearancestate")) {
        // A button shows the state of its value.
        const bool shown = toggle && (Text(*aa, "appearancestate") == va || Text(*aa, "appearancestate") == "/Off");
        if (!shown) out.push_back("appearancestate: " + Text(*ba, "appearancestate") + " -> " + Text(*aa, "appearancestate"));
    }
    return out;
}

TEST(FormKept, LoadedFormsComeThroughTheSave) {
    if (!fs::exists(kCorpus)) GTEST_SKIP() << "corpus absent";
    if (!RunProcess({"qpdf", "--version"}, 20s).started) GTEST_SKIP() << "qpdf absent";
    std::vector<fs::path> files;
    for (const fs::path& f : CorpusFiles(kCorpus, 4)) {
        if (HoldsAForm(f)) files.push_back(f);
    }
    const fs::path scratch = ScratchFolder("halvora-form");
    ASSERT_FALSE(scratch.empty());

    int compared = 0, skipped = 0, differ = 0, fields = 0;
    for (const fs::path& file : files) {
        const std::string name = CorpusName(file);
        if (!RunProcess({"qpdf", "--check", file.string()}, 60s).Exited(0)) {
            ++skipped;
            continue;
        }
        HeadlessServices hs;
        auto doc = std::make_unique<DocumentState>(hs.services());
        const fs::path saved = scratch / "saved.pdf";
        if (!openthePDFnow(*doc, file.string()) || doc->pages.count == 0 || SavePDFNEW(*doc, saved.string()) != 1) {
            ADD_FAILURE() << name << ": a file qpdf checks clean was not opened and saved";
            continue;
        }
        const auto before = FieldsAsQpdfSeesThem(file);
        if (!before || before->empty()) {  // qpdf cannot show this form: nothing to compare with
            ++skipped;
            continue;
        }
        const ProcessResult check = RunProcess({"qpdf", "--check", saved.string()}, 60s);
        EXPECT_TRUE(check.Exited(0)) << name << ": qpdf --check of the saved file\n" << check.out.substr(0, 2000);
        const auto after = FieldsAsQpdfSeesThem(saved);
        ASSERT_TRUE(after) << name;
        ++compared;
        std::map<std::string, int> namecounts;
        std::map<std::string, std::string> fieldobjects;
        for (const auto& [widget, f] : *before) {
            if (fieldobjects.emplace(Text(f, "object"), Text(f, "fullname")).second) ++namecounts[Text(f, "fullname")];
        }
        std::vector<std::string> problems;
        for (const auto& [widget, b] : *before) {
            ++fields;
            const auto it = after->find(widget);
            if (it == after->end()) {
                problems.push_back(widget + " is no field any more");
                continue;
            }
            for (const std::string& p : Unexplained(b, it->second, namecounts)) problems.push_back(widget + " " + p);
        }
        if (after->size() != before->size()) problems.push_back("field count " + std::to_string(before->size()) + " -> " + std::to_string(after->size()));
        differ += !problems.empty();
        const auto exception = kExceptions.find(name);
        const bool excepted = !problems.empty() && exception != kExceptions.end();
        std::cout << (problems.empty() ? "same form  " : excepted ? "excepted   " : "DIFFERENT  ") << name
                  << (excepted ? " (" + exception->second + ")" : std::string()) << "\n";
        std::string list;
        for (size_t i = 0; i < problems.size() && i < 20; ++i) list += "  " + problems[i] + "\n";
        if (excepted) {
            std::cout << list;
        } else {
            EXPECT_TRUE(problems.empty()) << name << "\n" << list;
        }
    }
    std::cout << "forms: " << files.size() << " files, " << compared << " saved and compared (" << fields << " fields), "
              << differ << " different, " << skipped << " not clean under qpdf --check or not shown by qpdf\n";
    // About half the form files are clean under qpdf and shown by it (65 of 129 over the corpus).
    EXPECT_GE(compared, static_cast<int>(files.size() / 4)) << "forms saved and compared";
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

}  // namespace
}  // namespace form_kept_test
}  // namespace halvora::integration
