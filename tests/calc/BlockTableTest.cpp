// SPDX-License-Identifier: MIT
#include "BlockTable.h"

#include <gtest/gtest.h>

#include <ranges>
#include <string>
#include <type_traits>

namespace ipblocks {
namespace {

// Rows can be read from a table that stays, and only from one: a row taken
// from a temporary table would point into a buffer already freed.
template <class Table>
concept HandsOutRows = requires(Table&& table) {
    std::forward<Table>(table)[0];
    std::forward<Table>(table).begin();
};
static_assert(HandsOutRows<BlockRows&>);
static_assert(HandsOutRows<const BlockRows&>);
static_assert(!HandsOutRows<BlockRows>);
static_assert(!HandsOutRows<decltype(std::get<BlockRows>(BuildBlockTable("1.2.3.4")))>);
static_assert(std::ranges::forward_range<const BlockRows&>);
static_assert(std::ranges::sized_range<const BlockRows&>);

BlockRows RowsOf(std::string_view text) {
    const BlockTable table = BuildBlockTable(text);
    EXPECT_TRUE(std::holds_alternative<BlockRows>(table)) << "text '" << text << "'";
    return std::holds_alternative<BlockRows>(table) ? std::get<BlockRows>(table) : BlockRows{};
}

BlockRow Row(std::string_view size, std::string_view start, std::string_view end,
             std::string_view mask) {
    return {size, start, end, mask, end};
}

TEST(BuildBlockTable, GivesTheNineRowsOfAnAddress) {
    const BlockRow expected[] = {
        Row("1", "192.168.1.10", "192.168.1.10", "255.255.255.255"),
        Row("2", "192.168.1.10", "192.168.1.11", "255.255.255.254"),
        Row("4", "192.168.1.8", "192.168.1.11", "255.255.255.252"),
        Row("8", "192.168.1.8", "192.168.1.15", "255.255.255.248"),
        Row("16", "192.168.1.0", "192.168.1.15", "255.255.255.240"),
        Row("32", "192.168.1.0", "192.168.1.31", "255.255.255.224"),
        Row("64", "192.168.1.0", "192.168.1.63", "255.255.255.192"),
        Row("128", "192.168.1.0", "192.168.1.127", "255.255.255.128"),
        Row("256", "192.168.1.0", "192.168.1.255", "255.255.255.0"),
    };
    const BlockRows rows = RowsOf("192.168.1.10");
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i;
}

struct RowCase {
    std::string text;
    std::size_t row;  // 0 for block size 1 … 8 for 256
    std::string start;
    std::string end;
};

TEST(BuildBlockTable, PlacesEachBlockAroundTheLastField) {
    const RowCase cases[] = {
        {"10.0.0.200", 6, "10.0.0.192", "10.0.0.255"},
        {"10.0.0.200", 7, "10.0.0.128", "10.0.0.255"},
        // A space after the third dot is skipped by the conversion.
        {"192.168.1. 10", 2, "192.168.1.8", "192.168.1.11"},
        {"192.168.1.$1F", 5, "192.168.1.0", "192.168.1.31"},
        {"192.168.1.0x1F", 0, "192.168.1.31", "192.168.1.31"},
        // No range is enforced.
        {"192.168.1.300", 0, "192.168.1.300", "192.168.1.300"},
        {"192.168.1.300", 8, "192.168.1.256", "192.168.1.511"},
        // Negative values keep the remainder's sign: blocks end at zero from below.
        {"192.168.1.-5", 0, "192.168.1.-5", "192.168.1.-5"},
        {"192.168.1.-5", 1, "192.168.1.-4", "192.168.1.-3"},
        {"192.168.1.-5", 2, "192.168.1.-4", "192.168.1.-1"},
        {"192.168.1.-5", 3, "192.168.1.0", "192.168.1.7"},
        {"192.168.1.-5", 8, "192.168.1.0", "192.168.1.255"},
        {"1.2.3.2147483647", 8, "1.2.3.2147483392", "1.2.3.2147483647"},
        {"1.2.3.-2147483648", 0, "1.2.3.-2147483648", "1.2.3.-2147483648"},
        {"1.2.3.-2147483648", 8, "1.2.3.-2147483648", "1.2.3.-2147483393"},
        {"1.2.3.$FFFFFFFF", 8, "1.2.3.0", "1.2.3.255"},
        // The first three fields are carried over as typed, spaces and all.
        {"abc.x.y.7", 3, "abc.x.y.0", "abc.x.y.7"},
        {" abc.x.y.7", 0, " abc.x.y.7", " abc.x.y.7"},
        {"..1.9", 3, "..1.8", "..1.15"},
        {"\xe7\xb6\xb2.\xe8\xb7\xaf.\xe4\xb8\x80.7", 0, "\xe7\xb6\xb2.\xe8\xb7\xaf.\xe4\xb8\x80.7",
         "\xe7\xb6\xb2.\xe8\xb7\xaf.\xe4\xb8\x80.7"},
    };
    for (const RowCase& c : cases) {
        const BlockRows rows = RowsOf(c.text);
        const BlockRow row = rows[c.row];
        EXPECT_EQ(row.StartIp, c.start) << "text '" << c.text << "' row " << c.row;
        EXPECT_EQ(row.EndIp, c.end) << "text '" << c.text << "' row " << c.row;
        EXPECT_EQ(row.BroadcastIp, c.end) << "text '" << c.text << "' row " << c.row;
    }
}

TEST(BuildBlockTable, AgreesWithMaskArithmeticForEveryOctet) {
    for (int octet = 0; octet <= 255; ++octet) {
        const BlockRows rows = RowsOf("10.20.30." + std::to_string(octet));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int size = 1 << i;
            const int start = octet & ~(size - 1);
            EXPECT_EQ(rows[i].BlockSize, std::to_string(size));
            EXPECT_EQ(rows[i].StartIp, "10.20.30." + std::to_string(start)) << octet << " " << size;
            EXPECT_EQ(rows[i].BroadcastIp, rows[i].EndIp);
            EXPECT_EQ(rows[i].EndIp, "10.20.30." + std::to_string(start + size - 1));
            EXPECT_EQ(rows[i].SubnetMask, "255.255.255." + std::to_string(256 - size));
        }
    }
}

TEST(ComputeBlocks, GivesWhatTheRowsAreWrittenFrom) {
    for (const char* text : {"192.168.1.10", "10.0.0.200", "a b.c.d.-5", "1.2.3.$FFFFFFFF"}) {
        const auto outcome = ComputeBlocks(text);
        const auto* blocks = std::get_if<Blocks>(&outcome);
        ASSERT_NE(blocks, nullptr) << text;
        const BlockRows rows = RowsOf(text);
        for (std::size_t i = 0; i < kBlockCount; ++i) {
            EXPECT_EQ(rows[i].BlockSize, BlockSizeText(i));
            EXPECT_EQ(rows[i].SubnetMask, SubnetMaskText(i));
            EXPECT_EQ(rows[i].StartIp, blocks->Prefix + std::to_string(blocks->Of[i].Start));
            EXPECT_EQ(rows[i].EndIp, blocks->Prefix + std::to_string(blocks->Of[i].End));
        }
    }
    EXPECT_EQ(ComputeBlocks("1.2.3"), (std::variant<Nothing, ConversionError, Blocks>(Nothing{})));
    EXPECT_EQ(ComputeBlocks("1.2.3.x"),
              (std::variant<Nothing, ConversionError, Blocks>(ConversionError{"x"})));
}

TEST(BuildBlockTable, GivesNothingWithoutAFourthField) {
    for (const char* text : {"", "192", "192.168.1", "192.168.1.", "...", "a.b.c."}) {
        EXPECT_EQ(BuildBlockTable(text), BlockTable(Nothing{})) << "text '" << text << "'";
    }
}

TEST(BuildBlockTable, ReportsALastFieldThatIsNotAnInteger) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.2.3.4.5", "4.5"},     {"192.168.1.10 ", "10 "},
        {"192.168.1.abc", "abc"}, {"192.168.1.2147483648", "2147483648"},
        {"192.168.1. ", " "},     {"192.168.1.-$1", "-$1"},
    };
    for (const auto& [text, field] : cases) {
        EXPECT_EQ(BuildBlockTable(text), BlockTable(ConversionError{field}))
            << "text '" << text << "'";
    }
    EXPECT_EQ(ConversionError{"4.5"}.Message(), "'4.5' is not a valid integer value");
}

TEST(BuildBlockTable, CopesWithAMegabyteOfText) {
    std::string text = "1.2.3." + std::string(1 << 20, '0') + "7";
    const BlockRows zeros = RowsOf(text);
    EXPECT_EQ(zeros[0].StartIp, "1.2.3.7");
    std::string longPrefix = std::string(1 << 20, 'a') + ".b.c.9";
    const BlockRows rows = RowsOf(longPrefix);
    EXPECT_EQ(rows[8].EndIp.size(), (1u << 20) + 8);  // "a…a.b.c.255"
    EXPECT_EQ(rows[8].EndIp.substr(rows[8].EndIp.size() - 9), "a.b.c.255");
}

}  // namespace
}  // namespace ipblocks
