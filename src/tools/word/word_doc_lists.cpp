// List numbering: the list definitions (PlfLst: LSTF records; their LVL levels follow it), the list
// format overrides (PlfLfo) and the labels of numbered paragraphs, counted in reading order.
#include "tools/word/word_doc_reader.h"

#include <algorithm>

namespace halvora::word::doc {

namespace {

// The first two are the fixed bytes in front of a record's variable part or its neighbour; all
// offsets below are steps of these sizes.
constexpr size_t kLstfSize = 28, kLvlfSize = 28, kLfoSize = 16;
// A table that claims more entries than this is not read at all, so a damaged count cannot drive
// the loops.
constexpr size_t kMaxLists = 4096;

// One LVL at `at`: its fixed part, the paragraph and character sprms (skipped) and the number
// text. None when it does not fit; `at` then points behind it.
std::optional<ListLevel> ReadLevel(Input t, size_t& at) {
    uint32_t start = 0;
    // The slice covers the whole fixed part, which is what makes the plain indexing up to byte 25
    // below stay in range.
    if (!Get32(t, at, start) || !Slice(t, at, kLvlfSize)) return std::nullopt;
    ListLevel level;
    level.start = static_cast<int32_t>(start);
    level.nfc = t[at + 4];
    level.legal = (t[at + 5] & 0x04) != 0;
    std::copy_n(t.begin() + static_cast<std::ptrdiff_t>(at + 6), 9, level.places.begin());
    level.follow = t[at + 15];
    // Both sprm runs are variable in length; only their sizes matter here, to find the number text
    // behind them.
    const size_t chpx = t[at + 24], papx = t[at + 25];
    at += kLvlfSize + chpx + papx;
    uint16_t cch = 0;
    // The count is in UTF-16 units, hence two bytes each. On failure `at` already stands past the
    // fixed part, so a caller cannot go on to a next level.
    if (!Get16(t, at, cch) || !Slice(t, at + 2, 2 * static_cast<size_t>(cch))) return std::nullopt;
    for (size_t k = 0; k < cch; ++k) level.text += static_cast<char16_t>(t[at + 2 + 2 * k] | t[at + 3 + 2 * k] << 8);
    at += 2 + 2 * static_cast<size_t>(cch);
    return level;
}

// Widens char by char, which is right for ASCII only; the callers pass digits and Roman letters.
std::u16string Ascii(const std::string& s) { return {s.begin(), s.end()}; }

// Takes the largest part that still fits, over a table that must stay in descending order with the
// subtractive pairs in it: 1994 gives m, cm, xc, iv. Numbers outside 1 to 3999 come out as digits.
std::u16string Roman(int32_t n, bool upper) {
    if (n <= 0 || n >= 4000) return Ascii(std::to_string(n));
    static const std::pair<int, const char*> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                        {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                        {5, "v"},    {4, "iv"},   {1, "i"}};
    std::string s;
    for (const auto& [value, text] : parts)
        for (; n >= value; n -= value) s += text;
    if (upper) std::transform(s.begin(), s.end(), s.begin(), [](char c) { return static_cast<char>(c - 'a' + 'A'); });
    return Ascii(s);
}

// A, B, ... Z, AA, BB, ...: the letter repeated once more for every round of the alphabet.
std::u16string Letters(int32_t n, bool upper) {
    if (n <= 0) return Ascii(std::to_string(n));
    const auto letter = static_cast<char16_t>((upper ? u'A' : u'a') + (n - 1) % 26);
    // For n = 28 the letter is 27 % 26 = 1, "b", and the length 27 / 26 + 1 = 2, so "bb". The cap
    // of 20 keeps a huge number from making a huge label.
    return std::u16string(static_cast<size_t>(std::min((n - 1) / 26 + 1, 20)), letter);
}

}  // namespace

std::u16string FormatListNumber(int32_t n, uint8_t nfc) {
    switch (nfc) {
        case 1: return Roman(n, true);
        case 2: return Roman(n, false);
        case 3: return Letters(n, true);
        case 4: return Letters(n, false);
        // Pads to two digits: 7 becomes "07", 12 stays "12".
        case 22: return Ascii((n >= 0 && n < 10 ? "0" : "") + std::to_string(n));
        default: return Ascii(std::to_string(n));
    }
}

void ListTables::Read(Input plfLst, Input plfLfo) {
    lists_.clear();
    overrides_.clear();
    counters_.clear();
    uint16_t count = 0;
    if (Get16(plfLst, 0, count) && count <= kMaxLists) {
        // The levels start behind all LSTF records, at 2 + 28 * 2 = 58 for two lists, and `at`
        // then runs through them list by list.
        size_t at = 2 + kLstfSize * count;
        std::vector<ListDefinition> lists;
        for (size_t i = 0; i < count; ++i) {
            const size_t lstf = 2 + kLstfSize * i;
            uint32_t lsid = 0;
            if (!Get32(plfLst, lstf, lsid) || !Slice(plfLst, lstf, kLstfSize)) break;
            ListDefinition list;
            list.lsid = static_cast<int32_t>(lsid);
            // A simple list stores one level, the others nine; a wrong count here would shift
            // every later list.
            const bool simple = (plfLst[lstf + 26] & 1) != 0;
            bool complete = true;
            for (int level = 0; level < (simple ? 1 : 9) && complete; ++level) {
                std::optional<ListLevel> lvl = ReadLevel(plfLst, at);
                complete = lvl.has_value();
                if (complete) list.levels.push_back(std::move(*lvl));
            }
            // Without this list's end the next list's levels cannot be found, so reading stops and
            // the complete lists before it are kept.
            if (!complete) break;
            lists.push_back(std::move(list));
        }
        lists_ = std::move(lists);
    }
    uint32_t lfos = 0;
    if (!Get32(plfLfo, 0, lfos) || lfos > kMaxLists) return;
    std::vector<uint8_t> levelCounts;
    for (size_t i = 0; i < lfos; ++i) {
        const size_t lfo = 4 + kLfoSize * i;
        uint32_t lsid = 0;
        if (!Get32(plfLfo, lfo, lsid) || !Slice(plfLfo, lfo, kLfoSize)) break;
        overrides_.push_back(ListOverride{static_cast<int32_t>(lsid), {}});
        // Kept parallel to overrides_: entry i tells how many level overrides follow for override
        // i.
        levelCounts.push_back(plfLfo[lfo + 12]);
    }
    // The LFOData after the records: a CP, then the level overrides that restart numbering.
    size_t at = 4 + kLfoSize * overrides_.size();
    for (size_t i = 0; i < overrides_.size(); ++i) {
        if (!Slice(plfLfo, at, 4)) break;
        at += 4;
        bool complete = true;
        for (size_t k = 0; k < levelCounts[i] && complete; ++k) {
            uint32_t start = 0, flags = 0;
            complete = Get32(plfLfo, at, start) && Get32(plfLfo, at + 4, flags);
            if (!complete) break;
            at += 8;
            const size_t level = flags & 0x0F;
            // The low four bits can name levels up to 15, while startAt has room for nine.
            if ((flags & 0x10) && level < 9) overrides_[i].startAt[level] = static_cast<int32_t>(start);
            // A whole LVL follows here; it is read to move `at` behind it.
            if (flags & 0x20) complete = ReadLevel(plfLfo, at).has_value();
        }
        if (!complete) break;
    }
    overrideUsed_.assign(overrides_.size(), false);
}

// The pointer refers into lists_ and holds until the next Read.
const ListDefinition* ListTables::Definition(int32_t lsid) const {
    for (const ListDefinition& l : lists_)
        if (l.lsid == lsid) return &l;
    return nullptr;
}

// Each call counts the paragraph, so it must run once per paragraph and in reading order;
// StartParagraph sees to that through paraStart_.
std::optional<std::u16string> ListTables::NextLabel(uint16_t ilfo, uint8_t ilvl, bool& bullet, uint8_t& follow) {
    bullet = false;
    follow = 0;
    // ilfo counts from one, and 0 means no list.
    if (ilfo == 0 || ilfo > overrides_.size()) return std::nullopt;
    const ListOverride& lfo = overrides_[ilfo - 1u];
    const ListDefinition* list = Definition(lfo.lsid);
    if (!list || list->levels.empty()) return std::nullopt;
    const size_t level = std::min<size_t>(ilvl, list->levels.size() - 1);
    // Counters belong to the list, not the override, so two overrides of one list continue the
    // same numbering.
    auto counter = std::find_if(counters_.begin(), counters_.end(), [&](const auto& c) { return c.first == lfo.lsid; });
    if (counter == counters_.end()) {
        counters_.emplace_back(lfo.lsid, std::array<int32_t, 9>{});
        counter = counters_.end() - 1;
    }
    std::array<int32_t, 9>& n = counter->second;
    // An override that restarts levels does so where its first paragraph stands.
    if (!overrideUsed_[ilfo - 1u]) {
        overrideUsed_[ilfo - 1u] = true;
        for (size_t k = 0; k < 9; ++k)
            if (lfo.startAt[k]) n[k] = 0;
    }
    // The override's start wins over the definition's. The level is clamped because a label may
    // name one the list does not define.
    auto startOf = [&](size_t k) {
        const size_t at = std::min(k, list->levels.size() - 1);
        return lfo.startAt[k] ? *lfo.startAt[k] : list->levels[at].start;
    };
    // Zero marks a level not counted yet: with a start of 3, the paragraphs get 3, 4, 5.
    n[level] = n[level] == 0 ? startOf(level) : n[level] + 1;
    // Deeper levels begin again after this one: 1.1, 1.2, 2, then 2.1.
    for (size_t k = level + 1; k < 9; ++k) n[k] = 0;
    const ListLevel& lvl = list->levels[level];
    follow = lvl.follow;
    if (lvl.nfc == 23) {
        bullet = true;
        return lvl.text;
    }
    // No label is shown, but the paragraph has been counted above and `follow` is set.
    if (lvl.nfc == 255) return std::nullopt;
    std::u16string label;
    for (size_t i = 0; i < lvl.text.size(); ++i) {
        // places holds one-based positions in the text; the character there is a level index, not
        // a letter. With places 1 and 3, text {0, '.', 1, '.'} and counters 2 and 3, the label is
        // "2.3.".
        const bool place = std::find(lvl.places.begin(), lvl.places.end(), static_cast<uint8_t>(i + 1)) != lvl.places.end();
        const char16_t c = lvl.text[i];
        if (place && c < 9) {
            const size_t k = std::min<size_t>(c, list->levels.size() - 1);
            // A level that has had no paragraph yet shows its start value, without being counted.
            const int32_t value = n[c] == 0 ? startOf(c) : n[c];
            // A legal level writes every number in decimal, so "II.1" becomes "2.1".
            label += FormatListNumber(value, lvl.legal ? uint8_t{0} : list->levels[k].nfc);
        } else {
            label += c;
        }
    }
    if (label.empty()) return std::nullopt;
    return label;
}

}  // namespace halvora::word::doc
