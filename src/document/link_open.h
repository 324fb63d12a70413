// What opening a link's outside target may do: web addresses (http, https) and documents inside
// the document's own folder. Programs, scripts, other schemes and paths that lead out of the
// folder are refused; the caller shows the target and asks before it opens anything.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace halvora {

enum class LinkOpenKind { WebAddress, Document, Refused };

struct LinkOpenPlan {
    LinkOpenKind kind = LinkOpenKind::Refused;
    std::string target;  // the address, or the document's full path
    std::string reason;  // why it was refused
};

// `execute` as ParseAction gives it (a URI or a /Launch file entry); `documentfolder` is the
// folder of the open document (empty for an unsaved one: then no file is opened).
LinkOpenPlan PlanLinkOpen(std::string_view execute, const std::filesystem::path& documentfolder);

}  // namespace halvora
