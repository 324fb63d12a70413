// Creation and release of annotation records, their time stamp and their numbering tables.
#include "model/comment_record.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iterator>

namespace halvora {

namespace {

// Translates annotation subtype and icon names to numbers and back, and creates, stamps and
// empties annotation records. A name's number is its position in its table, so the order must stay
// in step with the kAnnot and kName constants: "/Ink" stands at 16, the value of kAnnotInk.
constexpr std::string_view kSubtypes[] = {
    "",          "/Text",   "/FreeText", "/Stamp",          "/StrikeOut",  "/Highlight", "/Underline",
    "/Widget",   "/Link",   "/Line",     "/Square",         "/Circle",     "/Polygon",   "/PolyLine",
    "/Squiggly", "/Caret",  "/Ink",      "/Popup",          "/FileAttachment", "/Sound",  "/Movie",
    "/Screen",   "/PrinterMark", "/TrapNet", "/Watermark",  "/3D"};

constexpr std::string_view kIconNames[] = {
    "/Comment",  "/Insert",        "/Note",        "/Paragraph",    "/NewParagraph",     "/Key",
    "/Help",     "/Approved",      "/AsIs",        "/Confidential", "/Departmental",     "/Draft",
    "/Experimental", "/Expired",   "/Final",       "/ForComment",   "/ForPublicRelease", "/NotApproved",
    "/NotForPublicRelease", "/Sold", "/TopSecret"};

template <size_t N>
int32_t IndexIn(const std::string_view (&table)[N], std::string_view name, size_t from) {
    for (size_t i = from; i < N; ++i) {
        if (table[i] == name) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

// The search starts at 1 to pass over the empty entry for "none"; a miss returns -1, which max
// turns into 0.
int32_t SubtypeNumber(std::string_view subtype) { return std::max(0, IndexIn(kSubtypes, subtype, 1)); }

std::string_view SubtypeName(int32_t kind) {
    return kind > 0 && static_cast<size_t>(kind) < std::size(kSubtypes) ? kSubtypes[kind] : std::string_view();
}

int32_t IconNameNumber(std::string_view name) { return IndexIn(kIconNames, name, 0); }

std::string_view IconName(int32_t number) {
    return number >= 0 && static_cast<size_t>(number) < std::size(kIconNames) ? kIconNames[number] : std::string_view();
}

double NowAsDateTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Days from 1899-12-30 to 1970-01-01, then the local wall-clock time of today.
    constexpr double kUnixEpochAsDateTime = 25569.0;
    const double millis = static_cast<double>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // The broken-down time serves only for its UTC offset. Noon UTC on 1970-01-02, six hours
    // ahead, is 129600 + 21600 seconds, or 1.75 days, giving 25570.75.
    const double wallSeconds = static_cast<double>(seconds) + static_cast<double>(local.tm_gmtoff) + millis / 1000.0;
    return kUnixEpochAsDateTime + wallSeconds / 86400.0;
}

TComment* AddNewComment(TDynaArray<TComment>& comments) {
    TComment* c = comments.Add();
    c->date = NowAsDateTime();
    return c;
}

void FreeAcom(TComment& com) {
    // Display objects go through ClearTextList before the assignment below drops the appearances
    // that hold them. The record itself stays in its list with default values, its date 0.
    for (TComAppearance& a : com.apps) ClearTextList(a.objects);
    com = TComment();
}

float CommentPageTop(bool croppresent, float croptop, float mediatop) {
    // With a media top of 792, a crop top of 700 gives 700, while 800 gives 792.
    return croppresent && croptop <= mediatop ? croptop : mediatop;
}

}  // namespace halvora
