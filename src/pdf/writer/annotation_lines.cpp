// Lines shared by the annotation and form-field writers of the save.
#include "pdf/writer/annotation_lines.h"

#include "foundation/number_text.h"
#include "foundation/utf.h"
#include "pdf/writer/save_in_progress.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace halvora {

// The shortest text that reads back to the same single value ("330.774", not "330.773986816406"),
// so that geometry written again lands where it was.
std::string AnnotNumber(double value) {
    const float v = static_cast<float>(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    const std::string text(buffer, result.ptr);
    // to_chars takes the shorter form, so a tiny value can come out as "1e-07", and non-finite
    // ones as "inf" or "nan". PDF numbers have no exponent, so any of the letters e, n or i sends
    // the value to FloatToStrPlain instead.
    if (result.ec != std::errc() || text.find_first_of("eni") != std::string::npos) return FloatToStrPlain(v);
    return text == "-0" ? "0" : text;
}

std::string RectEntry(std::string_view key, double llx, double lly, double urx, double ury) {
    const float a = static_cast<float>(llx), b = static_cast<float>(lly);
    float c = static_cast<float>(urx), d = static_cast<float>(ury);
    // Compared after narrowing to single precision, because edges that differ only beyond it would
    // print as the same number. A left and right edge of 100 give 100 and 101. Only exact equality
    // is widened; corners in reversed order stay as they are.
    if (c == a) c += 1;
    if (d == b) d += 1;
    return std::string(key) + " [ " + AnnotNumber(a) + " " + AnnotNumber(b) + " " + AnnotNumber(c) + " " + AnnotNumber(d) + " ]";
}

std::string LineEntry(double x1, double y1, double x2, double y2) {
    return "/L [ " + AnnotNumber(static_cast<float>(x1)) + " " + AnnotNumber(static_cast<float>(y1)) + " " +
           AnnotNumber(static_cast<float>(x2)) + " " + AnnotNumber(static_cast<float>(y2)) + " ]";
}

std::string RecordRect(const TComment& c, float top) {
    // A rectangle nobody moved keeps its loaded numbers, an empty one too: the one point added
    // to an empty edge is for rectangles the program makes.
    if (!c.rectraw.empty() && c.rectread == std::array<float, 4>{c.x1, c.y1, c.x2, c.y2}) return ToUtf8(c.rectraw);
    // Records measure inches down from the page top, PDF points up from the bottom, so y2 becomes
    // the lower edge. With top 792, x1 = 1, y1 = 1, x2 = 3 and y2 = 2 the result is "/Rect [ 72
    // 648 216 720 ]".
    return RectEntry("/Rect", double{c.x1} * 72, top - double{c.y2} * 72, double{c.x2} * 72, top - double{c.y1} * 72);
}

std::string ColourEntry(std::string_view key, uint32_t colour) {
    // Red sits in the lowest byte: 0x000000FF gives "[ 1 0 0 ]" and 0x00FF0000 gives "[ 0 0 1 ]".
    return std::string(key) + " [ " + AnnotNumber((colour & 0xFF) / 255.0) + " " +
           AnnotNumber(((colour >> 8) & 0xFF) / 255.0) + " " + AnnotNumber(((colour >> 16) & 0xFF) / 255.0) + " ]";
}

std::string InteriorColourLine(const TComment& c) { return c.icolorpresent ? ColourEntry("/IC", c.icolor) : std::string(); }

std::string BorderStyleLine(const TComment& c) {
    if (!c.bspresent) return {};
    std::string s = "/BS<</W " + AnnotNumber(c.lw) + " ";
    if (!c.style.empty()) s += "/S " + ToUtf8(c.style) + " ";
    if (c.dcount > 0) {
        s += "/D[ ";
        // dcount comes with the record and may exceed the array, so the size of d bounds the loop
        // as well.
        for (int32_t i = 0; i < c.dcount && i < static_cast<int32_t>(c.d.size()); ++i) s += AnnotNumber(c.d[static_cast<size_t>(i)]) + " ";
        s += "]";
    }
    return s + ">>";
}

std::string PopupLine(const TComment& c) {
    return c.popupsetted ? "/Popup " + std::to_string(c.popupobj) + " " + std::to_string(c.popupgen) + " R" : std::string();
}

std::string DateLine(double date, int32_t bias) {
    using namespace std::chrono;
    // TDateTime counts days from 1899-12-30; 25569 of them lie before 1970-01-01.
    double whole = std::floor(date);
    // The fraction is rounded to whole seconds, so a time within half a second of midnight gives
    // 86400 and has to move to the next day, or the hour would print as 24. 45000.75 gives 64800
    // seconds on day 45000, which is 2023-03-15 18:00:00.
    int64_t seconds = std::llround((date - whole) * 86400.0);
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    const year_month_day ymd{sys_days{days{static_cast<int64_t>(whole) - 25569}}};
    char buf[64];
    // The bias is UTC minus local time while PDF wants local time relative to UTC, hence the
    // turned sign: -60 prints +01'00' and 300 prints -05'00'.
    std::snprintf(buf, sizeof buf, "/M (D:%04d%02u%02u%02d%02d%02d%c%02d'%02d')", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60), bias < 0 ? '+' : '-',
                  std::abs(bias) / 60, std::abs(bias) % 60);
    return buf;
}

