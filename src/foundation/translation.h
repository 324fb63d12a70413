// The translation of user-interface texts: a dictionary of 30 language columns read from
// "translate.dat" in the program folder, indexed by the English text, and the current language.
// A text that is not yet in the dictionary is added at once and the file rewritten, so running
// the program collects every text that needs a translation.
//
// The dictionary and the language live in this object, which the document state holds (the
// main window builds it once at creation), not in globals: tests and command-line runs each get
// their own. Only the constant table UIMessages is shared.
#pragma once

#include "foundation/dyna_array.h"
#include "platform/services.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace halvora {

inline constexpr int kTranslationColumns = 30;
inline constexpr char kTranslationFileName[] = "translate.dat";

// One text in every language; column 0 is the English source, an empty column is untranslated.
struct TTranslationEntry {
    std::array<std::u16string, kTranslationColumns> columns;
};

// One look-up key of a bucket: the English source and its entry's index in the dictionary.
struct TTranslationKey {
    std::u16string text;
    int32_t index = 0;
};

class Translation {
public:
    Translation();
    Translation(const Translation&) = delete;
    Translation& operator=(const Translation&) = delete;

    // Loads "translate.dat" and indexes it: from `userpath` when it holds one, else from
    // `progpath` (the installed copy). Changes are written to `userpath`, since the program folder
    // is read-only once installed; without a user folder both are `progpath`. Before this is
    // called the dictionary lives in memory only.
    void BuildTranslationIndex(const std::filesystem::path& progpath, MessageSink& messages,
                               const std::filesystem::path& userpath = {});

    // The editor's changes: one column of entry `index` (false when out of range), and the
    // removal of an entry with its key, later keys moving down by one.
    bool SetEntryText(int32_t index, int32_t column, std::u16string text);
    bool DeleteEntry(int32_t index);

    // The source in the current language, with its leading and trailing blanks kept.
    std::u16string TranslateText(std::u16string_view source);

    // Sets `text` to numbered text n translated; leaves it unchanged when n is not 1 ... 205.
    void LanguageMessage(int n, std::u16string& text);
    // The same as a value; empty when n is not 1 ... 205.
    std::u16string LanguageMessage(int n);

    // Puts every numbered text into the dictionary.
    void TranslateAllMessages();

    // While one exists, texts added to the dictionary are saved once, when the outermost ends:
    // a pass over many texts would otherwise rewrite the whole file for each new one.
    class SaveBatch {
    public:
        explicit SaveBatch(Translation& translation);
        ~SaveBatch();
        SaveBatch(const SaveBatch&) = delete;
        SaveBatch& operator=(const SaveBatch&) = delete;

    private:
        Translation& translation_;
        bool outer_;
    };

    // Read and write the whole file. A damaged file is reported on `messages` and what was read
    // before the damage is kept; a failed write is silent (false).
    void LoadTranslationFile(MessageSink& messages);
    bool SaveTranslationFile();

    // Where the file is written, and where it was read from.
    std::filesystem::path TranslationFilePath() const;
    std::filesystem::path TranslationSourcePath() const;

    // The current language: the dictionary column shown, 0 (English) ... 19.
    int32_t TranslationLanguage = 0;

    TTranslationEntry* CurrentTranslationEntry = nullptr;
    TDynaArray<TTranslationEntry> TranslationDictionary{&CurrentTranslationEntry};
    // Keys by the low eight bits of their text's first unit; sorted at load, new keys at the end.
    TTranslationKey* CurrentTranslationKey = nullptr;
    std::array<TDynaArray<TTranslationKey>, 256> TranslationBuckets;

private:
    void AddKey(std::u16string text, int32_t index);
    // While a whole pass of texts is translated, new entries are saved once at its end: a
    // save per text rewrote the whole file for every message the file did not know yet.
    bool holdSaves_ = false;
    bool savePending_ = false;
    void SortTranslationBucket(TDynaArray<TTranslationKey>& bucket, int32_t first, int32_t last);

    std::filesystem::path progpath_;
    std::filesystem::path userpath_;
    std::filesystem::path sourcepath_;
};

}  // namespace halvora
