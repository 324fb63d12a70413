// Tests of the parsed-object stack: how dictionaries and arrays split into entries, the recorded
// positions, the error flag and the repair of a broken dictionary end.
#include "model/parsed_object_stack.h"
#include "model/parsed_dictionary_keys.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {
namespace {

using Entries = std::vector<std::vector<std::string>>;

FileBuffer BufferOf(std::string_view text) {
    FileBuffer fb;
    fb.Load(std::vector<uint8_t>(text.begin(), text.end()));
    return fb;
}

Entries TokensOf(const ParsedObjectStack& stack) {
    Entries entries;
    for (const auto& entry : stack.dirs) entries.push_back(entry.tokens);
    return entries;
}

struct ParseCase {
    std::string input;
    Entries expected;
};

TEST(ParseDictionary, SplitsEntriesAtTopLevelKeys) {
    const std::vector<ParseCase> cases = {
        {"12 0 obj <</Type/Page/Parent 3 0 R/MediaBox[0 0 612 792]>>",
         {{"/Type", "/Page"}, {"/Parent", "3", "0", "R"}, {"/MediaBox", "[", "0", "0", "612", "792", "]"}}},
        {"<</Resources <</Font <</F1 5 0 R>> >> /Rotate 90>>",
         {{"/Resources", "<<", "/Font", "<<", "/F1", "5", "0", "R", ">>", ">>"}, {"/Rotate", "90"}}},
        {"<</A [/B /C] /D /E /F 1>>", {{"/A", "[", "/B", "/C", "]"}, {"/D", "/E"}, {"/F", "1"}}},
        {"<</A [[/B] /C] /D 1>>", {{"/A", "[", "[", "/B", "]", "/C", "]"}, {"/D", "1"}}},
        {"<</T (a /b) /U <41 42>>>", {{"/T", "(a /b)"}, {"/U", "<4142>"}}},
        {"obj <</A 1>>", {{"/A", "1"}}},
        {"7 0 obj\r\n<< /A 1 >>\r\nendobj", {{"/A", "1"}}},
        {"<</A 1", {{"/A", "1"}}},  // no closing ">>": parsed to the end
        {"<<>>", {}},
        {"<< >>", {}},
        // A value before the first key: the first token opens an entry; a nested object cannot.
        {"<< 1 /A 2>>", {{"1", "/A", "2"}}},
        {"<< <</X 1>> /B 2>>", {{"/B", "2"}}},
        {"<</A%c\n1>>", {{"/A", "1"}}},
    };
    for (const auto& c : cases) {
        FileBuffer fb = BufferOf(c.input);
        ParsedObjectStack stack;
        stack.ParseDictionary(fb);
        EXPECT_EQ(TokensOf(stack), c.expected) << c.input;
        EXPECT_FALSE(stack.er) << c.input;
    }
}

TEST(ParseDictionary, RecordsKeyValueAndEndPositions) {
    FileBuffer fb = BufferOf("<</Length 42>>");
    ParsedObjectStack stack;
    stack.ParseDictionary(fb);
    ASSERT_EQ(stack.dirs.count, 1u);
    EXPECT_EQ(stack.adir->keypos, 2);    // the "/"
    EXPECT_EQ(stack.adir->valuepos, 10);  // the "4"
    EXPECT_EQ(stack.adir->endpos, 12);    // the first ">" of ">>"

    const std::string text = "<< /A 1\n/B  [2]  /C (x) >>";
    FileBuffer two = BufferOf(text);
    ParsedObjectStack s2;
    s2.ParseDictionary(two);
    ASSERT_EQ(s2.dirs.count, 3u);
    const auto at = [&](std::string_view what) { return static_cast<int32_t>(text.find(what)); };
    EXPECT_EQ(s2.dirs[0].keypos, at("/A"));
    EXPECT_EQ(s2.dirs[0].valuepos, at("1"));
    EXPECT_EQ(s2.dirs[0].endpos, at("/B"));
    EXPECT_EQ(s2.dirs[1].valuepos, at("[2]"));
    EXPECT_EQ(s2.dirs[1].endpos, at("/C"));
    EXPECT_EQ(s2.dirs[2].endpos, at(">>"));
    EXPECT_EQ(s2.adir, &s2.dirs[2]);
}

TEST(ParseDictionary, StandsAfterTheClosingBrackets) {
    for (const std::string text : {"<</A 1>>stream\r\nDATA", "<</A 1>>\r\nstream\r\nDATA", "<</A 1>> stream"}) {
        FileBuffer fb = BufferOf(text);
        ParsedObjectStack stack;
        stack.ParseDictionary(fb);
        EXPECT_EQ(fb.fpos, static_cast<int32_t>(text.find("stream"))) << text;
        EXPECT_EQ(fb.ReadToken(), "stream");
    }
}

TEST(ParseDictionary, NullAndMissingDictionaries) {
    for (const bool before : {false, true}) {
        FileBuffer fb = BufferOf("null <</A 1>>");
        ParsedObjectStack stack;
        stack.er = before;
        stack.ParseDictionary(fb);
        EXPECT_TRUE(stack.dirs.empty());
        EXPECT_EQ(stack.er, before);
    }
    for (const std::string text : {"12 0 obj [1 2]", "12 0 obj 5", "(x)", "", "1 2 3 <<"}) {
        FileBuffer fb = BufferOf(text);
        ParsedObjectStack stack;
        stack.ParseDictionary(fb);
        EXPECT_TRUE(stack.dirs.empty()) << text;
        EXPECT_TRUE(stack.er) << text;
    }
}

TEST(ParseDictionary, BrokenEndAfterAStringStillCloses) {
    // The second '>' stands apart, so the lexer gives a single ">" after the string.
    FileBuffer fb = BufferOf("<</T (abc)> > /X 1");
    ParsedObjectStack stack;
    stack.ParseDictionary(fb);
    EXPECT_EQ(TokensOf(stack), (Entries{{"/T", "(abc)"}}));
    EXPECT_EQ(stack.adir->endpos, 10);
    EXPECT_FALSE(stack.er);
}

TEST(ParseDictionary, ParsesAccumulateUntilFreed) {
    FileBuffer fb = BufferOf("<</A 1>> <</B 2 /C 3>>");
    ParsedObjectStack stack;
    stack.ParseDictionary(fb);
    const int32_t firstEnd = stack.adir->endpos;
    stack.ParseDictionary(fb);
    EXPECT_EQ(TokensOf(stack), (Entries{{"/A", "1"}, {"/B", "2"}, {"/C", "3"}}));
    EXPECT_EQ(stack.dirs[0].endpos, firstEnd);
    EXPECT_EQ(stack.Token(0), "/C");

    std::vector<std::string> keys;
    stack.dirs.First();
    while (stack.dirs.WhileNext()) keys.push_back(stack.Token(0));
    EXPECT_EQ(keys, (std::vector<std::string>{"/A", "/B", "/C"}));

    stack.FreeParsedObject();
    EXPECT_TRUE(stack.dirs.empty());
    EXPECT_EQ(stack.adir, nullptr);
    EXPECT_EQ(stack.TokenCount(), 0u);
    EXPECT_EQ(stack.Token(0), "");
}

TEST(ParseDictionary, TokenPastTheEndIsEmpty) {
    FileBuffer fb = BufferOf("<</Parent 3 0 R>>");
    ParsedObjectStack stack;
    stack.ParseDictionary(fb);
    ASSERT_EQ(stack.TokenCount(), 4u);
    EXPECT_EQ(stack.Token(3), "R");
    EXPECT_EQ(stack.Token(4), "");
    EXPECT_EQ(stack.Token(static_cast<size_t>(-1)), "");
}

TEST(ParseDictionary, NestedParseInASecondStack) {
    FileBuffer fb = BufferOf("<</Kids [2 0 R]>> <</Type /Page>>");
    ParsedObjectStack outer;
    outer.ParseDictionary(fb);
    ParsedObjectStack inner;
    inner.ParseDictionary(fb);
    EXPECT_EQ(inner.Token(1), "/Page");
    inner.FreeParsedObject();
    EXPECT_EQ(outer.Token(0), "/Kids");
    EXPECT_EQ(outer.TokenCount(), 6u);
}

// The shared walks: entries left on the stack by an earlier parse are not visited, the stack is
// empty afterwards, the plain forms leave the lexer after the dictionary and the "At" forms where
// it stood; the kept list leaves the error flag as it was.
TEST(ParseDictionary, VisitingAndKeepingEntriesStartFromAFreshList) {
    const std::string text = "<</Old 1>> 5 0 obj <</A 1/B [2 3]>> endobj";
    FileBuffer fb = BufferOf(text);
    ParsedObjectStack ps;
    ps.ParseDictionary(fb);  // a leftover entry
    const int32_t dict = static_cast<int32_t>(text.find("5 0 obj"));
    const int32_t after = static_cast<int32_t>(text.find("endobj"));

    Entries seen;
    fb.SetLexPos(dict);
    VisitDictionaryEntries(ps, fb, [&](const TDirEntry& e) { seen.push_back(e.tokens); });
    EXPECT_EQ(seen, (Entries{{"/A", "1"}, {"/B", "[", "2", "3", "]"}}));
    EXPECT_EQ(ps.dirs.count, 0u);
    EXPECT_EQ(fb.GetLexPos(), after);

    seen.clear();
    fb.SetLexPos(0);
    VisitDictionaryEntriesAt(ps, fb, dict, [&](const TDirEntry& e) { seen.push_back(e.tokens); });
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(fb.GetLexPos(), 0);

    ps.ParseDictionary(fb);  // another leftover
    fb.SetLexPos(dict);
    const std::vector<TDirEntry> kept = ParseDictionaryEntries(ps, fb);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].tokens[0], "/B");
    EXPECT_EQ(fb.GetLexPos(), after);
    EXPECT_EQ(ps.dirs.count, 0u);

    // A damaged dictionary yields no entries and leaves the flag as the caller had it.
    FileBuffer broken = BufferOf("not a dictionary");
    EXPECT_TRUE(ParseDictionaryEntriesAt(ps, broken, 0).empty());
    EXPECT_FALSE(ps.er);
    EXPECT_EQ(ParseDictionaryEntriesAt(ps, fb, dict).size(), 2u);
}

