#include "foundation/length_prefixed_string.h"

#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <streambuf>

namespace halvora {
namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

TEST(LengthPrefixedString, ByteFormLayout) {
    struct Case {
        std::string text;
        std::string file;
    };
    const Case cases[] = {
        {"", Bytes({0, 0, 0, 0})},
        {"AB", Bytes({2, 0, 0, 0, 'A', 'B'})},
        {std::string("\0\xFF", 2), Bytes({2, 0, 0, 0, 0, 0xFF})},
        {std::string(300, 'z'), Bytes({0x2C, 1, 0, 0}) + std::string(300, 'z')},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        BlockWriteAnsiString(out, c.text);
        EXPECT_EQ(out.str(), c.file);
        std::istringstream in(c.file);
        EXPECT_EQ(BlockReadAnsiString(in), c.text);
        EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "reads exactly its own bytes";
    }
}

TEST(LengthPrefixedString, WideFormLayout) {
    struct Case {
        std::u16string text;
        std::string file;
    };
    const Case cases[] = {
        {u"", Bytes({0, 0, 0, 0})},
        {u"A", Bytes({1, 0, 0, 0, 'A', 0})},
        {u"\u0100\uFFFF", Bytes({2, 0, 0, 0, 0x00, 0x01, 0xFF, 0xFF})},
        {u"\U0001F600", Bytes({2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE})},  // count in UTF-16 units
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        BlockWriteWideString(out, c.text);
        EXPECT_EQ(out.str(), c.file);
        std::istringstream in(c.file);
        EXPECT_EQ(BlockReadWideString(in), c.text);
        // From memory: the same text, and the span moves past exactly its bytes.
        const std::string tail = c.file + "\x07";
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(tail.data()), tail.size());
        EXPECT_EQ(BlockReadWideString(bytes), c.text);
        ASSERT_EQ(bytes.size(), 1u);
        EXPECT_EQ(bytes[0], 7);
    }
}

TEST(LengthPrefixedString, FieldsFollowEachOtherInAFile) {
    std::stringstream file;
    BlockWriteWideString(file, u"Save");
    WriteInt32LE(file, -2);
    BlockWriteAnsiString(file, "");
    BlockWriteAnsiString(file, "x");
    EXPECT_EQ(BlockReadWideString(file), u"Save");
    EXPECT_EQ(ReadInt32LE(file), -2);
    EXPECT_EQ(BlockReadAnsiString(file), "");
    EXPECT_EQ(BlockReadAnsiString(file), "x");
}

// A stream that cannot seek, so the reader cannot ask how much is left.
class SequentialBuffer : public std::streambuf {
public:
    explicit SequentialBuffer(std::string data) : data_(std::move(data)) {
        setg(data_.data(), data_.data(), data_.data() + data_.size());
    }

private:
    std::string data_;
};

TEST(LengthPrefixedString, DamagedCountsFailCleanly) {
    struct Case {
        const char* what;
        std::string file;
        bool wide;
    };
    const Case cases[] = {
        {"count cut short", Bytes({5, 0}), false},
        {"wide count cut short", Bytes({1, 0, 0}), true},
        {"text cut short", Bytes({5, 0, 0, 0, 'a', 'b'}), false},
        {"wide text cut short", Bytes({2, 0, 0, 0, 'a', 0, 'b'}), true},
        {"negative", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'}), false},
        {"negative wide", Bytes({0, 0, 0, 0x80, 'a', 0}), true},
        {"absurd", Bytes({0xFF, 0xFF, 0xFF, 0x7F}) + "abc", false},
        {"absurd wide (twice the count passes 32 bits)", Bytes({0xFF, 0xFF, 0xFF, 0x7F}) + "abcd", true},
        {"empty file", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream seekable(c.file);
        SequentialBuffer buffer(c.file);
        std::istream sequential(&buffer);
        for (std::istream* in : {static_cast<std::istream*>(&seekable), &sequential}) {
            if (c.wide) {
                EXPECT_THROW(BlockReadWideString(*in), IoError);
            } else {
                EXPECT_THROW(BlockReadAnsiString(*in), IoError);
            }
        }
        if (c.wide) {
            std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size());
            EXPECT_THROW(BlockReadWideString(bytes), IoError);
        }
    }
}

TEST(LengthPrefixedString, AFailedWriteThrows) {
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    EXPECT_THROW(BlockWriteAnsiString(out, "abc"), IoError);
    EXPECT_THROW(BlockWriteWideString(out, u""), IoError);
}

}  // namespace
}  // namespace halvora
