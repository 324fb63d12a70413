// The selection filter of the page view's pointer tools: eight actions in a radio group (which
// kinds of objects a click or a band takes) and the options that refine the rules.
#include "gui/page_view_tools.h"

#include "gui/gui_services.h"
#include "model/document_state.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include <string_view>
#include <utility>

namespace halvora {

namespace {

// Builds the checkable actions that steer what the pointer tools select. A table ties each radio
// action to one filter value; BuildSelectionFilter finds or makes those actions, groups them and
// then adds the independent options. All of them share doc_.objectedit: it is read once to set the
// check marks, and after that the actions write to it, so a change made there directly does not
// move a check mark.
struct FilterSpec {
    const char* name;
    const char* caption;
    SelectFilter filter;
};

constexpr FilterSpec kFilters[] = {
    {"selectallcheck", "Select all kind of objects", SelectFilter::All},
    {"SelectTextCheck", "Select only text objects", SelectFilter::Text},
    {"SelectGraphicsCheck", "Select only graphic objects", SelectFilter::Graphics},
    {"SelectPicturesCheck", "Select only pictures", SelectFilter::Pictures},
    {"SelectTextandGraphics", "Select text and graphics", SelectFilter::TextAndGraphics},
    {"SelectTextandPictures", "Select text and pictures", SelectFilter::TextAndPictures},
    {"SelectGraphicsandPictures", "Select graphics and pictures", SelectFilter::GraphicsAndPictures},
    {"SelectKommentsAction", "Select only annotations and form fields", SelectFilter::Annotations},
};

}  // namespace

void PageViewTools::BuildSelectionFilter(QMenu* menu) {
    // An action the window already has (from its catalogue) is taken over, not made twice.
    const auto make = [&](const char* name, const char* caption) {
        // A found action keeps its own text; the caption serves only a new one.
        auto* a = window_->findChild<QAction*>(name);
        if (!a) {
            a = new QAction(tr(caption), window_);
            a->setObjectName(name);
            window_->addAction(a);
        }
        // Needed for taken-over actions too: one that is not checkable shows no check mark and
        // sends no toggled signal.
        a->setCheckable(true);
        if (menu && !menu->actions().contains(a)) menu->addAction(a);
        return a;
    };
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const FilterSpec& f : kFilters) {
        QAction* a = make(f.name, f.caption);
        group->addAction(a);
        a->setChecked(doc_.objectedit.filter == f.filter);
        // setChecked does not emit triggered, so the setup writes nothing back. The filter is
        // captured by value because f ends with its loop pass.
        connect(a, &QAction::triggered, this, [this, filter = f.filter] { doc_.objectedit.filter = filter; });
    }
    if (menu) menu->addSeparator();
    const std::pair<const char*, bool ObjectEditState::*> options[] = {
        {"SelectiontypeSelectionneedstosurroundobject1", &ObjectEditState::surround},
        {"OptionsSelectvectorobjectsonborderlines1", &ObjectEditState::borderlines},
        {"CanSelectClipCheck", &ObjectEditState::CanSelectClipCheckchecked},
    };
    // Matched to options by index, so both lists must keep the same order and length.
    const char* captions[] = {"Selection needs to surround object", "Select vector objects on border lines",
                              "Can select clipping paths"};
    for (size_t i = 0; i < std::size(options); ++i) {
        QAction* a = make(options[i].first, captions[i]);
        bool ObjectEditState::*flag = options[i].second;
        a->setChecked(doc_.objectedit.*flag);
        // Unlike triggered, toggled also follows check marks set by code; connecting after
        // setChecked keeps the setup from writing back.
        connect(a, &QAction::toggled, this, [this, flag](bool on) { doc_.objectedit.*flag = on; });
    }
}

}  // namespace halvora