// The page-tree parse makes the entries of a few keys only, on the stack or as views: they must be
// the full parse's entries of those keys, with the same tokens and positions, however the
// dictionary around them is written: a left-out value that is a name (which a key count taken
// from the kept tokens would take for the next key), strings, comments, nested objects, a broken
// end. Each dictionary is read at the start of a buffer and again with more after it, so that
// both the plain-token scan and the token-by-token reading it falls back to are compared. One
// view list reads them all, as the page-tree walk reads every node with one.
TEST(ParseDictionaryKeeping, SameEntriesOfTheListedKeysAsTheFullParse) {
    constexpr std::string_view kKeys[] = {"/Type", "/MediaBox", "/Kids", "/Resources"};
    const std::string inputs[] = {
        "12 0 obj <</Type/Page/Parent 3 0 R/MediaBox[0 0 612 792]/TrimBox[0 0 1 1]>>",
        "<</Group/S/Transparency/Type /Page /Tabs /S /MediaBox [0 0 10 10]>>",
        "<</PieceInfo <</A <</Type /X /MediaBox 1>> >> /Kids [1 0 R 2 0 R] /Names [/A /B] /Type /Pages>>",
        "<</StructParents 0 /Annots [<</Type /Annot>> 5 0 R] /MediaBox 7 0 R>>",
        "<</Resources <</Font <</F1 4 0 R>> /ProcSet [/PDF /Text]>> /Type /Page>>",
        "<</Resources<</XObject<</Im1 5 0 R>>>>/MediaBox[0 0 1 1]>>",
        "<< 1 /A 2 /MediaBox [1 2 3 4]>>",
        "<< <</X 1>> /B 2 /Type /Page>>",
        "<< >>",
        "<<>>",
        "null",
        "7 0 R",
        "<</T (abc)> > /Type /Page",
        "<</Parent 3 0 R /MediaBox [0 0 5 5]",
        "<</Lang (en /Type) /Type/Page%c\n/B [/MediaBox] /MediaBox [1 1 2 2]>>",
        "5 0 obj [1 2]",
        // A key without a value takes the next key as its value.
        "<</Type /MediaBox [0 0 1 1] /Kids [1 0 R]>>",
        "<</MediaBox /Type /Page /Rotate 90>>",
        "<</Type/Page/Kids>>",
        // Names written with #xx are other keys than the listed ones.
        "<</Typ#65 /Page /Type /Page /Media#42ox [0 0 1 1]>>",
        // Values that are passed over, and every way such a value can end: a name where a key may
        // stand, a comment, a string, a nested dictionary, a ')', a backslash, "stream", stray
        // brackets, the end of the buffer.
        "<</Group/S/Transparency/Type/Page/Tabs/S>>",
        "<</Skip 1 2 3 /Type /Page /B [1 [2 /X] /Y] /MediaBox [0 0 1 1]>>",
        "<</Skip a)b /Type /Page>>",
        "<</Skip x) > /Type /Page>>",
        "<</Skip 1 %c\n/Type /Page>>",
        "<</Skip 1%c\n/Type /Page>>",
        "<</Skip stream /Type /Page>>",
        "<</Skip ] ] /Type /Page /B 1>>",
        "<</Skip a\\b /Type /Page>>",
        "<</Skip <</Type /X>> /Type /Page>>",
        "<</Skip (a) 1 /Type/Page>>",
        "<</Skip 1\r\n\t/Type\f/Page>>",
        "<</Skip//Type /Page>>",
        "<</Skip [ /Type /Page",
        "<</Skip 5 0 R",
        "<</Skip 5 0 R/Type",
        // Strings and comments inside listed values and after them; a ')' or '>' a string leaves.
        "<</Type /Page /T (a (b) \\) /MediaBox [9 9 9 9]) /MediaBox [0 0 1 1]>>",
        "<</MediaBox [0 0 1 1] /T <41 42> /Type /Page>>",
        "<</Kids [1 0 R %2 0 R\n 3 0 R] /Type /Pages>>",
        "<</Type /Page /T (x)>>",
        "<</Type /Page /T (x)> >",
        "<</Type (Page)>>/Kids [1 0 R]>>",
        "<</Type /Page /MediaBox [0 0 1 1]/T(x)/Kids[1 0 R]>>",
        "<</MediaBox [0 0 1 1] /Type /Page /S stream\n>>",
        "<</Type/Page /MediaBox [0 0 612 792] /Contents 4 0 R>><</Type /X>>",
        "<</Type /Pages /Kids [ 1 0 R 2 0 R ]>>>> /Type /X",
        "<</Type /Page>>>",
        "<</Type /Page]>>",
        "<</Type /Page /Resources <<",
        "<</Type /Page /Resources << /A 1 >>",
    };
    KeptEntries views;
    for (const std::string& input : inputs) {
        for (const std::string& text : {input, input + " endobj"}) {
            FileBuffer full = BufferOf(text);
            FileBuffer kept = BufferOf(text);
            FileBuffer viewed = BufferOf(text);
            ParsedObjectStack a;
            ParsedObjectStack b;
            ParsedObjectStack c;
            a.ParseDictionary(full);
            ParseDictionaryKeeping(b, kept, kKeys);
            views.Read(c, viewed, kKeys);
            EXPECT_EQ(a.er, b.er) << text;
            EXPECT_EQ(a.er, c.er) << text;
            EXPECT_EQ(full.fpos, kept.fpos) << text;
            EXPECT_EQ(full.fpos, viewed.fpos) << text;
            std::vector<const TDirEntry*> listed;
            for (const TDirEntry& e : a.dirs) {
                if (std::find(std::begin(kKeys), std::end(kKeys), e.tokens[0]) != std::end(kKeys)) listed.push_back(&e);
            }
            ASSERT_EQ(listed.size(), b.dirs.count) << text;
            ASSERT_EQ(listed.size(), views.entries().size()) << text;
            for (uint32_t i = 0; i < b.dirs.count; ++i) {
                const TDirEntry& x = *listed[i];
                const TDirEntry& y = b.dirs[i];
                EXPECT_EQ(y.tokens, x.tokens) << text << " entry " << i;
                EXPECT_EQ(y.keypos, x.keypos) << text << " entry " << i;
                EXPECT_EQ(y.valuepos, x.valuepos) << text << " entry " << i;
                EXPECT_EQ(y.endpos, x.endpos) << text << " entry " << i;
                const KeptEntry& v = views.entries()[i];
                EXPECT_EQ(std::vector<std::string>(v.tokens.begin(), v.tokens.end()), x.tokens) << text << " entry " << i;
                EXPECT_EQ(v.keypos, x.keypos) << text << " entry " << i;
                EXPECT_EQ(v.valuepos, x.valuepos) << text << " entry " << i;
                EXPECT_EQ(v.endpos, x.endpos) << text << " entry " << i;
            }
            if (b.dirs.count > 0) {
                EXPECT_EQ(b.adir, &b.dirs[b.dirs.count - 1]) << text;
            }
        }
    }
}

