// The parts of a document's page records and resource records that a page's first use may fill
// in, as text: two openings that read the same must give the same text.
#pragma once

#include "model/document_state.h"
#include "model/page_first_use.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace halvora::testing {

// Installs page readers without the one for page records while it lives, so that an opening
// reads every page's record itself, as a program without that reader does.
class RecordsReadAtOpening {
public:
    RecordsReadAtOpening() : saved_(InstalledPageFirstUseReaders()) {
        PageFirstUseReaders without = saved_;
        without.records = nullptr;
        InstallPageFirstUseReaders(without);
    }
    ~RecordsReadAtOpening() { InstallPageFirstUseReaders(saved_); }
    RecordsReadAtOpening(const RecordsReadAtOpening&) = delete;
    RecordsReadAtOpening& operator=(const RecordsReadAtOpening&) = delete;

private:
    PageFirstUseReaders saved_;
};

inline std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

template <class List>
std::string Uses(const List& uses) {
    std::string out;
    for (const TPicPage& u : uses) out += " " + std::to_string(u.page) + Narrow(u.name);
    return out;
}

inline std::string PageRecordsText(const DocumentState& doc) {
    std::ostringstream o;
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        const TPageRec& p = doc.pages[i];
        o << "page " << i << " res " << p.hasres << ' ' << p.respos << ' ' << p.resfirstkeypos << " font "
          << p.fontsetted << ' ' << p.fontpos << ' ' << p.fontinsertpos << " xobject " << p.xobjectsetted << ' '
          << p.xobjectpos << ' ' << p.xobjectinsertpos << " colorspace " << p.colorspacesetted << ' '
          << p.colorspacepos << ' ' << p.colorspaceinsertpos << " extgstate " << p.extgstatesetted << ' '
          << p.extgstatepos << ' ' << p.extgstateinsertpos << " pattern " << p.patternsetted << ' ' << p.patternpos
          << ' ' << p.patterninsertpos << " shading " << p.shadingsetted << ' ' << p.shadingpos << ' '
          << p.shadinginsertpos << " properties " << p.propertiessetted << ' ' << p.propertiespos << ' '
          << p.propertiesinsertpos << '\n';
    }
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        o << "font " << f.fontobj << ' ' << f.fontgen << ' ' << f.dictpos << ' ' << Narrow(f.resname) << ':';
        for (uint32_t k = 0; k < f.respages.count; ++k) {
            o << ' ' << f.respages[k] << (k < f.resnames.count ? Narrow(f.resnames[k]) : "?");
        }
        o << '\n';
    }
    for (const TBild& b : doc.pictures.bilder) o << "picture " << b.obj << ' ' << b.pos << ':' << Uses(b.picpages) << '\n';
    for (const TGStateRec& g : doc.GStates) o << "state " << g.pos << ':' << Uses(g.pages) << '\n';
    for (const TTColor& c : doc.colour.colors) o << "colour space:" << Uses(c.pages) << '\n';
    for (const TProperty& p : doc.properties) o << "property " << p.obj << ':' << Uses(p.pages) << '\n';
    for (const TShadingRec& s : doc.shadings) o << "shading " << s.page << '\n';
    for (const TPatternRec& p : doc.patterns) o << "pattern " << p.page << '\n';
    return o.str();
}

}  // namespace halvora::testing
