// ReadAFunction: a function dictionary (direct or indirect), its stream data and, recursively,
// the sub-functions of a stitching function.
#include "model/document_state.h"
#include "foundation/number_text.h"
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/pdf_function.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace halvora {

namespace {

// Stitching functions nest a few levels in practice; files can nest or share without end.
constexpr int32_t kMaxDepth = 16;
// ReadFunction takes one from this budget for a function it starts, which bounds wide sharing that
// the depth limit lets through. If a function on 16 levels named the next one twice, the read
// would otherwise come to 65535 functions.
constexpr int32_t kMaxFunctionsPerRead = 4096;

// What one top-level read shares across its recursion: the functions being read (so a function
// that names one of its ancestors is not read again) and the work left.
struct ReadContext {
    // Holds the ancestors of the current read: a key goes in before the sub-functions are read and
    // comes out after them. An object used by two siblings is therefore read for both, while a
    // reference back to an ancestor is cut.
    std::set<std::pair<int32_t, int32_t>> inprogress;  // (obj, gen); direct ones as (position, -1)
    int32_t depth = 0;
    int32_t budget = kMaxFunctionsPerRead;
};

// On a token that is no number the exception comes before the assignment, so v keeps what it held.
// The /N entry relies on this to leave f.n as it was.
bool ToFloat(const std::string& token, float& v) {
    try {
        v = static_cast<float>(StrToFloatChecked(token, 0));
        return true;
    } catch (const StrToFloatError&) {
        return false;
    }
}

// Parses into a local first, so a token that is no integer leaves the field with its earlier
// value.
void ReadInteger(const TDirEntry& e, int32_t& field) {
    int32_t v = 0;
    if (TokenToInt(EntryToken(e, 1), v)) field = v;
}

// "[ n n ... ]": every token between "[" and the last token; those that are no number give 0.
void ReadValues(const TDirEntry& e, std::vector<float>& values) {
    if (EntryToken(e, 1) != "[") return;
    std::vector<float> read;
    // An array without a single number adds nothing, rather than a row of zeros.
    bool anynumber = false;
    // Tokens 0 and 1 are the key and "[", and the last one is the closing bracket. For "/Domain [
    // 0 1 ]" the size is 5, so i runs over 2 and 3.
    for (size_t i = 2; i + 1 < e.tokens.size(); ++i) {
        float v = 0;
        if (ToFloat(e.tokens[i], v)) {
            anynumber = true;
        } else {
            v = 0;
        }
        // The 0 holds the place of an unreadable token, so the values after it keep their index:
        // "[ 0 x 1 ]" gives 0, 0, 1.
        read.push_back(v);
    }
    if (anynumber) values.insert(values.end(), read.begin(), read.end());
}

void ReadFilters(DocumentState& doc, TFunc& f, const TDirEntry& e) {
    f.filtersetted = true;
    f.filters = EntryFilterNames(doc, e);
}

// The functions of the array at `pos`, walked with the lexer so direct dictionaries keep their
// positions.
void ReadFunctionList(DocumentState& doc, TFunc& f, int32_t pos) {
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(pos);
    int32_t depth = 0;
    // The test stands at the end because depth is still 0 until the opening "[" has been read. If
    // the first token opens no array, the loop ends after that one item.
    do {
        const int32_t start = fb.GetLexPos();
        const std::string t = fb.ReadToken();
        if (t == "[") {
            ++depth;
        } else if (t == "]") {
            --depth;
        } else if (t == "<<") {
            // A generation of -1 marks a direct dictionary, and the obj field then holds the
            // position in front of its "<<". ReadSubFunctions tells the two kinds apart by this.
            f.functions.push_back({start, -1, nullptr});
            // Runs to the matching ">>", counting nested dictionaries, so that numbers and
            // brackets inside this function are not taken for elements of the list.
            int32_t dicts = 1;
            while (dicts > 0 && fb.fpos <= fb.flen) {
                const std::string inner = fb.ReadToken();
                if (inner == "<<") ++dicts;
                if (inner == ">>") --dicts;
            }
        } else {
            int32_t obj = 0, gen = 0;
            if (TokenToInt(t, obj)) {
                TokenToInt(fb.ReadToken(), gen);
                fb.ReadToken();  // "R"
                f.functions.push_back({obj, gen, nullptr});
            }
        }
    } while (depth > 0 && fb.fpos <= fb.flen);
    fb.SetLexPos(saved);
}

// An entry whose array is an object of its own ("/Bounds 100 0 R") as if written in place: the
// key, the array's tokens and its position.
TDirEntry ResolvedArrayEntry(DocumentState& doc, const TDirEntry& e) {
    if (!IsReferenceEntry(e)) return e;
    const std::optional<int32_t> at = EntryValuePosition(doc, e);
    // The unresolved entry is harmless to the readers: its value does not start with "[", so
    // ReadValues and the /Functions case pass over it.
    if (!at) return e;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(*at);
    TDirEntry array;
    array.valuepos = *at;
    // The key goes to index 0 and "[" to index 1, the same layout as an entry written in place, so
    // ReadValues can use the same indices for both.
    array.tokens.push_back(e.tokens[0]);
    std::string t = fb.ReadToken();
    if (t == "[") {
        do {
            array.tokens.push_back(std::move(t));
            t = fb.ReadToken();
        } while (t != "]" && t != "endobj" && fb.fpos <= fb.flen);
        // Added even when the array was cut off by "endobj" or the end of the data, because
        // ReadValues drops the last token as the closing bracket and would otherwise lose a value.
        array.tokens.emplace_back("]");
    }
    fb.SetLexPos(saved);
    return array.tokens.size() > 1 ? array : e;
}

// Keys whose value is an array.
bool ArrayKey(const std::string& key) {
    return key == "/Range" || key == "/Domain" || key == "/Size" || key == "/Encode" || key == "/Decode" ||
           key == "/C0" || key == "/C1" || key == "/Bounds" || key == "/Functions";
}

void ReadEntry(DocumentState& doc, TFunc& f, const TDirEntry& read) {
    if (read.tokens.size() < 2) return;
    // Both branches give a temporary, a copy where nothing is resolved, and binding it to a const
    // reference keeps it alive until the function returns.
    const TDirEntry& e = ArrayKey(read.tokens[0]) ? ResolvedArrayEntry(doc, read) : read;
    const std::string& key = e.tokens[0];
    if (key == "/Filter") {
        ReadFilters(doc, f, e);
    } else if (key == "/Length") {
        if (const std::optional<int32_t> length = IntegerEntryValue(doc, e)) {
            f.len = *length;
            f.lensetted = true;
        }
    } else if (key == "/FunctionType") {
        ReadInteger(e, f.FunctionType);
    } else if (key == "/BitsPerSample") {
        ReadInteger(e, f.BitsPerSample);
    } else if (key == "/Order") {
        ReadInteger(e, f.order);
    } else if (key == "/N") {
        ToFloat(e.tokens[1], f.n);
    } else if (key == "/Range") {
        ReadValues(e, f.range);
    } else if (key == "/Domain") {
        ReadValues(e, f.domain);
    } else if (key == "/Size") {
        ReadValues(e, f.size);
    } else if (key == "/Encode") {
        ReadValues(e, f.encode);
    } else if (key == "/Decode") {
        ReadValues(e, f.decode);
    } else if (key == "/C0") {
        ReadValues(e, f.c0);
    } else if (key == "/C1") {
        ReadValues(e, f.c1);
    } else if (key == "/Bounds") {
        ReadValues(e, f.bounds);
    } else if (key == "/Functions") {
        if (EntryToken(e, 1) == "[") ReadFunctionList(doc, f, e.valuepos);
    }
}

// The stream data behind the dictionary just parsed, decoded; the lexer stands behind ">>".
void ReadStreamData(DocumentState& doc, TFunc& f) {
    FileBuffer& fb = doc.fb;
    // The test order matters: without a usable length no token is consumed. The length must
    // already be set, so this runs after the dictionary's entries.
    if (!f.lensetted || f.len < 0 || fb.ReadToken() != "stream") return;
    // The claimed length is cut to the bytes left in the file, so a huge /Length cannot ask for a
    // buffer larger than the rest of the file.
    const int64_t available = std::max<int64_t>(0, int64_t{fb.flen} - fb.GetLexPos());
    std::vector<uint8_t> data(static_cast<size_t>(std::min<int64_t>(f.len, available)));
    if (!data.empty()) fb.ReadLexBytes(data.data(), static_cast<int32_t>(data.size()));
    if (f.len > 0 && f.filtersetted) {
        const FilterChainResult r = ApplyStreamFilters(data, f.filters);
        f.filters.clear();
        if (r.status == FilterChainStatus::Unsupported) {
            doc.services().progress.status(UnsupportedFilterLine(doc.translation.LanguageMessage(10), r.filter,
                                                                 doc.translation.LanguageMessage(19)));
            return;
        }
        if (r.status != FilterChainStatus::Decoded) return;
    }
    f.func = std::move(data);
    // rlen is the size after decoding, while len keeps the length the file gave. When decoding
    // fails, neither func nor rlen is set here.
    f.rlen = static_cast<int32_t>(f.func.size());
}

PFunc ReadFunction(DocumentState& doc, ReadContext& ctx, bool formobj, int32_t readobj, int32_t readgen);

void ReadSubFunctions(DocumentState& doc, ReadContext& ctx, TFunc& f) {
    // Runs after the whole list has been collected, since reading a sub-function moves the lexer.
    // Once the budget is used up, the remaining entries keep their null func.
    for (TFuncInfo& info : f.functions) {
        if (ctx.budget <= 0) return;
        if (info.gen == -1) {
            const int32_t saved = doc.fb.GetLexPos();
            doc.fb.SetLexPos(info.obj);
            info.func = ReadFunction(doc, ctx, false, 0, 0);
            doc.fb.SetLexPos(saved);
        } else {
            info.func = ReadFunction(doc, ctx, true, info.obj, info.gen);
        }
    }
}

// Parses the function dictionary at the lexer and fills the record; false when none is there.
void ReadDictionary(DocumentState& doc, TFunc& f, bool indirect) {
    ParsedObjectStack parse;
    parse.ParseDictionary(doc.fb);
    if (parse.er) return;
    for (const TDirEntry& e : parse.dirs) ReadEntry(doc, f, e);
    if (indirect) ReadStreamData(doc, f);
    f.filters.clear();
}

PFunc ReadFunction(DocumentState& doc, ReadContext& ctx, bool formobj, int32_t readobj, int32_t readgen) {
    auto f = std::make_unique<TFunc>();
    FileBuffer& fb = doc.fb;
    const int32_t remembered = fb.GetLexPos();
    // Past either limit the caller gets an empty record, not null, and the lexer has not moved. A
    // call refused for its depth costs no budget.
    if (ctx.depth >= kMaxDepth || --ctx.budget < 0) return f;

    std::pair<int32_t, int32_t> key;
    bool indirect = formobj;
    if (formobj) {
        key = {readobj, readgen};
    } else {
        const std::string t = fb.ReadToken();
        if (t == "<<") {
            key = {remembered, -1};
        } else if (t == "[") {
            key = {remembered, -1};
        } else {
            indirect = true;
            if (!TokenToInt(t, readobj) || !TokenToInt(fb.ReadToken(), readgen)) {
                fb.SetLexPos(remembered);
                return f;
            }
            fb.ReadToken();  // "R"
            key = {readobj, readgen};
        }
    }
    // The insertion fails when this function is already being read further up, and the empty
    // record ends the cycle.
    if (!ctx.inprogress.insert(key).second) {
        fb.SetLexPos(remembered);
        return f;
    }
    ++ctx.depth;
    const std::optional<int32_t> pos = indirect ? ObjectPosition(doc, readobj, readgen) : remembered;
    if (pos) {
        fb.SetLexPos(*pos);
        // Looks at one token to choose the reader, then goes back, because both readers expect to
        // start in front of the opening bracket.
        const bool array = fb.ReadToken() == "[";
        fb.SetLexPos(*pos);
        if (array) {
            // A bare array has no dictionary to name a type, so this type is set here and the
            // elements become the sub-functions.
            f->FunctionType = kFunctionPerOutput;
            ReadFunctionList(doc, *f, *pos);
        } else {
            ReadDictionary(doc, *f, indirect);
        }
    }
    // Must come before the key is erased, or a sub-function naming this one would be read again.
    ReadSubFunctions(doc, ctx, *f);
    --ctx.depth;
    ctx.inprogress.erase(key);
    fb.SetLexPos(remembered);
    return f;
}

}  // namespace

// A fresh context gives this call its own budget and its own set of ancestors. With formobj false
// the passed numbers are not used: the function is taken from the lexer's position, which is put
// back afterwards.
PFunc ReadAFunction(DocumentState& doc, bool formobj, int32_t readobj, int32_t readgen) {
    ReadContext ctx;
    return ReadFunction(doc, ctx, formobj, readobj, readgen);
}

}  // namespace halvora
