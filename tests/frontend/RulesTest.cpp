// SPDX-License-Identifier: MIT
#include "Rules.h"

#include "BlockTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ipblocks::frontend {
namespace {

// The variable as NO_COLOR is read: any value, "0" too, turns the banner
// off and wins over the setting; empty, it is as if unset.
TEST(BannerTurnedOff, ByAnyValueOfTheVariableOrElseBySettingShowFalse) {
    struct Case {
        std::string_view variable;
        std::optional<bool> show;
        bool off;
    };
    const Case cases[] = {
        {"", std::nullopt, false},  // neither: shown
        {"", true, false},         {"", false, true},  {"1", std::nullopt, true},
        {"0", std::nullopt, true}, {"no", true, true},  // the variable wins over the setting
        {"1", false, true},
    };
    for (const auto& [variable, show, off] : cases) {
        EXPECT_EQ(BannerTurnedOff(variable, show), off)
            << "variable \"" << variable << "\", show "
            << (show ? (*show ? "true" : "false") : "absent");
    }
}

// Each cell under its own heading, in both windows.
TEST(CellsOf, GivesARowsTextsInTheColumnsOrder) {
    const BlockTable table = BuildBlockTable("192.168.1.10");
    const auto& rows = std::get<BlockRows>(table);
    const auto cells = CellsOf(rows[3]);
    const std::array<std::string_view, kColumnHeadings.size()> expected = {
        "8", "192.168.1.8", "192.168.1.15", "255.255.255.248", "192.168.1.15"};
    EXPECT_EQ(cells, expected);
}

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

// The window's table after the user enters `address`: each row's cells.
std::vector<TableRow> RowsFor(std::string_view address) {
    std::vector<TableRow> rows;
    const BlockTable table = BuildBlockTable(address);
    if (const auto* blocks = std::get_if<BlockRows>(&table)) {
        for (const BlockRow& row : *blocks)
            rows.push_back({std::string(row.BlockSize), std::string(row.StartIp),
                            std::string(row.EndIp), std::string(row.SubnetMask),
                            std::string(row.BroadcastIp)});
    }
    return rows;
}

// Both windows copy through these: what each command gives, or whether it
// is greyed (nothing), for tables whose rows are all, some or none blocks.
TEST(CopyRules, CopyEachRowAndTheWholeTableAsTheyStand) {
    struct Case {
        const char* address;
        std::vector<std::optional<std::string>> rowAsCidr;  // per row
        std::optional<std::string> allAsCidr;
    };
    const std::optional<std::string> none;
    const Case cases[] = {
        {"192.168.1.10",
         {"192.168.1.10/32\n", "192.168.1.10/31\n", "192.168.1.8/30\n", "192.168.1.8/29\n",
          "192.168.1.0/28\n", "192.168.1.0/27\n", "192.168.1.0/26\n", "192.168.1.0/25\n",
          "192.168.1.0/24\n"},
         "192.168.1.10/32\n192.168.1.10/31\n192.168.1.8/30\n192.168.1.8/29\n192.168.1.0/28\n"
         "192.168.1.0/27\n192.168.1.0/26\n192.168.1.0/25\n192.168.1.0/24\n"},
        // Only the larger rows start at a real address: Copy All as CIDR
        // gives those, not nothing.
        {"192.168.1.-5",
         {none, none, none, "192.168.1.0/29\n", "192.168.1.0/28\n", "192.168.1.0/27\n",
          "192.168.1.0/26\n", "192.168.1.0/25\n", "192.168.1.0/24\n"},
         "192.168.1.0/29\n192.168.1.0/28\n192.168.1.0/27\n192.168.1.0/26\n192.168.1.0/25\n"
         "192.168.1.0/24\n"},
        {"192.168.1.300", {none, none, none, none, none, none, none, none, none}, none},
        {"a.b.c.10", {none, none, none, none, none, none, none, none, none}, none},
    };
    const std::vector<std::string> headings = {"IP", "Start IP", "End IP", "Subnet Mask",
                                               "Brocase IP"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::vector<TableRow> rows = RowsFor(c.address);
        ASSERT_EQ(rows.size(), c.rowAsCidr.size());
        std::string all = "IP\tStart IP\tEnd IP\tSubnet Mask\tBrocase IP\n";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(RowAsCidr(rows[i], i), c.rowAsCidr[i]) << "row " << i;
            all += TabSeparated(rows[i]);
        }
        EXPECT_EQ(AllRowsAsCidr(rows), c.allAsCidr);
        EXPECT_EQ(AllRowsTabSeparated(headings, rows), all);
    }
}

// The user may edit a cell: what is copied is what the row says now.
TEST(CopyRules, FollowTheCellsAsEdited) {
    std::vector<TableRow> rows = RowsFor("192.168.1.10");
    rows[0][1] = "10.0.0.1";
    rows[8][1] = "edited";
    EXPECT_EQ(RowAsCidr(rows[0], 0), "10.0.0.1/32\n");
    EXPECT_EQ(RowAsCidr(rows[8], 8), std::nullopt);
    const std::string all = AllRowsAsCidr(rows).value_or("");
    EXPECT_TRUE(all.starts_with("10.0.0.1/32\n192.168.1.10/31\n")) << all;
    EXPECT_EQ(all.find("/24"), std::string::npos) << all;
    EXPECT_EQ(RowAsCidr(TableRow{"1"}, 0), std::nullopt);  // no start cell
}

}  // namespace
}  // namespace ipblocks::frontend
