// SPDX-License-Identifier: MIT
#include "Rules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace ipblocks::frontend {
namespace {

TEST(IsBlank, CountsEverythingAtOrBelowTheSpaceAsBlank) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {" ", true},
        {"\t\r\n", true},
        {std::string("\x01\x1f \0", 4), true},
        {" a ", false},
        {"\x7f", false},          // DEL sorts above the space
        {"\xc2\xa0", false},      // a no-break space is a character
        {"\xe3\x80\x80", false},  // so is the ideographic space
    };
    for (const auto& [text, blank] : cases) EXPECT_EQ(IsBlank(text), blank) << text;
}

// Lowers as the windows do: the text is decoded first, so a character cut
// in two by the rule comes back as U+FFFD rather than passing through whole.
std::string DecodingLower(std::string_view text) {
    std::string lower;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        bool whole = (lead < 0x80 || lead >= 0xC0) && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!whole) {
            lower += "\xef\xbf\xbd";
            ++i;
            continue;
        }
        if (length == 1) {
            lower += static_cast<char>(std::tolower(lead));
        } else {
            lower.append(text.substr(i, length));
        }
        i += length;
    }
    return lower;
}

TEST(TitleFromFileName, IsTheNameUpToItsFirstDotWithLaterLettersLowered) {
    const std::pair<const char*, const char*> cases[] = {
        {"ipblocks", "ipblocks"},
        {"IPBLOCKS.EXE", "Ipblocks"},
        {"My.Tool.exe", "My"},
        {"IpBlocks", "Ipblocks"},
        {"x", "x"},
        {".hidden", ""},
        {"", ""},
        // The first character is kept whole, however many bytes it has.
        {"\xc3\x89LAN.exe", "\xc3\x89lan"},
        {"\xe7\xb6\xb2IP", "\xe7\xb6\xb2ip"},
        {"\xf0\x9f\x90\x8dIPBLOCKS.exe", "\xf0\x9f\x90\x8dipblocks"},  // four bytes
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(TitleFromFileName(name, DecodingLower), title);
}

TEST(RowTip, GivesTheBlockAndItsSize) {
    EXPECT_EQ(RowTip(std::string("192.168.1.10/32"), 0), "192.168.1.10/32, 1 address");
    EXPECT_EQ(RowTip(std::string("192.168.1.8/29"), 3), "192.168.1.8/29, 8 addresses");
    EXPECT_EQ(RowTip(std::nullopt, 8), "256 addresses");
}

TEST(TabSeparated, JoinsCellsWithTabsAndEndsTheLine) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "\n"},
        {{"256"}, "256\n"},
        {{"", ""}, "\t\n"},
        {{"1", "192.168.1.10", "192.168.1.10", "255.255.255.255", "192.168.1.10"},
         "1\t192.168.1.10\t192.168.1.10\t255.255.255.255\t192.168.1.10\n"},
        {{"8", "\xe7\xb6\xb2.0", "\xe7\xb6\xb2.7"}, "8\t\xe7\xb6\xb2.0\t\xe7\xb6\xb2.7\n"},
    };
    for (const auto& [cells, line] : cases) EXPECT_EQ(TabSeparated(cells), line);
}

}  // namespace
}  // namespace ipblocks::frontend