// A dictionary the plain-token scan gives up on late (a string after a kept entry) is read afresh
// token by token: the entries already on the stack stay, and the kept entry follows them once.
TEST(ParseDictionaryKeeping, EntriesBeforeTheParseStayWhenTheScanGivesUp) {
    constexpr std::string_view kKeys[] = {"/Type"};
    FileBuffer fb = BufferOf("<</Old 1>> <</Type /Page /T (x)>> <</Other 2>>");
    ParsedObjectStack ps;
    ps.ParseDictionary(fb);
    ASSERT_EQ(ps.dirs.count, 1u);
    ParseDictionaryKeeping(ps, fb, kKeys);
    EXPECT_EQ(TokensOf(ps), (Entries{{"/Old", "1"}, {"/Type", "/Page"}}));
    EXPECT_EQ(ps.adir, &ps.dirs[1]);
    ParseDictionaryKeeping(ps, fb, kKeys);
    EXPECT_EQ(ps.dirs.count, 2u);
    EXPECT_FALSE(ps.er);
}

TEST(ParseArray, SplitsEntriesAtNames) {
    const std::vector<ParseCase> cases = {
        {"[/A 1 /B 2]", {{"/A", "1"}, {"/B", "2"}}},
        {"[1 0 R 2 0 R]", {{"1", "0", "R", "2", "0", "R"}}},
        {"[/A /B /C]", {{"/A", "/B"}, {"/C"}}},
        {"[/A [/B /C] /D 1]", {{"/A", "[", "/B", "/C", "]"}, {"/D", "1"}}},
        {"[[1 2] /A 3]", {{"[", "1", "2", "]"}, {"/A", "3"}}},
        {"[(x) <41>]", {{"(x)", "<41>"}}},
        {"[]", {}},
        {"[ ]", {}},
        {"[1 2", {{"1", "2"}}},
    };
    for (const auto& c : cases) {
        FileBuffer fb = BufferOf(c.input);
        ParsedObjectStack stack;
        stack.ParseArray(fb);
        EXPECT_EQ(TokensOf(stack), c.expected) << c.input;
        EXPECT_FALSE(stack.er) << c.input;
    }
}

