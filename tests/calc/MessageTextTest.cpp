// SPDX-License-Identifier: MIT
#include "MessageText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ipblocks {
namespace {

TEST(Quoted, ShowsTheFirstBytesOfALongText) {
    const std::string sixtyFour(64, 'a');
    const struct {
        std::string text;
        std::size_t shown;
        std::string quoted;
    } cases[] = {
        {"10.0.0.0/33", kShownInMessage, "'10.0.0.0/33'"},
        {"", kShownInMessage, "''"},
        {sixtyFour, kShownInMessage, "'" + sixtyFour + "'"},
        {sixtyFour + "b", kShownInMessage, "'" + sixtyFour + "...'"},
        {sixtyFour + "b", kShownWhole, "'" + sixtyFour + "b'"},
        {"abcdef", 3, "'abc...'"},
        // Bytes as they are: a character may be cut, and nothing is escaped.
        {"\xe8\xb7\xaf'", 1, "'\xe8...'"},
    };
    for (const auto& [text, shown, quoted] : cases) EXPECT_EQ(Quoted(text, shown), quoted) << text;
}

// The tool's messages and the error box's end differently where a message
// ends in a quote, a bracket or "!": each keeps its own rule.
TEST(Sentence, AddsAStopUnlessOneEndsTheMessage) {
    const std::pair<const char*, const char*> cases[] = {
        {"'x' is not a valid integer value", "'x' is not a valid integer value."},
        {"the range ends before it begins: '2.0.0.0-1.0.0.0'",
         "the range ends before it begins: '2.0.0.0-1.0.0.0'."},
        {"'1' is no prefix length for IPv6 (0 to 128)",
         "'1' is no prefix length for IPv6 (0 to 128)."},
        {"what!", "what!."},
        {"done.", "done."},
        {"", "."},
    };
    for (const auto& [message, sentence] : cases) EXPECT_EQ(Sentence(message), sentence) << message;
}

TEST(WithFullStop, AddsAStopAfterCharactersThatSortAfterTheDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"'x' is not a valid integer value", "'x' is not a valid integer value."},
        {"Error: Property URL not Specified", "Error: Property URL not Specified."},
        {"done.", "done."},
        {"what!", "what!"},
        {"ends in -", "ends in -"},
        {"ends in /", "ends in /."},
        {"\xe8\xb7\xaf", "\xe8\xb7\xaf."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(WithFullStop(message), shown) << message;
}
}  // namespace
}  // namespace ipblocks
