#include "core/util/text.h"

#include <gtest/gtest.h>

#include <string>

namespace busmason::util {
namespace {

/// Bytes as a readable trace: "C3 A9".
std::string hexBytes(std::string_view s) {
    std::string out;
    for (const char c : s) {
        out += (out.empty() ? "" : " ") + hexUpper(static_cast<unsigned char>(c), 2);
    }
    return out;
}

TEST(Utf8, ValidityByteTable) {
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII", "plain text\t~\x7F", true},
        {"smallest two-byte", "\xC2\x80", true},
        {"largest two-byte", "\xDF\xBF", true},
        {"smallest three-byte", "\xE0\xA0\x80", true},
        {"last before the surrogates", "\xED\x9F\xBF", true},
        {"first after the surrogates", "\xEE\x80\x80", true},
        {"largest three-byte", "\xEF\xBF\xBF", true},
        {"smallest four-byte", "\xF0\x90\x80\x80", true},
        {"largest code point", "\xF4\x8F\xBF\xBF", true},
        // Overlong forms.
        {"overlong NUL", "\xC0\x80", false},
        {"overlong two-byte", "\xC1\xBF", false},
        {"overlong three-byte", "\xE0\x80\x80", false},
        {"overlong U+07FF", "\xE0\x9F\xBF", false},
        {"overlong four-byte", "\xF0\x80\x80\x80", false},
        {"overlong U+FFFF", "\xF0\x8F\xBF\xBF", false},
        // Surrogates.
        {"first surrogate", "\xED\xA0\x80", false},
        {"last surrogate", "\xED\xBF\xBF", false},
        {"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", false},
        // Beyond U+10FFFF, and sequences longer than four bytes.
        {"U+110000", "\xF4\x90\x80\x80", false},
        {"lead F5", "\xF5\x80\x80\x80", false},
        {"lead F7", "\xF7\xBF\xBF\xBF", false},
        {"five-byte form", "\xF8\x88\x80\x80\x80", false},
        {"six-byte form", "\xFC\x84\x80\x80\x80\x80", false},
        {"byte FE", "\xFE", false},
        {"byte FF", "\xFF", false},
        // Cut sequences and stray continuation bytes.
        {"two-byte without its end", "\xC3", false},
        {"three-byte without its end", "\xE2\x82", false},
        {"four-byte without its end", "\xF0\x9F\x98", false},
        {"cut at the end of a text", "abc\xE2\x82", false},
        {"cut before ASCII",
         "\xE2\x82"
         "a",
         false},
        {"lone continuation", "\x80", false},
        {"continuation after a whole character", "\xC3\xA9\xA9", false},
        {"Latin-1 e acute", "caf\xE9", false},
        // Around the eight-byte steps over ASCII.
        {"character after eight ASCII bytes", "abcdefgh\xC3\xA9ijklmnop", true},
        {"character across an eight-byte step", "abcdef\xF0\x9F\x98\x80gh", true},
        {"cut after eight ASCII bytes", "abcdefgh\xC3", false},
        {"stray byte after sixteen ASCII bytes", "abcdefghijklmnop\x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + hexBytes(c.bytes));
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
        // toUtf8 keeps valid text and converts the rest, always to valid text.
        const std::string converted = toUtf8(c.bytes);
        EXPECT_TRUE(isValidUtf8(converted));
        EXPECT_EQ(converted == c.bytes, c.valid);
    }
}

TEST(Utf8, Latin1ConversionOfEveryByte) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string in(1, static_cast<char>(b));
        const std::string out = latin1ToUtf8(in);
        EXPECT_TRUE(isValidUtf8(out));
        if (b < 0x80) {
            EXPECT_EQ(out, in);
        } else {
            // U+0080 to U+00FF: two bytes, C2 or C3 and the low six bits.
            ASSERT_EQ(out.size(), 2u);
            EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xC0 | (b >> 6));
            EXPECT_EQ(static_cast<unsigned char>(out[1]), 0x80 | (b & 0x3F));
        }
    }
    EXPECT_EQ(latin1ToUtf8("Gr\xFC\xDF"
                           "e \xB0"
                           "C"),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xC2\xB0"
              "C");
}

TEST(Utf8, CuttingNeverSplitsACharacter) {
    struct Case {
        std::string bytes;
        std::size_t max;
        std::string expected;
    };
    const std::string euro = "\xE2\x82\xAC";
    const std::string smile = "\xF0\x9F\x98\x80";
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 3, "abc"},
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"a\xC3\xA9", 2, "a"},
        {"a\xC3\xA9", 3, "a\xC3\xA9"},
        {"a" + euro, 2, "a"},
        {"a" + euro, 3, "a"},
        {"a" + euro, 4, "a" + euro},
        {smile + "x", 1, ""},
        {smile + "x", 3, ""},
        {smile + "x", 4, smile},
        {euro + euro, 5, euro},
        // Text that is not UTF-8 is cut where asked, never more than a character's length
        // before.
        {std::string(8, '\x80'), 6, std::string(6, '\x80')},
        {"ab" + std::string(6, '\xA9'), 5, "ab\xA9\xA9\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hexBytes(c.bytes) + " to " + std::to_string(c.max));
        EXPECT_EQ(hexBytes(cutUtf8(c.bytes, c.max)), hexBytes(c.expected));
    }
}

} // namespace
} // namespace busmason::util