TEST(ParseArray, RecordsPositionsAndRejectsNonArrays) {
    FileBuffer fb = BufferOf("[/A 1 /B 2] x");
    ParsedObjectStack stack;
    stack.ParseArray(fb);
    ASSERT_EQ(stack.dirs.count, 2u);
    EXPECT_EQ(stack.dirs[1].keypos, 6);
    EXPECT_EQ(stack.dirs[1].valuepos, 9);
    EXPECT_EQ(fb.ReadToken(), "x");

    for (const std::string text : {"<</A 1>>", "1 2", ""}) {
        FileBuffer other = BufferOf(text);
        ParsedObjectStack s;
        s.ParseArray(other);
        EXPECT_TRUE(s.er) << text;
        EXPECT_TRUE(s.dirs.empty()) << text;
    }
}

TEST(ParseDictionary, DeeplyNestedInputParsesFlat) {
    std::string text = "<</A ";
    for (int i = 0; i < 20000; ++i) text += "<</B [";
    FileBuffer fb = BufferOf(text);
    ParsedObjectStack stack;
    stack.ParseDictionary(fb);
    ASSERT_EQ(stack.dirs.count, 1u);
    EXPECT_EQ(stack.TokenCount(), 1u + 3u * 20000u);
}

// The top-level keys of uncompressed dictionaries in real files, as qpdf sees them
// (tests/fixtures/lexer/make_dictionary_keys.py wrote the list).
TEST(ParseDictionary, FindsTheKeysQpdfFindsInRealFiles) {
    const std::filesystem::path corpus = std::filesystem::path(HALVORA_CORPUS_DIR) / "qpdf";
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "corpus absent";
    std::ifstream list(std::filesystem::path(HALVORA_FIXTURES_DIR) / "lexer" / "dictionary_keys.txt");
    ASSERT_TRUE(list) << "fixture missing";

    std::map<std::string, FileBuffer> files;
    std::string line;
    int compared = 0;
    while (std::getline(list, line)) {
        std::istringstream row(line);
        std::string name, offset, keyText;
        std::getline(row, name, '\t');
        std::getline(row, offset, '\t');
        std::getline(row, keyText);
        auto [it, added] = files.try_emplace(name);
        if (added) {
            std::ifstream in(corpus / name, std::ios::binary);
            if (!in) continue;
            it->second.Load(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
        }
        FileBuffer& fb = it->second;
        if (fb.flen == 0) continue;

        std::set<std::string> expected;
        std::istringstream keys(keyText);
        for (std::string k; keys >> k;) expected.insert(k);

        fb.SetLexPos(std::stoi(offset));
        ParsedObjectStack stack;
        stack.ParseDictionary(fb);
        std::set<std::string> found;
        for (const auto& entry : stack.dirs) {
            // qpdf drops a key whose value is null, or a reference to an object the file lacks.
            const bool maybeNull = (entry.tokens.size() == 2 && entry.tokens[1] == "null") ||
                                   (entry.tokens.size() == 4 && entry.tokens[3] == "R");
            if (maybeNull && !expected.count(entry.tokens[0])) continue;
            found.insert(entry.tokens[0]);
        }
        EXPECT_FALSE(stack.er) << name << " at " << offset;
        EXPECT_EQ(found, expected) << name << " at " << offset;
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace halvora
