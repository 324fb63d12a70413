// The annotations the program reads agree with qpdf's view of the same files: for every corpus
// file with annotations (a sample unless HALVORA_FULL_CORPUS is set), each page's annotation
// records that come from its /Annots array are compared with the /Annots array as
// `qpdf --json=2` shows it: count and order, subtype, rectangle, flags, whether a normal
// appearance is there, and for widgets the field's name, type, value and checked state.
#include "corpus_files.h"
#include "json_value.h"
#include "qpdf_objects.h"
#include "subprocess.h"
#include "tool_worker.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace halvora::integration {
namespace annotations_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Corpus location fixed when the test is built; the test skips itself when this folder does not
// exist.
const fs::path kCorpus = HALVORA_CORPUS_DIR;
// Share of annotations that must agree with qpdf on every item.
constexpr double kAgreementBar = 0.99;
// CI compares every sixth corpus file.
constexpr size_t kSampleEvery = 6;

// The outcome of one file, written by a single Examine call and read after all workers have
// joined. It ends in one of three ways: notopened set, skipped filled in, or compared.
// Disagreements with annotations still 0 mean the probe itself failed.
struct FileResult {
    std::string name;
    size_t annotations = 0;
    // Counts annotations without a single difference, so it never exceeds annotations; several
    // differences in one annotation cost it only once.
    size_t agreeing = 0;
    std::vector<std::string> disagreements;
    std::string skipped;  // why the file was not compared
    bool notopened = false;  // the probe read no pages
};

// Brings strings of both JSON sides to one comparable form. qpdf marks text with "u:" and raw
// bytes with "b:", while names and references come without a mark and pass through unchanged. A
// missing key and a JSON null both give "(null)", so the two count as equal; numbers, booleans,
// arrays and dictionaries all give "(other)".
std::string Text(const JsonValue* v) {
    if (!v || v->IsNull()) return "(null)";
    if (v->IsString()) {
        if (v->text.rfind("u:", 0) == 0) return v->text.substr(2);
        if (v->text.rfind("b:", 0) == 0) {
            // Bytes as Latin-1, as the program decodes strings without a byte-order mark.
            std::string out;
            // Reads hex digits in pairs after the two-character mark; the bound i + 1 leaves out a
            // lone last digit.
            for (size_t i = 2; i + 1 < v->text.size(); i += 2) {
                const unsigned b = static_cast<unsigned>(std::stoul(v->text.substr(i, 2), nullptr, 16));
                if (b < 0x80) {
                    out += static_cast<char>(b);
                } else {
                    // Two UTF-8 bytes are enough, as b is at most 0xFF: "b:e9" gives 0xC0 | 3 =
                    // 0xC3 and then 0x80 | 0x29 = 0xA9.
                    out += static_cast<char>(0xC0 | (b >> 6));
                    out += static_cast<char>(0x80 | (b & 0x3F));
                }
            }
            return out;
        }
        return v->text;
    }
    return "(other)";
}

// /N may be one stream or a dictionary with a stream for each state. In the second form one state
// that resolves to a stream is enough, and a dictionary without any stream counts as no
// appearance.
bool NormalAppearancePresent(const QpdfObjects& q, const JsonValue* annot) {
    const JsonValue* ap = q.Resolve(annot->Get("/AP"));
    if (!ap || !ap->IsObject()) return false;
    bool stream = false;
    const JsonValue* n = q.Resolve(ap->Get("/N"), &stream);
    // Asked before n is looked at, so a stream counts as present whatever Resolve returns for it.
    if (stream) return true;
    if (!n || !n->IsObject()) return false;
    for (const auto& [key, value] : n->members) {
        bool s = false;
        q.Resolve(&value, &s);
        if (s) return true;
    }
    return false;
}

