#include "foundation/translation.h"

#include "foundation/atomic_file.h"
#include "foundation/length_prefixed_string.h"
#include "foundation/ui_messages.h"

#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <vector>

namespace halvora {

namespace {

// The dictionary holds a few thousand entries of thirty columns each. The storage grows
// geometrically whatever the step, so loading stays linear; a step of 100,000 entries only
// reserved 96 MB for every window at its start.
constexpr uint32_t kDictionaryStep = 1'000;

constexpr std::u16string_view kCorruptedText = u"The file translation.dat has been corrupted.";

size_t BucketOf(std::u16string_view text) { return text[0] & 0xFF; }

// Trims every character up to U+0020 at both ends, as translations are stored with stray blanks.
std::u16string_view TrimControlAndBlanks(std::u16string_view text) {
    while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
    return text;
}

}  // namespace

Translation::Translation() {
    for (auto& bucket : TranslationBuckets) bucket.SetOwnerCursor(&CurrentTranslationKey);
}

std::filesystem::path Translation::TranslationFilePath() const {
    const std::filesystem::path& folder = userpath_.empty() ? progpath_ : userpath_;
    return folder.empty() ? std::filesystem::path() : folder / kTranslationFileName;
}

std::filesystem::path Translation::TranslationSourcePath() const { return sourcepath_; }

void Translation::BuildTranslationIndex(const std::filesystem::path& progpath, MessageSink& messages,
                                        const std::filesystem::path& userpath) {
    progpath_ = progpath;
    userpath_ = userpath;
    std::error_code error;
    sourcepath_ = TranslationFilePath();
    if (!userpath_.empty() && !std::filesystem::exists(sourcepath_, error) && !progpath_.empty())
        sourcepath_ = progpath_ / kTranslationFileName;
    TranslationDictionary.Clear();
    for (auto& bucket : TranslationBuckets) bucket.Clear();
    LoadTranslationFile(messages);
    for (uint32_t i = 0; i < TranslationDictionary.count; ++i) {
        const std::u16string& source = TranslationDictionary[i].columns[0];
        if (!source.empty()) AddKey(source, static_cast<int32_t>(i));
    }
    for (auto& bucket : TranslationBuckets) {
        if (bucket.count > 1) SortTranslationBucket(bucket, 0, static_cast<int32_t>(bucket.count) - 1);
    }
}

void Translation::AddKey(std::u16string text, int32_t index) {
    TTranslationKey* key = TranslationBuckets[BucketOf(text)].Add();
    key->text = std::move(text);
    key->index = index;
}

// Quicksort on the middle element, exchanging through the array. It recurses into the smaller
// part and loops on the larger, which keeps the stack shallow for any file; the parts are
// disjoint, so the order in which they are sorted does not change the result.
void Translation::SortTranslationBucket(TDynaArray<TTranslationKey>& bucket, int32_t first, int32_t last) {
    while (first < last) {
        int32_t left = first;
        int32_t right = last;
        const std::u16string pivot = bucket[static_cast<size_t>((int64_t(first) + last) / 2)].text;
        while (left <= right) {
            while (bucket[static_cast<size_t>(left)].text < pivot) ++left;
            while (bucket[static_cast<size_t>(right)].text > pivot) --right;
            if (left <= right) {
                bucket.Change(left, right);
                ++left;
                --right;
            }
        }
        if (right - first < last - left) {
            SortTranslationBucket(bucket, first, right);
            first = left;
        } else {
            SortTranslationBucket(bucket, left, last);
            last = right;
        }
    }
}

std::u16string Translation::TranslateText(std::u16string_view source) {
    const size_t start = source.find_first_not_of(u' ');
    if (start == std::u16string_view::npos) return std::u16string(source);
    const size_t end = source.find_last_not_of(u' ') + 1;
    const std::u16string_view text = source.substr(start, end - start);

    auto& bucket = TranslationBuckets[BucketOf(text)];
    for (uint32_t k = 0; k < bucket.count; ++k) {
        if (bucket[k].text != text) continue;
        const int32_t index = bucket[k].index;
        // A language number from a damaged options file, or a key whose entry is gone, shows
        // the source as it is.
        if (TranslationLanguage < 0 || TranslationLanguage >= kTranslationColumns || index < 0 ||
            static_cast<uint32_t>(index) >= TranslationDictionary.count) {
            return std::u16string(source);
        }
        const TTranslationEntry& entry = TranslationDictionary[static_cast<size_t>(index)];
        const std::u16string& translated = entry.columns[static_cast<size_t>(TranslationLanguage)];
        if (translated.empty()) return std::u16string(source);
        std::u16string result(start, u' ');
        result += TrimControlAndBlanks(translated);
        result.append(source.size() - end, u' ');
        return result;
    }

    TTranslationEntry* entry = TranslationDictionary.Add();
    entry->columns[0] = std::u16string(text);
    AddKey(std::u16string(text), static_cast<int32_t>(TranslationDictionary.count) - 1);
    if (holdSaves_) {
        savePending_ = true;
    } else {
        SaveTranslationFile();
    }
    return std::u16string(source);
}

void Translation::LanguageMessage(int n, std::u16string& text) {
    if (n >= 1 && n <= kUIMessageCount) text = TranslateText(UIMessages[static_cast<size_t>(n)]);
}

std::u16string Translation::LanguageMessage(int n) {
    std::u16string text;
    LanguageMessage(n, text);
    return text;
}

void Translation::TranslateAllMessages() {
    const SaveBatch batch(*this);
    for (int n = 1; n <= kUIMessageCount; ++n) TranslateText(UIMessages[static_cast<size_t>(n)]);
}

Translation::SaveBatch::SaveBatch(Translation& translation)
    : translation_(translation), outer_(!translation.holdSaves_) {
    if (!outer_) return;
    translation_.holdSaves_ = true;
    translation_.savePending_ = false;
}

Translation::SaveBatch::~SaveBatch() {
    if (!outer_) return;
    translation_.holdSaves_ = false;
    if (translation_.savePending_) translation_.SaveTranslationFile();
    translation_.savePending_ = false;
}

void Translation::LoadTranslationFile(MessageSink& messages) {
    TranslationDictionary.buffersize = kDictionaryStep;
    if (sourcepath_.empty()) return;
    std::ifstream file(sourcepath_, std::ios::binary);
    if (!file) return;
    // The whole file in one block, parsed in place: thousands of short strings, mostly empty.
    std::vector<uint8_t> block;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(sourcepath_, error);
    if (!error) {
        block.resize(static_cast<size_t>(size));
        file.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
        block.resize(static_cast<size_t>(file.gcount()));
    } else {
        block.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::span<const uint8_t> in(block);
    try {
        const int32_t languages = ReadInt32LE(in);
        const int32_t entries = ReadInt32LE(in);
        // Entries without columns would take no bytes, so their count could not be checked.
        if (languages < 0 || entries < 0 || (languages == 0 && entries > 0)) throw IoError("bad counts");
        for (int32_t e = 0; e < entries; ++e) {
            TTranslationEntry entry;
            for (int32_t column = 0; column < languages; ++column) {
                std::u16string text = BlockReadWideString(in);
                if (column < kTranslationColumns) entry.columns[static_cast<size_t>(column)] = std::move(text);
            }
            *TranslationDictionary.Add() = std::move(entry);
        }
    } catch (const IoError&) {
        messages.show(MessageKind::Error, kCorruptedText);
    }
}

bool Translation::SaveTranslationFile() {
    if (progpath_.empty()) return false;
    std::ostringstream out;
    try {
        WriteInt32LE(out, kTranslationColumns);
        WriteInt32LE(out, static_cast<int32_t>(TranslationDictionary.count));
        for (const TTranslationEntry& entry : TranslationDictionary) {
            for (const std::u16string& column : entry.columns) BlockWriteWideString(out, column);
        }
    } catch (const IoError&) {
        return false;
    }
    std::error_code error;
    if (!userpath_.empty()) std::filesystem::create_directories(userpath_, error);
    return WriteFileAtomically(TranslationFilePath(), out.view());
}

bool Translation::SetEntryText(int32_t index, int32_t column, std::u16string text) {
    if (index < 0 || static_cast<uint32_t>(index) >= TranslationDictionary.count || column < 0 ||
        column >= kTranslationColumns)
        return false;
    // The key keeps the source the running program looks up; the index is rebuilt at the next start.
    TTranslationEntry& entry = TranslationDictionary[static_cast<size_t>(index)];
    entry.columns[static_cast<size_t>(column)] = std::move(text);
    return true;
}

bool Translation::DeleteEntry(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= TranslationDictionary.count) return false;
    for (auto& bucket : TranslationBuckets) {
        for (uint32_t k = 0; k < bucket.count;) {
            if (bucket[k].index == index) {
                bucket.Delete(static_cast<int32_t>(k));
                continue;
            }
            if (bucket[k].index > index) --bucket[k].index;
            ++k;
        }
    }
    TranslationDictionary.Delete(index);
    return true;
}

}  // namespace halvora