std::string AppearanceLine(const TComment& c) {
    std::string parts[3] = {"/N << ", "/R << ", "/D << "};
    bool used[3] = {false, false, false};
    auto add = [&](int i, const TComAppearance& a) {
        const std::string ref = std::to_string(a.obj) + " " + std::to_string(a.gen) + " R ";
        if (!a.statename.empty()) {
            // Entries with a state name collect in a sub-dictionary: "/On" with object 12 turns
            // "/N << " into "/N << /On 12 0 R ".
            parts[i] += ToUtf8(a.statename) + " " + ref;
        } else {
            // An entry without a state name is the whole appearance, so it replaces the part,
            // including states added before it.
            parts[i] = std::string(i == 0 ? "/N " : i == 1 ? "/R " : "/D ") + ref;
        }
        used[i] = true;
    };
    for (const TComAppearance& a : c.apps) {
        if (a.kind == kAppAll) {
            for (int i = 0; i < 3; ++i) add(i, a);
        } else if (a.kind == kAppNormal) {
            add(0, a);
        } else if (a.kind == kAppRollover) {
            add(1, a);
        } else if (a.kind == kAppDown) {
            add(2, a);
        }
    }
    for (std::string& p : parts) {
        // Position 3 tells the two forms apart: "<" in "/N << /On 12 0 R ", a digit in "/N 12 0 R
        // ". Only the dictionary form needs closing. Parts without entries are closed too, but are
        // left out of the line below.
        if (p.size() > 3 && p[3] == '<') p += ">> ";
    }
    std::string line = "/AP << ";
    for (const int i : {0, 2, 1}) {
        if (used[i]) line += parts[i];
    }
    return line + ">>";
}

void WriteTextLine(SaveInProgress& save, std::u16string_view text) { save.WritePDFLine(text); }

void NumberAppearanceEntries(SaveInProgress& save, TComment& c) {
    for (TComAppearance& a : c.apps) {
        // Runs before AppearanceLine and WriteAppearanceObjects, which both take the number from
        // the entry; the reference and the object would differ otherwise.
        if (!a.rebuilt && a.obj > 0) continue;
        a.obj = save.NextUnreserved();
        a.gen = 0;
    }
}

namespace {

// The first "/Font" name token of a resources text (not /FontFile or the like).
size_t FontToken(const std::u16string& s) {
    for (size_t p = s.find(u"/Font"); p != std::u16string::npos; p = s.find(u"/Font", p + 1)) {
        // Five is the length of "/Font". The character after it must end the name, so "/FontFile"
        // is passed over and the search goes on.
        const size_t after = p + 5;
        if (after >= s.size()) return p;
        const char16_t ch = s[after];
        if (ch == u' ' || ch == u'\r' || ch == u'\n' || ch == u'\t' || ch == u'<' || ch == u'/') return p;
    }
    return std::u16string::npos;
}

std::u16string Trimmed(std::u16string_view s) {
    const size_t b = s.find_first_not_of(u" \r\n\t");
    if (b == std::u16string_view::npos) return {};
    return std::u16string(s.substr(b, s.find_last_not_of(u" \r\n\t") - b + 1));
}

// The /Font entry of a /DR text: "/Font << ... >>" with its tokens joined by blanks.
std::u16string FontEntryOf(std::u16string_view dr) {
    const size_t font = FontToken(std::u16string(dr));
    if (font == std::u16string::npos) return {};
    const size_t open = dr.find(u"<<", font);
    // A missing "<<" passes npos on, so the one test below covers both a missing start and a
    // missing end.
    const size_t close = open == std::u16string_view::npos ? open : dr.find(u">>", open);
    if (close == std::u16string_view::npos) return {};
    // Only a dictionary that directly follows the key.
    if (!Trimmed(dr.substr(font + 5, open - font - 5)).empty()) return {};
    return u"/Font " + std::u16string(dr.substr(open, close + 2 - open));
}

}  // namespace

