// An index of a record list by a key its records carry (a file position, an object number), for
// a loop that looks records up and appends new ones: records appended since the last look-up are
// taken in at the next one, so the loop stays linear in what it reads instead of scanning the
// whole list for every entry. A record's key must be set before the next look-up and stay while
// the index is used (a pass over the pages); a list that shrank, or a found record that no longer
// carries the key, makes the index start afresh. An index that keeps only the first record of each
// key finds the record a list of records with unique keys had before later ones shared its key.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace halvora {

// Which records of a key a look-up finds.
enum class RecordKeyMatches { All, First };

template <typename Key, typename Hash = std::hash<Key>>
class RecordKeyIndex {
public:
    explicit RecordKeyIndex(RecordKeyMatches matches = RecordKeyMatches::All) : matches_(matches) {}

    // The indices, ascending, of the records of list whose keyOf(record) equals key (only the
    // lowest with RecordKeyMatches::First); nothing when there are none. list needs `count` and
    // operator[](uint32_t).
    template <typename List, typename KeyOf>
    const std::vector<uint32_t>* Find(const List& list, const Key& key, KeyOf keyOf) {
        const uint32_t count = list.count;
        if (indexed_ > count) Clear();
        IndexUpTo(list, count, keyOf);
        const auto found = at_.find(key);
        if (found == at_.end()) return nullptr;
        for (const uint32_t i : found->second) {
            if (keyOf(list[i]) == key) continue;
            // Changed under the index: index the list as it is now.
            Clear();
            IndexUpTo(list, count, keyOf);
            const auto again = at_.find(key);
            return again == at_.end() ? nullptr : &again->second;
        }
        return &found->second;
    }

    void Clear() {
        at_.clear();
        indexed_ = 0;
    }

private:
    template <typename List, typename KeyOf>
    void IndexUpTo(const List& list, uint32_t count, KeyOf keyOf) {
        for (; indexed_ < count; ++indexed_) {
            std::vector<uint32_t>& same = at_[keyOf(list[indexed_])];
            if (matches_ == RecordKeyMatches::All || same.empty()) same.push_back(indexed_);
        }
    }

    std::unordered_map<Key, std::vector<uint32_t>, Hash> at_;
    uint32_t indexed_ = 0;
    RecordKeyMatches matches_;
};

}  // namespace halvora
