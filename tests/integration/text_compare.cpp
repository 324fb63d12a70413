/*
 * Prepares fair comparisons with pdftotext. WithoutAnnotations runs a mutool script to make the
 * copy pdftotext should read, and falls back to the original file when that yields nothing.
 * TextDecodingDiffers is independent of it: a fixed table from corpus name to one of the shared
 * reasons above it.
 */
#include "text_compare.h"

#include "subprocess.h"
#include "test_paths.h"

#include <vector>

namespace halvora::integration {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kDropAnnots = fs::path(HALVORA_TESTS_DIR) / "integration" / "drop_annots.js";

// Why a file's text differs on purpose: where pdftotext is itself wrong or the text cannot be
// decided from the file, each confirmed with `mutool draw -F txt`.
const char* const kUndecidableNames =
    "glyph names G1 ... G54 or Gxx, Cnn say nothing of the text: pdftotext reads their digits as codes, mutool gives "
    "U+FFFD";
const char* const kNotACharacter =
    "the ToUnicode map gives U+FFFF, which is no character: pdftotext prints U+FFFD, mutool U+FFFF, we nothing";
const char* const kWrongProgramCmap =
    "the embedded program's cmap names other characters than the page draws; pdftotext prints those, mutool U+FFFD";
const char* const kOracleCids =
    "Identity-H without a usable ToUnicode map: pdftotext prints the CIDs as characters, mutool U+FFFD; the "
    "program's own cmap gives the letters the page shows";
const char* const kOraclesWrong =
    "pdftotext and mutool read the map's cidchar lines as text; the page shows ISSUE 9915, which we read";

const char* const kFreedObject =
    "an update frees the content stream: qpdf and mutool read no content, pdftotext revives the freed object";

}  // namespace

// Callers look names up by exact match, so a key needs its folder, as in "pdfjs/issue4550.pdf".
// The map is built on the first call and lives until the program ends, so the reference stays
// valid.
const std::map<std::string, const char*>& TextDecodingDiffers() {
    static const std::map<std::string, const char*> differs = {
        {"pdfjs/ThuluthFeatures.pdf", kOracleCids},
        {"pdfjs/arial_unicode_ab_cidfont.pdf", kNotACharacter},
        {"pdfjs/font_ascent_descent.pdf", kUndecidableNames},
        {"pdfjs/issue2537r.pdf", kOracleCids},
        {"pdfjs/issue2884_reduced.pdf", kWrongProgramCmap},
        {"pdfjs/issue4550.pdf", kUndecidableNames},
        {"pdfjs/issue9915_reduced.pdf", kOraclesWrong},
        {"qpdf/qpdf_qtest_qpdf_incremental-3.pdf", kFreedObject},
    };
    return differs;
}

fs::path WithoutAnnotations(const fs::path& file, const std::string* password, const fs::path& scratch) {
    std::vector<std::string> args = {"mutool", "run", kDropAnnots.string(), file.string(), scratch.string()};
    // The password is the script's last argument and is left out, not passed empty, when the
    // pointer is null.
    if (password != nullptr) args.push_back(*password);
    const ProcessResult mutool = RunProcess(args, 60s);
    // rfind with position 0 tests only the start of the output. A failed run, other output or an
    // absent copy leads to the original file, so callers get a path either way.
    if (mutool.Exited(0) && mutool.out.rfind("dropped", 0) == 0 && fs::exists(scratch)) return scratch;
    return file;
}

}  // namespace halvora::integration
