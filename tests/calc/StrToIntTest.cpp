// SPDX-License-Identifier: MIT
#include "StrToInt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ipblocks {
namespace {

struct IntCase {
    std::string text;
    std::optional<std::int32_t> expected;
};

TEST(StrictStrToInt, AcceptsWhatTheRulesAllow) {
    const IntCase cases[] = {
        {"0", 0},
        {"10", 10},
        {"255", 255},
        {"+7", 7},
        {"-5", -5},
        {"-0", 0},
        {"007", 7},
        {"  10", 10},
        {" -10", -10},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"0002147483647", 2147483647},
        {"$1F", 31},
        {"$1f", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"x1F", 31},
        {"X1F", 31},
        {"$0", 0},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"$000000000FF", 255},
        {" $10", 16},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(StrictStrToInt(c.text), c.expected) << "text '" << c.text << "'";
    }
}

TEST(StrictStrToInt, RefusesEverythingElse) {
    const std::string refused[] = {
        "",
        " ",
        "-",
        "+",
        "$",
        "x",
        "0x",
        "-$1F",
        "+0x1F",
        "- 5",
        "10 ",
        "10a",
        "1.5",
        "4.5",
        "1e3",
        "\t10",
        "10\n",
        "2147483648",
        "-2147483649",
        "99999999999999999999",
        "$100000000",
        "$G",
        "0x-1",
        "++1",
        "--1",
        // The characters on either side of each range of digits in the
        // code table: / and : around 0-9, @ and G around A-F, ` and g
        // around a-f.
        "1:",
        ":",
        "1/",
        "/",
        "$1:",
        "$1/",
        "$1@",
        "$1G",
        "$1`",
        "$1g",
        "0x@",
        "١٢",
        "\xef\xbc\x91",
        std::string("1\0", 2),
        std::string("\0"
                    "1",
                    2),
    };
    for (const std::string& text : refused) {
        EXPECT_EQ(StrictStrToInt(text), std::nullopt) << "text '" << text << "'";
    }
}

TEST(StrictStrToInt, ReadsOnlyInsideTheView) {
    const std::string buffer = "12junk";
    EXPECT_EQ(StrictStrToInt(std::string_view(buffer).substr(0, 2)), 12);
    const std::string hex = "$1Fzz";
    EXPECT_EQ(StrictStrToInt(std::string_view(hex).substr(0, 3)), 31);
}

TEST(DecimalPrefix, ReadsOneToThreeDigitsAlone) {
    const std::pair<std::string_view, std::optional<int>> cases[] = {
        {"0", 0},
        {"32", 32},
        {"128", 128},
        {"999", 999},
        {"007", 7},
        {"0000", std::nullopt},
        {"1000", std::nullopt},
        {"", std::nullopt},
        {"+1", std::nullopt},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"2a", std::nullopt},
        {"0x1", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(DecimalPrefix(text), value) << text;
}

}  // namespace
}  // namespace ipblocks