// The state names of the normal appearance.
std::set<std::string> NormalStates(const QpdfObjects& q, const JsonValue* annot) {
    std::set<std::string> out;
    const JsonValue* ap = q.Resolve(annot->Get("/AP"));
    if (!ap || !ap->IsObject()) return out;
    bool stream = false;
    const JsonValue* n = q.Resolve(ap->Get("/N"), &stream);
    // A single stream has no named states, so the set stays empty and a button's value can match
    // nothing in it. The keys keep their leading slash, which lets CompareOne look up a value such
    // as /Yes directly.
    if (stream || !n || !n->IsObject()) return out;
    for (const auto& [key, value] : n->members) out.insert(key);
    return out;
}

// qpdf's fields by the object of their widget annotation.
std::map<std::string, const JsonValue*> FieldsByWidget(const JsonValue& root) {
    // The map points into root, so the parsed JSON must outlive it; Examine keeps both for the
    // whole comparison.
    std::map<std::string, const JsonValue*> out;
    const JsonValue* form = root.Get("acroform");
    const JsonValue* fields = form ? form->Get("fields") : nullptr;
    if (!fields || !fields->IsArray()) return out;
    for (const JsonValue& f : fields->items) {
        const JsonValue* a = f.Get("annotation");
        const JsonValue* o = a ? a->Get("object") : nullptr;
        // The key has qpdf's reference form, such as "12 0 R". When two fields name the same
        // object, emplace keeps the first.
        if (o && o->IsString()) out.emplace(o->text, &f);
    }
    return out;
}

// Writes the probe's pair [12, 0] as "12 0 R", the way qpdf spells a reference. Anything but a
// pair gives "", the same text CompareOne uses for an annotation written directly in the array, so
// two such records agree.
std::string RefText(const JsonValue* v) {
    if (!v || !v->IsArray() || v->items.size() != 2) return "";
    return std::to_string(static_cast<long long>(v->items[0].number)) + " " +
           std::to_string(static_cast<long long>(v->items[1].number)) + " R";
}

