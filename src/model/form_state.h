// What the document keeps about its interactive form and the reading of its annotations: the
// form's default appearance and resources, the arrays kept as text when reading is off, and the
// look-up of annotation objects that the reader of one opening uses.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

struct FormState {
    // "Read in form fields and annotations": off, the records keep only where they are.
    bool readformfields = true;
    std::u16string globalda;  // entry text of the form's /DA
    std::u16string globaldr;  // entry text of the form's /DR
    // The form dictionary's other entries (/NeedAppearances, /SigFlags, /Q, /XFA ...), as read.
    std::u16string acroformrest;
    // Loaded appearance objects that the last appearance pass replaced.
    std::vector<int32_t> droppedappearances;
    // "Calculate form fields", and a field value edited since the last calculation.
    bool CalcFormCheck = true;
    bool needtocalcformfields = false;
    // With reading off: the /Fields and /CO element tokens, each preceded by a blank.
    std::string bestehendeAcroform;
    std::string bestehendeAcroformCO;
    // Objects that a record of some page stands for; built once per opening, so that a /Parent
    // finds an existing record without walking every page.
    std::set<std::pair<int32_t, int32_t>> knownobjects;
    bool knownobjectsbuilt = false;
    // The form's /Fields entry (key first), and the field of each object a field's /Kids names,
    // walked from it at the first widget that names no /Parent.
    std::vector<std::string> fieldsentry;
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> kidparents;
    bool kidparentsbuilt = false;
    // The appearance resources (ressapp) before this index are handled.
    uint32_t ressapphandled = 0;
    // The source of new record ids (flex); seeded so that a run can be repeated.
    std::minstd_rand flexrandom{20261215u};

    void Reset() {
        const bool keep = readformfields;
        const bool calc = CalcFormCheck;
        *this = FormState{};
        readformfields = keep;
        CalcFormCheck = calc;
    }
};

}  // namespace halvora
