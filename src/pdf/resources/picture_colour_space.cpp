// The colour space of a picture, read from the file where its /ColorSpace value stands:
// device and calibrated names, ICC-based, Lab, Separation, DeviceN and Indexed with its lookup.
#include "pdf/file/pdf_string.h"
#include "pdf/resources/picture_decoding_steps.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace halvora::picture_steps {

namespace {

// Stored in sepcol for tinted spaces; ApplyDeviceNTint paints it where the tint function gives no
// colour.
constexpr uint32_t kGrey = 0x7F7F7F;
// Bounds the token loops over dictionaries and filter lists, so that one without its closing token
// does not run through the rest of the file.
constexpr int kMaxDictTokens = 101;

// Looks at the first character alone, so "-" or "1abc" pass too; Number decides whether a value
// can be read.
bool IsNumber(const std::string& t) {
    return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-' || t[0] == '+' || t[0] == '.');
}

// Takes the leading part that strtod understands, so "12abc" gives 12. A lone sign and results
// that are not finite give no value.
std::optional<double> Number(const std::string& t) {
    if (!IsNumber(t)) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The clamp comes before the cast because converting a double outside the int32_t range is
// undefined. Halves go to the even neighbour in the default rounding mode, so 2.5 becomes 2.
int32_t RoundToInt(double v) { return static_cast<int32_t>(std::clamp(std::nearbyint(v), -2.0e9, 2.0e9)); }

// Returns 0 for a name it does not know, which callers use as "no match" in their if conditions.
// The calibrated names count only when with_cal is set.
int32_t DeviceComponents(const std::string& name, bool with_cal) {
    if (name == "/DeviceGray" || (with_cal && name == "/CalGray")) return 1;
    if (name == "/DeviceRGB" || (with_cal && name == "/CalRGB")) return 3;
    if (name == "/DeviceCMYK" || (with_cal && name == "/CalCMYK")) return 4;
    return 0;
}

// Moves the lexer behind the header of a referenced object; the generation and "R" are read
// first. False when it is not found.
bool FollowReference(Decoding& st, const std::string& objtoken) {
    // The object number has already been read by the caller. On failure the lexer stays behind the
    // tokens read here, so a caller that goes on reading must restore its own position.
    FileBuffer& fb = *st.ctx.fb;
    const int32_t gen = fb.ReadIntToken();
    if (fb.ReadToken() != "R" || !st.ctx.object_position) return false;
    const auto pos = st.ctx.object_position(Number(objtoken).value_or(0) > 0 ? RoundToInt(*Number(objtoken)) : 0, gen);
    if (!pos) return false;
    fb.SetLexPos(*pos);
    return true;
}

// Reads a dictionary's /Alternate and /N (ICC-based spaces) into components; later keys win.
void ReadIccKeys(FileBuffer& fb, int32_t& components) {
    int depth = 0;
    std::string key;
    for (int i = 0; i < kMaxDictTokens && fb.fpos < fb.flen; ++i) {
        const std::string t = fb.ReadToken();
        if (t == "<<") {
            ++depth;
        } else if (t == ">>") {
            if (--depth <= 0) return;
        } else if (key == "/Alternate" && depth == 1) {
            if (const int32_t n = DeviceComponents(t, false)) components = n;
        } else if (key == "/N" && depth == 1) {
            if (t == "1" || t == "3" || t == "4") components = t[0] - '0';
        }
        key = t;
    }
}

void ReadIccBased(Decoding& st, int32_t& components) {
    FileBuffer& fb = *st.ctx.fb;
    // The lexer returns here on all paths, so the caller still stands in front of the dictionary
    // or reference. If neither yields a count, components keeps the caller's value.
    const int32_t back = fb.GetLexPos();
    const std::string t = fb.ReadToken();
    if (t == "<<") {
        fb.SetLexPos(back);
        ReadIccKeys(fb, components);
    } else if (IsNumber(t) && FollowReference(st, t)) {
        ReadIccKeys(fb, components);
    }
    fb.SetLexPos(back);
}

// Lab ranges from a dictionary at the lexer position: "/Range" "[" and four numbers.
void ReadLabRange(Decoding& st) {
    FileBuffer& fb = *st.ctx.fb;
    const int32_t back = fb.GetLexPos();
    if (fb.ReadToken() != "<<") {
        // Without a dictionary the token belongs to whatever follows, so it is given back and the
        // ranges keep their present values.
        fb.SetLexPos(back);
        return;
    }
    for (int i = 0; i < kMaxDictTokens && fb.fpos < fb.flen; ++i) {
        const std::string t = fb.ReadToken();
        if (t == ">>") return;
        if (t != "/Range") continue;
        if (fb.ReadToken() != "[") continue;
        // The array gives the lower and upper limit of a, then those of b. If one of the four is
        // no number, those before it stay stored and the rest keep their defaults.
        int32_t* targets[4] = {&st.b.mina, &st.b.maxa, &st.b.minb, &st.b.maxb};
        for (int32_t* target : targets) {
            const auto v = Number(fb.ReadToken());
            if (!v) return;
            *target = RoundToInt(*v);
        }
    }
}

void ReadTintFunction(Decoding& st) {
    // The lexer must stand in front of the function, which is why callers skip the alternate space
    // first. Without a callback st.func is left alone.
    if (st.ctx.read_function) st.func = st.ctx.read_function(*st.ctx.fb);
}

std::string Upper(std::string s) {
    // The detour over unsigned char is needed because toupper is undefined for negative char
    // values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The names of a DeviceN colourant array (or a single name); the lexer ends behind it.
int32_t CountColourants(FileBuffer& fb, std::string& first) {
    // "[ /Cyan /Magenta ]" gives 2 with first set to "/Cyan"; a single name gives 1; an empty
    // array gives 0 and leaves first untouched.
    const std::string t = fb.ReadToken();
    if (t != "[") {
        first = t;
        return 1;
    }
    int32_t n = 0;
    for (int i = 0; i < 64 && fb.fpos < fb.flen; ++i) {
        const std::string name = fb.ReadToken();
        if (name == "]") break;
        if (n == 0) first = name;
        ++n;
    }
    return n;
}

}  // namespace

}  // namespace halvora::picture_steps

namespace halvora {

// Unlike DeviceComponents it also knows the short names and takes the calibrated ones without a
// switch. A result of 0 means the name needs other handling.
int32_t NamedPictureSpaceComponents(std::string_view name) {
    if (name == "/DeviceGray" || name == "/CalGray" || name == "/G") return 1;
    if (name == "/DeviceRGB" || name == "/CalRGB" || name == "/RGB") return 3;
    if (name == "/DeviceCMYK" || name == "/CalCMYK" || name == "/CMYK") return 4;
    return 0;
}

}  // namespace halvora

namespace halvora::picture_steps {

void SkipAlternateSpace(FileBuffer& fb) {
    // A plain name is finished with this one token. An array is followed to its matching "]", and
    // a reference has two more tokens to pass.
    const std::string t = fb.ReadToken();
    if (t == "[") {
        int depth = 1;
        for (int i = 0; i < 10000 && depth > 0 && fb.fpos < fb.flen; ++i) {
            const std::string u = fb.ReadToken();
            if (u == "[") ++depth;
            if (u == "]") --depth;
        }
    } else if (IsNumber(t)) {
        fb.ReadToken();  // generation
        fb.ReadToken();  // R
    }
}

// The lexer must stand behind "/Separation". The reads follow the order in the array: colourant,
// alternate space, tint function; changing it would hand the wrong tokens to the function reader.
void ReadPictureSeparation(Decoding& st) {
    FileBuffer& fb = *st.ctx.fb;
    st.b.separationcolor = true;
    st.colourant = Upper(fb.ReadToken());
    st.b.FarbMODE = 1;
    st.b.sepcol = kGrey;
    SkipAlternateSpace(fb);
    ReadTintFunction(st);
}

void ReadPictureColorSpace(Decoding& st) {
    FileBuffer& fb = *st.ctx.fb;
    PictureDecodeFields& b = st.b;
    fb.SetLexPos(b.colorspacepos);
    std::string t = fb.ReadToken();
    // The space may be a bare name or an array that starts with the name; from here on t is the
    // name in both cases.
    if (t == "[") t = fb.ReadToken();
    if (const int32_t n = NamedPictureSpaceComponents(t)) {
        b.FarbMODE = n;
    } else if (t == "/Indexed" || t == "/I") {
        ReadPictureIndexed(st);
    } else if (t == "/Lab") {
        b.labcolor = true;
        // Defaults come first, since ReadLabRange replaces them only where it finds a readable
        // /Range.
        b.mina = -128, b.maxa = 127, b.minb = -128, b.maxb = 127;
        ReadLabRange(st);
    } else if (t == "/Separation") {
        ReadPictureSeparation(st);
    } else if (t == "/ICCBased") {
        ReadIccBased(st, b.FarbMODE);
    } else if (t == "/DeviceN") {
        b.separationcolor = true;
        std::string first;
        // The number of colourants is the number of samples per pixel, and ApplyDeviceNTint uses
        // it as its stride.
        b.FarbMODE = CountColourants(fb, first);
        st.colourant = Upper(first);
        b.sepcol = kGrey;
        SkipAlternateSpace(fb);
        ReadTintFunction(st);
    } else if (t.size() > 1 && t[0] == '/' && t != "/Pattern") {
        b.unknowncolorspace = t;
    }
}

namespace {

// The first element of an Indexed base given as an array (the "[" already read).
void ReadIndexedBaseArray(Decoding& st) {
    FileBuffer& fb = *st.ctx.fb;
    PictureDecodeFields& b = st.b;
    const std::string first = fb.ReadToken();
    // Counts the "[" the caller has already consumed, so the loop at the end stops at the bracket
    // that closes the base.
    int depth = 1;
    if (const int32_t n = DeviceComponents(first, true)) {
        b.ikind = n;
    } else if (first == "/Lab") {
        // 5 stands for Lab here and is not a component count; ApplyIndexedPalette reads three
        // bytes per entry for it.
        b.ikind = 5;
        ReadLabRange(st);
    } else if (first == "/Separation") {
        b.indexisseparationcolor = true;
        b.indexisseparationcolornrs = 1;
        b.ikind = 1;
        b.sepcol = kGrey;
        fb.ReadToken();  // the colourant
        SkipAlternateSpace(fb);
        ReadTintFunction(st);
    } else if (first == "[") {
        ++depth;
    }
    // Passes whatever is left of the base, such as the dictionary of a calibrated space, so that
    // ReadPictureIndexed finds the index limit as its next token.
    for (int i = 0; i < 10000 && depth > 0 && fb.fpos < fb.flen; ++i) {
        const std::string u = fb.ReadToken();
        if (u == "[") ++depth;
        if (u == "]") --depth;
    }
}

// An Indexed base given as a reference; the lexer returns behind the reference.
void ReadIndexedBaseReference(Decoding& st, const std::string& objtoken) {
    FileBuffer& fb = *st.ctx.fb;
    PictureDecodeFields& b = st.b;
    // The generation and "R" are read once to learn where the reference ends, then again by
    // FollowReference, which expects to stand in front of them.
    const int32_t gen_at = fb.GetLexPos();
    fb.ReadToken();
    fb.ReadToken();
    const int32_t behind = fb.GetLexPos();
    fb.SetLexPos(gen_at);
    if (!FollowReference(st, objtoken)) {
        fb.SetLexPos(behind);
        return;
    }
    const std::string t = fb.ReadToken();
    if (const int32_t n = DeviceComponents(t, false)) {
        b.ikind = n;
    } else if (t == "[") {
        const std::string first = fb.ReadToken();
        if (const int32_t components = DeviceComponents(first, true)) {
            b.ikind = components;
        } else if (first == "/Lab") {
            b.ikind = 5;
        } else if (first == "/ICCBased") {
            // Three components are assumed unless the profile's dictionary gives a usable /N or
            // /Alternate.
            b.ikind = 3;
            ReadIccBased(st, b.ikind);
        } else if (first == "/DeviceN" || first == "/Separation") {
            b.indexisseparationcolor = true;
            std::string name;
            // For /Separation the comma expression reads past the colourant's name and yields 1;
            // CountColourants reads the whole name list for /DeviceN.
            b.indexisseparationcolornrs = first == "/DeviceN" ? CountColourants(fb, name) : (fb.ReadToken(), 1);
            b.ikind = 1;
            b.sepcol = kGrey;
            SkipAlternateSpace(fb);
            ReadTintFunction(st);
        }
    }
    // Goes back from the referenced object to the Indexed array, where the index limit comes next.
    fb.SetLexPos(behind);
}

void ReadLookupString(Decoding& st, const std::string& token) {
    PictureDecodeFields& b = st.b;
    const std::u16string chars = konvertSlash(UnwrapLiteralString(token));
    b.rpal.clear();
    // One character gives one palette byte, its low eight bits; 0xFFFF is stored as 0 instead of
    // 255.
    for (char16_t c : chars) b.rpal.push_back(c == 0xFFFF ? 0 : static_cast<uint8_t>(c));
    b.rpallen = static_cast<int32_t>(b.rpal.size());
}

void ReadLookupHex(Decoding& st, std::string text) {
    FileBuffer& fb = *st.ctx.fb;
    PictureDecodeFields& b = st.b;
    // White space inside the hex string splits it into several tokens, so they are joined until
    // one ends with ">".
    for (int i = 0; i < 100000 && (text.empty() || text.back() != '>') && fb.fpos < fb.flen; ++i) text += fb.ReadToken();
    std::string digits;
    // Starts behind the "<" and keeps hex digits alone. "<FF80 00>" becomes FF8000 and then the
    // bytes 255, 128 and 0.
    for (size_t i = 1; i < text.size() && text[i] != '>'; ++i)
        if (std::isxdigit(static_cast<unsigned char>(text[i]))) digits += text[i];
    b.rpal.clear();
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        b.rpal.push_back(static_cast<uint8_t>(HexDigitValue(static_cast<char16_t>(digits[i])) * 16 +
                                              HexDigitValue(static_cast<char16_t>(digits[i + 1]))));
    b.rpallen = static_cast<int32_t>(b.rpal.size());
}

void ReadLookupStream(Decoding& st, const std::string& objtoken) {
    FileBuffer& fb = *st.ctx.fb;
    PictureDecodeFields& b = st.b;
    if (!FollowReference(st, objtoken)) return;
    if (fb.ReadToken() != "<<") return;
    int depth = 1;
    for (int i = 0; i < 10000 && depth > 0 && fb.fpos < fb.flen; ++i) {
        const std::string t = fb.ReadToken();
        if (t == "<<") ++depth;
        if (t == ">>") --depth;
        // Keys inside nested dictionaries, such as decode parameters, are passed over; they must
        // not replace the stream's own /Filter or /Length.
        if (depth != 1) continue;
        if (t == "/Filter") {
            b.palfiltersetted = true;
            b.palfilters.clear();
            const std::string v = fb.ReadToken();
            if (v.size() > 1 && v[0] == '/') {
                b.palfilters.push_back(v);
            } else if (v == "[") {
                for (int k = 0; k < kMaxDictTokens; ++k) {
                    const std::string n = fb.ReadToken();
                    if (n == "]" || n.empty() || n[0] != '/') break;
                    b.palfilters.push_back(n);
                }
            } else if (IsNumber(v)) {
                const int32_t back = fb.GetLexPos();
                if (FollowReference(st, v)) {
                    // Collecting names up to "endobj" serves both forms of the referenced object,
                    // a single name and an array of names.
                    for (int k = 0; k < kMaxDictTokens; ++k) {
                        const std::string n = fb.ReadToken();
                        if (n == "endobj") break;
                        if (!n.empty() && n[0] == '/') b.palfilters.push_back(n);
                    }
                }
                // Returns from the referenced object to behind the object number, then steps over
                // the generation and "R" so the key loop goes on at the next key.
                fb.SetLexPos(back);
                fb.ReadToken();
                fb.ReadToken();
            }
        } else if (t == "/Length") {
            const std::string v = fb.ReadToken();
            const int32_t back = fb.GetLexPos();
            // Two tokens of lookahead tell "/Length 12 0 R" from a plain "/Length 768". In the
            // second case they belong to what follows, and the lexer is set back.
            const std::string g = fb.ReadToken();
            const std::string r = fb.ReadToken();
            if (r == "R" && IsNumber(g)) {
                fb.SetLexPos(back);
                if (FollowReference(st, v)) b.pallen = fb.ReadIntToken();
                fb.SetLexPos(back);
                fb.ReadToken();
                fb.ReadToken();
            } else {
                fb.SetLexPos(back);
                b.pallen = Number(v) ? RoundToInt(*Number(v)) : 0;
            }
            b.pallensetted = true;
        }
    }
    if (!b.pallensetted || b.pallen <= 0 || fb.ReadToken() != "stream") return;
    const int64_t left = static_cast<int64_t>(fb.flen) - fb.fpos;
    if (left <= 0 || fb.fpos < 0) return;
    // The copy ends at the end of the file even when /Length claims more.
    const int64_t n = std::min<int64_t>(b.pallen, left);
    std::vector<uint8_t> bytes(fb.fi + fb.fpos, fb.fi + fb.fpos + n);
    // When a filter fails, rpal and rpallen keep their earlier contents, as they are assigned
    // after this test.
    if (b.palfiltersetted && !ApplyNamedFilters(st, bytes, b.palfilters, 1, st.ctx.text_palette_not_loaded)) return;
    b.rpal = std::move(bytes);
    b.rpallen = static_cast<int32_t>(b.rpal.size());
}

}  // namespace

void ReadPictureIndexed(Decoding& st) {
    FileBuffer& fb = *st.ctx.fb;
    PictureDecodeFields& b = st.b;
    // Base, index limit and lookup are read in file order, so the base readers must leave the
    // lexer exactly behind the base.
    const std::string base = fb.ReadToken();
    if (base == "[") {
        ReadIndexedBaseArray(st);
    } else if (IsNumber(base)) {
        ReadIndexedBaseReference(st, base);
    } else if (const int32_t n = DeviceComponents(base, false)) {
        b.ikind = n;
    }
    // This is the highest index, not the number of entries: 255 stands for 256 colours, and
    // ApplyIndexedPalette accepts an index equal to it.
    b.indexcount = fb.ReadIntToken();
    const std::string lookup = fb.ReadToken();
    if (!lookup.empty() && lookup[0] == '(') {
        ReadLookupString(st, lookup);
    } else if (!lookup.empty() && lookup[0] == '<') {
        ReadLookupHex(st, lookup);
    } else if (IsNumber(lookup)) {
        ReadLookupStream(st, lookup);
    }
}

}  // namespace halvora::picture_steps