// The differences of one annotation; empty when it agrees on every item.
std::vector<std::string> CompareOne(const QpdfObjects& q, const std::map<std::string, const JsonValue*>& fields,
                                    const JsonValue& element, const JsonValue& ours) {
    std::vector<std::string> d;
    // This text is also the key into fields further down. A dictionary written inline has no
    // reference and thus finds no form field, which leaves only its general items compared.
    const std::string ref = QpdfObjects::IsReference(element) ? element.text : "";
    if (RefText(ours.Get("object")) != ref) d.push_back("object " + RefText(ours.Get("object")) + " vs " + ref);
    const JsonValue* annot = q.Resolve(&element);
    if (!annot || !annot->IsObject()) {
        // qpdf has no dictionary there; the record must have read nothing.
        if (ours.Get("kind") && ours.Get("kind")->number != 0) d.push_back("no dictionary, kind read");
        return d;
    }
    const JsonValue* sub = q.Resolve(annot->Get("/Subtype"));
    // The fallback is the text that Text gives for a missing value, so an annotation without a
    // subtype agrees when the probe reports none either.
    const std::string subtype = sub && sub->IsString() ? sub->text : "(null)";
    if (Text(ours.Get("subtype")) != subtype) d.push_back("subtype " + Text(ours.Get("subtype")) + " vs " + subtype);
    const JsonValue* rect = q.Resolve(annot->Get("/Rect"));
    // The rectangle is compared only when qpdf shows four numbers; a missing, short or non-numeric
    // /Rect says nothing about what the program should read.
    if (rect && rect->IsArray() && rect->items.size() == 4) {
        double r[4];
        bool numbers = true;
        for (size_t i = 0; i < 4; ++i) {
            const JsonValue* n = q.Resolve(&rect->items[i]);
            // Once false it stays false, and the order of the tests keeps a null n from being read
            // here and on the next line.
            numbers = numbers && n && n->IsNumber();
            r[i] = numbers ? n->number : 0;
        }
        const JsonValue* mine = ours.Get("rect");
        if (numbers && mine && mine->IsArray() && mine->items.size() == 4) {
            // A PDF rectangle may name any two opposite corners, so they are put in order first:
            // [100 700 50 650] becomes [50 650 100 700].
            const double e[4] = {std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
            for (size_t i = 0; i < 4; ++i) {
                // The tolerance has a fixed and a relative part: 0.0205 at a coordinate of 500,
                // but 1.02 at 1000000, where rounding in the output weighs more.
                if (std::abs(mine->items[i].number - e[i]) > 0.02 + 1e-6 * std::abs(e[i])) {
                    d.push_back("rect[" + std::to_string(i) + "] " + std::to_string(mine->items[i].number) + " vs " +
                                std::to_string(e[i]));
                    // One differing coordinate is enough for the report; the annotation counts as
                    // disagreeing either way.
                    break;
                }
            }
        }
    }
    const JsonValue* f = q.Resolve(annot->Get("/F"));
    // An absent /F means 0, the default in PDF. The probe, however, must always give its flags, as
    // a record without them counts as a difference.
    const double flags = f && f->IsNumber() ? f->number : 0;
    if (!ours.Get("flags") || ours.Get("flags")->number != flags) d.push_back("flags");
    const JsonValue* app = ours.Get("appearance");
    // The probe gives the normal appearance as a number, and only a positive one counts as read.
    const bool mineap = app && app->Get("normal") && app->Get("normal")->number > 0;
    if (mineap != NormalAppearancePresent(q, annot)) d.push_back(std::string("appearance ") + (mineap ? "read" : "missing"));
    const auto field = fields.find(ref);
    const JsonValue* mine = ours.Get("field");
    // A widget that qpdf does not list among the form fields is judged by the general items alone.
    if (subtype == "/Widget" && field != fields.end()) {
        if (!mine) {
            d.push_back("no field");
            // Leaves at once because every comparison below reads through mine, which is null
            // here.
            return d;
        }
        const JsonValue& qf = *field->second;
        if (Text(mine->Get("name")) != Text(qf.Get("fullname"))) {
            d.push_back("name " + Text(mine->Get("name")) + " vs " + Text(qf.Get("fullname")));
        }
        const std::string type = Text(qf.Get("fieldtype"));
        // An empty field type from qpdf is matched with no type at all from the probe.
        if (Text(mine->Get("type")) != (type.empty() ? "(null)" : type)) d.push_back("type " + Text(mine->Get("type")) + " vs " + type);
        // qpdf shows an indirect value by its reference: the object's value is compared (a
        // signature's dictionary is no text and is not).
        const JsonValue* qv = q.Resolve(qf.Get("value"));
        // A missing or null value still takes part, and then the probe must give none either.
        // Arrays, numbers and dictionaries are passed over, since Text would turn each of them
        // into "(other)".
        if (!qv || qv->IsString() || qv->IsNull()) {
            // qpdf shows a value without its line breaks; the program keeps them (as CR LF).
            auto flat = [](std::string t) {
                std::erase_if(t, [](char c) { return c == '\r' || c == '\n'; });
                return t;
            };
            if (flat(Text(mine->Get("value"))) != flat(Text(qv))) {
                d.push_back("value " + Text(mine->Get("value")) + " vs " + Text(qv));
            }
        }
        // Only check boxes and radio buttons have an on or off state to compare; other fields end
        // here.
        const bool button = (qf.Get("ischeckbox") && qf.Get("ischeckbox")->boolean) ||
                            (qf.Get("isradiobutton") && qf.Get("isradiobutton")->boolean);
        if (button) {
            // On when the field's value is one of the widget's states (a radio group keeps its value
            // on the parent), or, without a value, when the state shown is not /Off.
            const JsonValue* a = qf.Get("annotation");
            const std::string as = a ? Text(a->Get("appearancestate")) : "";
            bool on = !as.empty() && as != "(null)" && as != "/Off";
            if (qv && qv->IsString() && !qv->text.empty() && qv->text[0] == '/') {
                const std::set<std::string> states = NormalStates(q, annot);
                // A name as value overrides what /AS says. With the value /2, a radio widget whose
                // states are /1 and /Off is off, while its sibling with /2 is on. A value that is
                // no name leaves the verdict to /AS.
                on = qv->text != "/Off" && states.count(qv->text) != 0;
            }
            const bool checked = mine->Get("checked") && mine->Get("checked")->boolean;
            if (on != checked) {
                d.push_back(std::string("checked ") + (checked ? "true" : "false") + " vs value " + Text(qv) + ", /AS " + as);
            }
        }
    }
    return d;
}

// Runs the probe first and qpdf only when the file may have annotations, then pairs their records
// page by page. Each early return leaves the outcome that the test reads later. Several workers
// call it at the same time, so it keeps everything in locals.
FileResult Examine(const fs::path& file) {
    FileResult r;
    r.name = CorpusName(file);
    const std::optional<std::string> password = CorpusPassword(r.name);
    std::vector<std::string> probeArgs{HALVORA_PROBE_PATH, file.string(), "--annotations", "--no-content"};
    std::vector<std::string> jsonArgs{"qpdf", "--json=2", "--json-key=pages", "--json-key=acroform", "--json-key=qpdf"};
    // True for an empty password as well: a file known to open with "" still gets the option,
    // unlike one without an entry in the table.
    if (password) {
        probeArgs.insert(probeArgs.end(), {"--password", *password});
        jsonArgs.push_back("--password=" + *password);
    }
    jsonArgs.push_back(file.string());
    const ProcessResult probe = RunTool(probeArgs, 300s);
    if (!probe.Exited(0)) {
        // Noted as a disagreement and not as a skip, so that a crash or a timeout of the probe
        // fails the test.
        r.disagreements.push_back("probe did not end with a result");
        return r;
    }
    const auto pj = ParseJson(probe.out);
    const JsonValue* pages = pj ? pj->Get("pages") : nullptr;
    if (!pages || !pages->IsArray() || pages->items.empty()) {
        r.notopened = true;
        return r;
    }
    const std::string bytes = ReadBytes(file);
    // A cheap filter that spares most work on files without annotations. /Annots can be hidden
    // inside a compressed object stream, so a file with /ObjStm goes on to qpdf too. The probe's
    // own findings are added below, and a record it missed still has a chance to show up.
    bool any = bytes.find("/Annots") != std::string::npos || bytes.find("/ObjStm") != std::string::npos;
    for (const JsonValue& p : pages->items) {
        const JsonValue* a = p.Get("annotations");
        any = any || (a && !a->items.empty());
    }
    if (!any) {
        r.skipped = "no annotations";
        return r;
    }
    const ProcessResult json = RunProcess(jsonArgs, 300s);
    // qpdf ends with 3 when it succeeded with warnings, which is common for damaged files, and its
    // JSON is still usable.
    const auto qj = json.Exited(0) || json.Exited(3) ? ParseJson(json.out) : std::nullopt;
    if (!qj) {
        r.skipped = "qpdf does not read it";
        return r;
    }
    const QpdfObjects q(*qj);
    const JsonValue* qpages = qj->Get("pages");
    if (!q.Valid() || !qpages || !qpages->IsArray()) {
        r.skipped = "qpdf gives no pages";
        return r;
    }
    const auto fields = FieldsByWidget(*qj);
    const size_t n = std::min(pages->items.size(), qpages->items.size());
    for (size_t i = 0; i < n; ++i) {
        std::vector<const JsonValue*> mine;
        if (const JsonValue* a = pages->items[i].Get("annotations"); a && a->IsArray()) {
            for (const JsonValue& x : a->items) {
                // Records from other sources have no counterpart in the /Annots array and would
                // shift the pairing by index below.
                if (Text(x.Get("source")) == "annots") mine.push_back(&x);
            }
        }
        // qpdf's page list gives only the reference of the page object; the dictionary with
        // /Annots is found by resolving it.
        const JsonValue* pageobj = qpages->items[i].Get("object");
        const JsonValue* page = q.Resolve(pageobj);
        const JsonValue* annots = page && page->IsObject() ? q.Resolve(page->Get("/Annots")) : nullptr;
        std::vector<const JsonValue*> theirs;
        if (annots && annots->IsArray()) {
            for (const JsonValue& e : annots->items) {
                // Nulls and stray values in the array are not counted as annotations. A reference
                // that leads to no dictionary stays in, and CompareOne then expects the probe's
                // record to be empty.
                if (QpdfObjects::IsReference(e) || e.IsObject()) theirs.push_back(&e);
            }
        }
        const std::string where = "page " + std::to_string(i + 1);
        // With different counts, pairing by index would compare unrelated annotations. The whole
        // page counts as disagreeing instead: 3 against 5 adds 5 to annotations and nothing to
        // agreeing.
        if (mine.size() != theirs.size()) {
            r.annotations += std::max(mine.size(), theirs.size());
            r.disagreements.push_back(where + ": " + std::to_string(mine.size()) + " annotations, qpdf " +
                                      std::to_string(theirs.size()));
            continue;
        }
        for (size_t k = 0; k < mine.size(); ++k) {
            ++r.annotations;
            const std::vector<std::string> d = CompareOne(q, fields, *theirs[k], *mine[k]);
            if (d.empty()) {
                ++r.agreeing;
                continue;
            }
            std::string line = where + " #" + std::to_string(k + 1) + ":";
            for (const std::string& s : d) line += " " + s + ";";
            r.disagreements.push_back(line);
        }
    }
    return r;
}

TEST(AnnotationsAgainstQpdf, AgreeOnEveryItem) {
    if (!fs::exists(kCorpus)) GTEST_SKIP() << "corpus absent";
    if (!ToolPresent("qpdf")) GTEST_SKIP() << "qpdf absent";
    // Switches leak detection off unless the caller has set options of its own. This comes before
    // the workers start, because setenv must not run while other threads read the environment.
    setenv("ASAN_OPTIONS", std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "detect_leaks=0", 1);
    const std::vector<fs::path> files = CorpusFiles(kCorpus, kSampleEvery);
    // Sized in full beforehand, so that each worker writes its own element without a lock and the
    // report keeps the order of the files.
    std::vector<FileResult> results(files.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    // Few workers: the files with the most annotations take much memory under the sanitizers.
    const unsigned workers = std::max(2u, CorpusWorkers() / 4);
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            // Taking the index and raising it is one atomic step, so no file is examined twice and
            // a worker ends once the list is used up.
            for (size_t i = next++; i < files.size(); i = next++) results[i] = Examine(files[i]);
        });
    }
    for (std::thread& t : pool) t.join();

    size_t annotations = 0, agreeing = 0, compared = 0;
    std::ostringstream report;
    for (const FileResult& r : results) {
        if (r.notopened) {
            // A file listed as not opening stays out of all totals; an unlisted one fails the test
            // here.
            NotOpeningIsKnown(r.name, "the probe");
            continue;
        }
        if (!r.skipped.empty()) continue;
        // A probe that ended without a result, or a page count apart from qpdf's, fails outright.
        if (r.annotations == 0 && !r.disagreements.empty()) ADD_FAILURE() << r.name << ": " << r.disagreements[0];
        if (r.annotations > 0) ++compared;
        annotations += r.annotations;
        agreeing += r.agreeing;
        if (r.disagreements.empty()) continue;
        report << "  " << r.name << " (" << r.agreeing << " of " << r.annotations << " agree):";
        for (size_t i = 0; i < r.disagreements.size() && i < 5; ++i) report << "\n      " << r.disagreements[i];
        if (r.disagreements.size() > 5) report << "\n      ... " << r.disagreements.size() - 5 << " more";
        report << "\n";
    }
    // Without annotations the share is 1, which avoids 0 / 0. The check on compared below keeps an
    // empty comparison from passing for a sample of ten files or more.
    const double share = annotations == 0 ? 1.0 : double(agreeing) / double(annotations);
    std::cout << "[ annots   ] " << compared << " files with annotations, " << annotations << " annotations, "
              << agreeing << " agree with qpdf on every item (" << share * 100 << "%)\n"
              << report.str();
    EXPECT_GE(share, kAgreementBar);
    // About one corpus file in five has annotations.
    EXPECT_GE(compared, files.size() / 10) << "files whose annotations were compared";
}

}  // namespace
}  // namespace annotations_test
}  // namespace halvora::integration