void MergeDefaultResources(TComment& c, TComAppearance& a, bool widget) {
    const std::u16string trimmed = Trimmed(a.resources);
    // No resources of its own, or just the bare key: the whole /DR text stands in under the key
    // /Resources. "/DR << /Font << /Helv 5 0 R >> >>" becomes "/Resources << /Font << /Helv 5 0 R
    // >> >>".
    if (trimmed.empty() || trimmed == u"/Resources") {
        std::u16string dr = c.texts->drstring;
        // The search resumes 10 characters on, the length of "/Resources", just behind the text
        // put in.
        for (size_t p = dr.find(u"/DR"); p != std::u16string::npos; p = dr.find(u"/DR", p + 10)) dr.replace(p, 3, u"/Resources");
        a.resources = Trimmed(dr).empty() ? std::u16string() : dr;
        return;
    }
    // Resources that already name fonts are left alone. This also keeps a repeated call from
    // inserting the same /Font entry twice, as the merged text stays in the entry.
    if (FontToken(a.resources) != std::u16string::npos) return;
    const size_t open = a.resources.find(u"<<");
    // Without "<<" there is no dictionary in the text to insert into, as with a reference like
    // "/Resources 12 0 R".
    if (open == std::u16string::npos) return;
    std::u16string insert;
    if (widget) {
        insert = FontEntryOf(c.texts->drstring);
    } else {
        // Other annotations take everything between the outer brackets of /DR: first "<<" to last
        // ">>".
        const size_t dropen = c.texts->drstring.find(u"<<");
        const size_t drclose = c.texts->drstring.rfind(u">>");
        if (dropen != std::u16string::npos && drclose != std::u16string::npos && drclose > dropen) {
            insert = c.texts->drstring.substr(dropen + 2, drclose - dropen - 2);
        }
    }
    if (!insert.empty()) a.resources.insert(open + 2, u" " + insert + u" ");
}

void WriteAppearanceObjects(SaveInProgress& save, TComment& c, bool widget) {
    for (TComAppearance& a : c.apps) {
        if (!a.rebuilt) continue;  // a loaded stream object is copied as it is
        save.OpenObjectAs(a.obj, a.gen);
        // Has to come before the head is written, since it changes a.resources, which is put out
        // below.
        MergeDefaultResources(c, a, widget);
        // The declared length is cut to the bytes present, and a negative one counts as 0. The
        // same len goes into /Length and into the write below, so the two agree.
        const size_t len = std::min(a.stream.size(), static_cast<size_t>(std::max(a.length, 0)));
        const auto& m = a.matrix;
        const auto& b = a.bbox;
        std::string head = "<< /Length " + std::to_string(len) + " /Subtype /Form /BBox [ " + AnnotNumber(b[0]) + " " +
                           AnnotNumber(b[1]) + " " + AnnotNumber(b[2]) + " " + AnnotNumber(b[3]) + " ] /Matrix [ ";
        for (const float v : m) head += AnnotNumber(v) + " ";
        head += "] ";
        save.WritePDFText(head);
        save.WritePDFText(std::u16string_view(a.resources));
        save.WritePDFLine(" >>");
        // PDF does not allow a lone carriage return after the stream keyword, so this line ends
        // with a line feed.
        save.WritePDFLineLF("stream");
        save.Write(std::string_view(reinterpret_cast<const char*>(a.stream.data()), len));
        // Separates the data from endstream and is not counted in /Length.
        save.Write("\n");
        save.WritePDFLine("endstream");
        save.WritePDFLine("endobj");
    }
}

}  // namespace halvora
