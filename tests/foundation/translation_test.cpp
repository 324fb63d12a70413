#include "foundation/translation.h"
#include "foundation/ui_messages.h"
#include "foundation/utf.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using Columns = std::vector<std::u16string>;

// ---- "translate.dat" written and read here independently of the code under test ----

std::string Int32(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
}

std::string Wide(std::u16string_view text) {
    std::string out = Int32(static_cast<int32_t>(text.size()));
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::string DictionaryFile(int32_t languages, const std::vector<Columns>& entries) {
    std::string out = Int32(languages) + Int32(static_cast<int32_t>(entries.size()));
    for (const Columns& entry : entries) {
        for (int32_t c = 0; c < languages; ++c) out += Wide(static_cast<size_t>(c) < entry.size() ? entry[static_cast<size_t>(c)] : u"");
    }
    return out;
}

struct ParsedFile {
    int32_t languages = -1;
    std::vector<Columns> entries;
};

ParsedFile ParseDictionary(const std::string& bytes) {
    size_t pos = 0;
    auto int32 = [&]() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(bytes.at(pos++))) << (8 * i);
        return static_cast<int32_t>(v);
    };
    ParsedFile file;
    file.languages = int32();
    const int32_t count = int32();
    for (int32_t e = 0; e < count; ++e) {
        Columns entry;
        for (int32_t c = 0; c < file.languages; ++c) {
            std::u16string text(static_cast<size_t>(int32()), u'\0');
            for (char16_t& unit : text) {
                unit = static_cast<char16_t>(static_cast<unsigned char>(bytes.at(pos)) | static_cast<unsigned char>(bytes.at(pos + 1)) << 8);
                pos += 2;
            }
            entry.push_back(text);
        }
        file.entries.push_back(entry);
    }
    EXPECT_EQ(pos, bytes.size()) << "nothing after the last entry";
    return file;
}

class CapturingSink final : public MessageSink {
public:
    void show(MessageKind kind, std::u16string_view text, std::u16string_view caption) override {
        kinds.push_back(kind);
        texts.emplace_back(text);
        captions.emplace_back(caption);
    }
    std::vector<MessageKind> kinds;
    std::vector<std::u16string> texts;
    std::vector<std::u16string> captions;
};

class TranslationTest : public ::testing::Test {
protected:
    fs::path File() const { return folder.path() / "translate.dat"; }
    void Load(const std::string& bytes) {
        halvora::testing::WriteWholeFile(File(), bytes);
        translation.BuildTranslationIndex(folder.path(), sink);
    }
    std::vector<std::u16string> Sources() const {
        std::vector<std::u16string> out;
        for (const TTranslationEntry& entry : translation.TranslationDictionary) out.push_back(entry.columns[0]);
        return out;
    }
    ParsedFile Written() const { return ParseDictionary(halvora::testing::ReadWholeFile(File())); }

    halvora::testing::ScratchFolder folder;
    CapturingSink sink;
    Translation translation;
};

