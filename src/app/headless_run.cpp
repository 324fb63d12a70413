// The whole run of the program without a window.
#include "app/headless_run.h"

#include "app/command_run.h"
#include "model/document_state.h"
#include "app/first_show.h"
#include "app/shut_down.h"
#include "app/start_up.h"
#include "foundation/utf.h"
#include "platform/allocation_failure.h"
#include "platform/headless_services.h"

#include <exception>
#include <memory>

namespace halvora {

namespace {

// Reports what escaped the run and gives the failing status.
int Failed(MessageSink& messages, const char* what) {
    messages.show(MessageKind::Error, FromUtf8(what));
    return kExitFailure;
}

}  // namespace

int RunWithoutWindow(const std::vector<std::string>& params, const std::filesystem::path& progpath,
                     const WindowLayerCommand& print) {
    HeadlessServices hs;
    SetAllocationFailureSink(&hs.messages);
    int status = kExitFailure;
    {
        // On the heap: the document's record arrays are large.
        auto doc = std::make_unique<DocumentState>(hs.services());
        try {
            FormCreate(*doc, params, progpath, StartFor::CommandLine);
            if (const std::optional<CommandLine> cmd = FormShow(*doc)) status = CarryOutWithoutWindow(*doc, *cmd, print);
        } catch (const std::exception& e) {
            status = Failed(hs.messages, e.what());
        } catch (...) {
            status = Failed(hs.messages, "unexpected failure");
        }
        // A command-line run ends without the close handler: the options are not written.
        FormDestroy(*doc);
    }
    SetAllocationFailureSink(nullptr);
    if ((status == kExitSuccess || status == kExitNothingReplaced) && hs.messages.errorShown()) status = kExitFailure;
    // A failing run always says so, also where the code that failed said nothing.
    if (status != kExitSuccess && status != kExitNothingReplaced && !hs.messages.errorShown()) {
        Failed(hs.messages, "the command could not be carried out");
    }
    return status;
}

}  // namespace halvora
