// SPDX-License-Identifier: MIT
#include "DovoLib.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace ipblocks {
namespace {

struct FieldCase {
    std::string text;
    std::string separator;
    std::string terminator;
    std::int32_t index;
    std::string expected;
};

TEST(ExtractField, TakesTheFieldItIsAskedFor) {
    const FieldCase cases[] = {
        {"192.168.1.10", ".", ".", 0, "192"},
        {"192.168.1.10", ".", ".", 1, "168"},
        {"192.168.1.10", ".", ".", 2, "1"},
        {"192.168.1.10", ".", ".", 3, "10"},
        {"192.168.1.10", ".", "", 3, "10"},
        // An empty terminator takes the rest of the text, later separators included.
        {"1.2.3.4.5", ".", "", 3, "4.5"},
        {"192.168.1.10", ".", "", 0, "192.168.1.10"},
        // The last field has no terminator after it and ends with the text.
        {"192.168.1", ".", ".", 2, "1"},
        {"192.168.1", ".", "", 3, ""},
        {"192.168.1.", ".", "", 3, ""},
        {"192", ".", ".", 0, "192"},
        {"192", ".", ".", 1, ""},
        // Field 0 of a text that begins with the separator is empty, even
        // with no terminator to end it.
        {".168.1.10", ".", ".", 0, ""},
        {".168.1.10", ".", "", 0, ""},
        {".168.1.10", ".", ".", 1, "168"},
        {"a..b", ".", ".", 1, ""},
        {"a..b", ".", ".", 2, "b"},
        {"", ".", ".", 0, ""},
        {"", ".", "", 3, ""},
        {"192.168.1.10", ".", ".", -1, ""},
        {"192.168.1.10", ".", ".", INT32_MIN, ""},
        {"192.168.1.10", ".", ".", INT32_MAX, ""},
        // Separator and terminator need not be the same character.
        {"a,b;c,d", ",", ";", 1, "b"},
        {"a,b;c,d", ",", ";", 2, "d"},
        // Comparison is exact and case-sensitive.
        {"aXbxc", "x", "", 1, "c"},
        // Longer than one character: never counted, never ends a field.
        {"a..b..c", "..", ".", 0, "a"},
        {"a..b..c", "..", ".", 1, ""},
        {"a..b..c", "..", "", 1, ""},
        {"a.b.c", ".", "..", 1, "b.c"},
        // Every byte is one character, whatever it encodes.
        {"\xe7\xb6\xb2.\xe8\xb7\xaf", ".", ".", 1, "\xe8\xb7\xaf"},
        {std::string("a\0b.c", 5), ".", ".", 0, std::string("a\0b", 3)},
        {"\xff.\x80", ".", ".", 1, "\x80"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(ExtractField(c.text, c.separator, c.terminator, c.index), c.expected)
            << "text '" << c.text << "' separator '" << c.separator << "' terminator '"
            << c.terminator << "' index " << c.index;
    }
}

TEST(ExtractField, EmptyTextAndNegativeIndexGiveNothingForEveryIndexAndText) {
    for (std::int32_t index = -3; index <= 5; ++index) {
        EXPECT_EQ(ExtractField("", ".", ".", index), "") << index;
    }
    for (const char* text : {"", ".", "1.2.3.4", "...."}) {
        EXPECT_EQ(ExtractField(text, ".", "", -1), "") << text;
    }
}

TEST(ExtractField, HandlesAMegabyteText) {
    std::string text(1 << 20, '7');
    text[10] = '.';
    EXPECT_EQ(ExtractField(text, ".", ".", 1).size(), text.size() - 11);
    EXPECT_EQ(ExtractField(text, ".", ".", 2), "");
}

}  // namespace
}  // namespace ipblocks