TEST_F(TranslationTest, TranslatesAndKeepsTheBlanksAroundTheSource) {
    Load(DictionaryFile(30, {{u"Save", u"Speichern"}, {u"Open", u""}, {u"Close", u"\t Schlie\u00dfen \r"}, {u"Page", u"Seite"}}));
    struct Case {
        int32_t language;
        std::u16string source;
        std::u16string shown;
    };
    const Case cases[] = {
        {1, u"  Save  ", u"  Speichern  "},
        {1, u"Save", u"Speichern"},
        {1, u" Open ", u" Open "},              // no German text: the source as it is
        {1, u"Close ", u"Schlie\u00dfen "},    // the translation's own blanks and controls go
        {1, u"Page ", u"Seite "},              // numbered texts end in a blank for the value
        {1, u"\tSave", u"\tSave"},             // only blanks are set aside for the look-up
        {0, u"  Save  ", u"  Save  "},
        {2, u"Save", u"Save"},
        {99, u"Save", u"Save"},                // a damaged language number shows the source
        {-1, u"Save", u"Save"},
        {1, u"", u""},
        {1, u"   ", u"   "},
    };
    for (const Case& c : cases) {
        translation.TranslationLanguage = c.language;
        EXPECT_EQ(translation.TranslateText(c.source), c.shown) << c.language;
    }
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(TranslationTest, AnUnknownTextIsAddedOnceAndTheFileRewritten) {
    Load(DictionaryFile(30, {{u"Save", u"Speichern"}}));
    translation.TranslationLanguage = 1;
    EXPECT_EQ(translation.TranslateText(u"save"), u"save");  // case counts
    EXPECT_EQ(translation.TranslateText(u"  New text "), u"  New text ");
    EXPECT_EQ(Sources(), (std::vector<std::u16string>{u"Save", u"save", u"New text"}));

    ParsedFile file = Written();
    EXPECT_EQ(file.languages, 30);
    ASSERT_EQ(file.entries.size(), 3u);
    EXPECT_EQ(file.entries[0][1], u"Speichern");
    Columns added(30);
    added[0] = u"New text";
    EXPECT_EQ(file.entries[2], added);

    const std::string before = halvora::testing::ReadWholeFile(File());
    EXPECT_EQ(translation.TranslateText(u"New text"), u"New text");
    EXPECT_EQ(translation.TranslationDictionary.count, 3u);
    EXPECT_EQ(halvora::testing::ReadWholeFile(File()), before);

    // A translation added by the editor afterwards is found through the new key.
    translation.TranslationDictionary[2].columns[1] = u"Neuer Text";
    EXPECT_EQ(translation.TranslateText(u"New text "), u"Neuer Text ");
}

TEST_F(TranslationTest, WithoutAFileTheFirstNewTextCreatesIt) {
    translation.BuildTranslationIndex(folder.path(), sink);
    EXPECT_EQ(translation.TranslationDictionary.count, 0u);
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(translation.TranslateText(u"Ready"), u"Ready");
    const ParsedFile file = Written();
    ASSERT_EQ(file.entries.size(), 1u);
    EXPECT_EQ(file.entries[0][0], u"Ready");
}

TEST_F(TranslationTest, AFolderThatCannotBeWrittenIsSilent) {
    translation.BuildTranslationIndex(folder.path() / "missing", sink);
    EXPECT_EQ(translation.TranslateText(u"Ready"), u"Ready");
    EXPECT_EQ(translation.TranslateText(u"Ready"), u"Ready");
    EXPECT_EQ(translation.TranslationDictionary.count, 1u) << "the dictionary in memory stays complete";
    EXPECT_FALSE(translation.SaveTranslationFile());
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(TranslationTest, TheUserFolderIsReadFirstAndWrittenWhileTheProgramFolderStays) {
    const fs::path program = folder.path() / "share";
    const fs::path user = folder.path() / "home" / "Halvora 3";
    fs::create_directories(program);
    const std::string installed = DictionaryFile(30, {{u"Save", u"Speichern"}});
    halvora::testing::WriteWholeFile(program / "translate.dat", installed);

    // No copy of the user's yet: the installed file is read, and a new text goes to the user's.
    translation.BuildTranslationIndex(program, sink, user);
    translation.TranslationLanguage = 1;
    EXPECT_EQ(translation.TranslateText(u"Save"), u"Speichern");
    EXPECT_EQ(translation.TranslateText(u"New text"), u"New text");
    EXPECT_EQ(halvora::testing::ReadWholeFile(program / "translate.dat"), installed);
    const ParsedFile own = ParseDictionary(halvora::testing::ReadWholeFile(user / "translate.dat"));
    ASSERT_EQ(own.entries.size(), 2u);
    EXPECT_EQ(own.entries[0][1], u"Speichern");

    // The next start reads the user's copy, edits included.
    ASSERT_TRUE(translation.SetEntryText(1, 1, u"Neuer Text"));
    ASSERT_TRUE(translation.SaveTranslationFile());
    Translation next;
    next.BuildTranslationIndex(program, sink, user);
    next.TranslationLanguage = 1;
    EXPECT_EQ(next.TranslationSourcePath(), user / "translate.dat");
    EXPECT_EQ(next.TranslateText(u"New text"), u"Neuer Text");
    EXPECT_FALSE(next.SetEntryText(2, 1, u"x"));
    EXPECT_FALSE(next.SetEntryText(0, 30, u"x"));
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(TranslationTest, DeletingAnEntryKeepsEveryOtherKeyOnItsEntry) {
    // Texts in one bucket and in others, so that keys before and after the deleted entry move.
    Load(DictionaryFile(30, {{u"Alpha", u"A1"}, {u"Beta", u"B1"}, {u"Apple", u"A2"}, {u"Cherry", u"C1"},
                             {u"Avocado", u"A3"}}));
    translation.TranslationLanguage = 1;
    ASSERT_TRUE(translation.DeleteEntry(2));
    EXPECT_FALSE(translation.DeleteEntry(4));
    EXPECT_FALSE(translation.DeleteEntry(-1));
    EXPECT_EQ(Sources(), (std::vector<std::u16string>{u"Alpha", u"Beta", u"Cherry", u"Avocado"}));
    for (const auto& [english, german] : {std::pair{u"Alpha", u"A1"}, {u"Beta", u"B1"}, {u"Cherry", u"C1"},
                                          {u"Avocado", u"A3"}})
        EXPECT_EQ(translation.TranslateText(english), german) << ToUtf8(english);
    // The deleted text is new again.
    EXPECT_EQ(translation.TranslateText(u"Apple"), u"Apple");
    EXPECT_EQ(translation.TranslationDictionary.count, 5u);
}

TEST_F(TranslationTest, FilesWithFewerOrMoreColumnsLoadAndAreWrittenWithThirty) {
    Columns wide20(20), wide32(32);
    wide20[0] = u"Delete";
    wide20[19] = u"\u0423\u0434\u0430\u043b\u0438\u0442\u044c";
    wide32[0] = u"Search";
    wide32[1] = u"Suchen";
    wide32[30] = u"dropped 30";
    wide32[31] = u"dropped 31";

    Load(DictionaryFile(20, {wide20, {u"Open", u"\u00d6ffnen"}}));
    translation.TranslationLanguage = 19;
    EXPECT_EQ(translation.TranslateText(u"Delete"), wide20[19]);
    translation.TranslationLanguage = 25;
    EXPECT_EQ(translation.TranslateText(u"Delete"), u"Delete");
    translation.TranslateText(u"Added");
    ParsedFile file = Written();
    EXPECT_EQ(file.languages, 30);
    ASSERT_EQ(file.entries.size(), 3u);
    EXPECT_EQ(file.entries[0][19], wide20[19]);
    EXPECT_EQ(file.entries[1][1], u"\u00d6ffnen");

    Load(DictionaryFile(32, {wide32, {u"Open", u"\u00d6ffnen"}}));
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(Sources(), (std::vector<std::u16string>{u"Search", u"Open"}));
    translation.TranslationLanguage = 1;
    EXPECT_EQ(translation.TranslateText(u"Open"), u"\u00d6ffnen");
    ASSERT_TRUE(translation.SaveTranslationFile());
    file = Written();
    EXPECT_EQ(file.entries[0], Columns(wide32.begin(), wide32.begin() + 30));
}

TEST_F(TranslationTest, ADamagedFileIsReportedAndWhatWasReadIsKept) {
    const std::string good = DictionaryFile(30, {{u"One", u"Eins"}, {u"Two", u"Zwei"}, {u"Three", u"Drei"}});
    const std::string hugeCount = Int32(30) + Int32(3) + DictionaryFile(30, {{u"One"}, {u"Two"}}).substr(8) + Int32(1000000) + "ab";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::u16string> kept;
        bool reported;
    };
    const Case cases[] = {
        {"ends in the middle of the last entry", good.substr(0, good.size() - 3), {u"One", u"Two"}, true},
        {"a count runs past the end", hugeCount, {u"One", u"Two"}, true},
        {"more entries announced than present", Int32(30) + Int32(5) + good.substr(8), {u"One", u"Two", u"Three"}, true},
        {"header cut short", Int32(30).substr(0, 3), {}, true},
        {"empty file", "", {}, true},
        {"negative entry count", Int32(30) + Int32(-4), {}, true},
        {"negative column count", Int32(-1) + Int32(3), {}, true},
        {"entries of no columns", Int32(0) + Int32(0x7FFFFFFF), {}, true},
        {"no entries", Int32(30) + Int32(0), {}, false},
        {"bytes after the last entry", good + "junk", {u"One", u"Two", u"Three"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.texts.clear();
        sink.kinds.clear();
        sink.captions.clear();
        Load(c.bytes);
        EXPECT_EQ(Sources(), c.kept);
        if (!c.reported) {
            EXPECT_TRUE(sink.texts.empty());
            continue;
        }
        ASSERT_EQ(sink.texts.size(), 1u);
        EXPECT_EQ(sink.texts[0], u"The file translation.dat has been corrupted.");
        EXPECT_EQ(sink.kinds[0], MessageKind::Error);
        EXPECT_TRUE(sink.captions[0].empty());
        // What was read stays usable.
        if (!c.kept.empty()) {
            translation.TranslationLanguage = 0;
            const uint32_t before = translation.TranslationDictionary.count;
            translation.TranslateText(c.kept.back());
            EXPECT_EQ(translation.TranslationDictionary.count, before) << "found, not added again";
        }
    }
}

TEST_F(TranslationTest, BucketsHoldKeysByTheLowByteOfTheFirstUnitSortedAtLoad) {
    // U+0142 shares its low byte with "B".
    Load(DictionaryFile(30, {{u"Beta", u"1"}, {u"Alpha", u"2"}, {u"Bravo", u"3"}, {u"\u0142\u00f3d\u017a", u"4"},
                             {u"Able", u"5"}, {u"", u"6"}, {u"B", u"7"}}));
    auto keys = [&](char16_t first) {
        std::vector<std::pair<std::u16string, int32_t>> out;
        for (const TTranslationKey& key : translation.TranslationBuckets[first & 0xFF]) {
            out.emplace_back(key.text, key.index);
        }
        return out;
    };
    using Keys = std::vector<std::pair<std::u16string, int32_t>>;
    EXPECT_EQ(keys(u'B'), (Keys{{u"B", 6}, {u"Beta", 0}, {u"Bravo", 2}, {u"\u0142\u00f3d\u017a", 3}}));
    EXPECT_EQ(keys(u'A'), (Keys{{u"Able", 4}, {u"Alpha", 1}}));
    size_t total = 0;
    for (const auto& bucket : translation.TranslationBuckets) total += bucket.count;
    EXPECT_EQ(total, 6u) << "an entry without English text gets no key";

    translation.TranslationLanguage = 1;
    EXPECT_EQ(translation.TranslateText(u"\u0142\u00f3d\u017a"), u"4");
    EXPECT_EQ(translation.TranslateText(u"Bx"), u"Bx");
    EXPECT_EQ(keys(u'B').back(), (std::pair<std::u16string, int32_t>{u"Bx", 7})) << "a new key goes to the end";
}

TEST_F(TranslationTest, LargeBucketsInAnyOrderSortAndFindEveryText) {
    constexpr int kCount = 5000;
    std::mt19937 random(7);
    auto unit = [](int i) { return std::u16string(1, static_cast<char16_t>(0x4E00 + i)); };
    const std::vector<std::string> orders = {"random", "ascending", "descending", "all equal but one"};
    for (const std::string& order : orders) {
        SCOPED_TRACE(order);
        std::vector<Columns> entries;
        for (int i = 0; i < kCount; ++i) {
            std::u16string source = u"x";
            if (order == "random") {
                source += static_cast<char16_t>(u'a' + random() % 26);
                source += std::u16string(static_cast<size_t>(random() % 5 + 1), u'q') + unit(i);
            } else if (order == "all equal but one") {
                source += i == kCount / 3 ? u"other" : u"same";
            } else {
                source += unit(order == "ascending" ? i : kCount - i);
            }
            entries.push_back({source, source + u"!"});
        }
        Load(DictionaryFile(30, entries));
        const auto& bucket = translation.TranslationBuckets[u'x'];
        ASSERT_EQ(bucket.count, static_cast<uint32_t>(kCount));
        for (uint32_t k = 1; k < bucket.count; ++k) ASSERT_LE(bucket[k - 1].text, bucket[k].text);
        std::set<int32_t> indexes;
        for (const TTranslationKey& key : bucket) {
            indexes.insert(key.index);
            ASSERT_EQ(translation.TranslationDictionary[static_cast<size_t>(key.index)].columns[0], key.text);
        }
        EXPECT_EQ(indexes.size(), static_cast<size_t>(kCount)) << "every entry keeps exactly one key";
        translation.TranslationLanguage = 1;
        for (size_t i = 0; i < entries.size(); i += 97) EXPECT_EQ(translation.TranslateText(entries[i][0]), entries[i][1]);
    }
}

TEST_F(TranslationTest, LanguageMessageTranslatesNumberedTexts) {
    Load(DictionaryFile(30, {{u"Error: can not create the following file:", u"Fehler: Datei kann nicht angelegt werden:"},
                             {u"Ready", u"Bereit"}}));
    translation.TranslationLanguage = 1;
    struct Case {
        int n;
        std::u16string text;
    };
    const Case cases[] = {
        {5, u"Fehler: Datei kann nicht angelegt werden: "},  // the blank for the value stays
        {78, u"Bereit"},
        {49, u""},
        {74, u""},  // a number the program does not use
        {0, u"keep"},
        {206, u"keep"},
        {-1, u"keep"},
    };
    for (const Case& c : cases) {
        std::u16string text = u"keep";
        translation.LanguageMessage(c.n, text);
        EXPECT_EQ(text, c.text) << c.n;
    }
    EXPECT_EQ(translation.LanguageMessage(78), u"Bereit");
    EXPECT_EQ(translation.LanguageMessage(206), u"");
}

TEST_F(TranslationTest, AllNumberedTextsGoIntoTheDictionaryOnce) {
    translation.BuildTranslationIndex(folder.path(), sink);
    translation.TranslateAllMessages();
    translation.TranslateAllMessages();
    std::set<std::u16string> expected;
    for (std::u16string_view text : UIMessages) {
        const size_t start = text.find_first_not_of(u' ');
        if (start != std::u16string_view::npos) expected.emplace(text.substr(start, text.find_last_not_of(u' ') + 1 - start));
    }
    const std::vector<std::u16string> sources = Sources();
    EXPECT_EQ(std::set<std::u16string>(sources.begin(), sources.end()), expected);
    EXPECT_EQ(sources.size(), expected.size());
    EXPECT_EQ(Written().entries.size(), expected.size());

    Translation reloaded;
    reloaded.BuildTranslationIndex(folder.path(), sink);
    EXPECT_EQ(reloaded.TranslationDictionary.count, expected.size());
    EXPECT_TRUE(sink.texts.empty());
}

TEST(UIMessages, SharedTextsUnusedNumbersAndExactForms) {
    const std::pair<int, int> same[] = {{4, 48}, {67, 135}, {68, 136}, {72, 120}, {125, 157}, {175, 179}};
    for (const auto& [a, b] : same) EXPECT_EQ(UIMessages[static_cast<size_t>(a)], UIMessages[static_cast<size_t>(b)]) << a;
    const std::set<int> unused = {49, 74, 75, 76, 77, 79, 110, 111, 112, 113, 127, 128, 129, 159, 160, 162, 163, 164, 203};
    for (int n = 0; n <= kUIMessageCount; ++n) EXPECT_EQ(UIMessages[static_cast<size_t>(n)].empty(), n == 0 || unused.count(n) > 0) << n;
    EXPECT_EQ(UIMessages[91], u" KByte    ");
    EXPECT_EQ(UIMessages[5], u"Error: can not create the following file: ");
    EXPECT_EQ(UIMessages[196], u"To get better results you can use \"Text/Merge text objects next to each other...\" to combine the text objects.");
    EXPECT_EQ(UIMessages[205], u"Recognize arcs (slow)...");
    EXPECT_TRUE(UIMessages[66].ends_with(u"/zortutorial.php"));
    EXPECT_TRUE(UIMessages[116].ends_with(u"/userchat.php"));
}

}  // namespace
}  // namespace halvora
