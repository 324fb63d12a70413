// The checks in front of opening a link target.
#include "document/link_open.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

namespace halvora {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A scheme such as "file:" or "javascript:" before the first slash (not a Windows drive "C:").
bool HasScheme(std::string_view s) {
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    const size_t slash = s.find_first_of("/\\");
    return slash == std::string_view::npos || colon < slash;
}

// Files the desktop would run rather than show.
bool LooksLikeProgram(const fs::path& file) {
    static constexpr std::array<std::string_view, 22> kPrograms = {
        ".desktop", ".exe", ".com", ".bat", ".cmd", ".msi", ".scr", ".lnk", ".pif", ".sh", ".bash",
        ".csh",     ".run", ".bin", ".appimage", ".jar", ".py", ".pl", ".rb", ".vbs", ".js", ".ps1"};
    const std::string ext = Lower(file.extension().string());
    if (std::find(kPrograms.begin(), kPrograms.end(), ext) != kPrograms.end()) return true;
    std::error_code ec;
    // An execute bit for owner, group or others makes a program of a file with any extension; when
    // the status cannot be read, the list alone has decided.
    const fs::perms p = fs::status(file, ec).permissions();
    return !ec && (p & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

LinkOpenPlan Refuse(std::string why) { return {LinkOpenKind::Refused, {}, std::move(why)}; }

}  // namespace

// The checks run from the text to the disk: address, empty name and scheme are settled before a
// path is built, and the file's kind is asked only once its place is known.
LinkOpenPlan PlanLinkOpen(std::string_view execute, const fs::path& documentfolder) {
    const std::string lower = Lower(execute);
    if (StartsWith(lower, "http://") || StartsWith(lower, "https://")) {
        if (execute.find_first_of(" \t\r\n") != std::string_view::npos) return Refuse("the address holds blanks");
        return {LinkOpenKind::WebAddress, std::string(execute), {}};
    }
    if (execute.empty()) return Refuse("the link names nothing");
    if (HasScheme(execute)) return Refuse("only http and https addresses are opened");
    if (documentfolder.empty()) return Refuse("the document has no folder yet");
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(documentfolder, ec);
    if (ec) return Refuse("the document's folder cannot be read");
    std::string name(execute);
    std::replace(name.begin(), name.end(), '\\', '/');
    // An absolute name replaces the folder in this join, and ".." and links are resolved, so only
    // the resulting path can be judged.
    const fs::path file = fs::weakly_canonical(folder / fs::path(name), ec);
    if (ec) return Refuse("the file cannot be found");
    // The file must lie below the folder itself, also after links were followed.
    const auto [f, p] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    // Compared by whole path parts: for the folder /a/b the file /a/bc/x.pdf differs at "bc" and
    // is refused. When p is at its end, the name led to the folder itself.
    if (f != folder.end() || p == file.end()) return Refuse("the file lies outside the document's folder");
    if (!fs::is_regular_file(file, ec)) return Refuse("the file cannot be found");
    if (LooksLikeProgram(file)) return Refuse("programs are not started from documents");
    return {LinkOpenKind::Document, file.string(), {}};
}

}  // namespace halvora
