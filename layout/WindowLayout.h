// SPDX-License-Identifier: MIT
#pragma once

// What every front end of the window must agree on: texts, sizes, places,
// fonts and the banner's address. Plain C++, so that the Qt window and the
// native Windows window read the same values; this is their one source (the
// Qt form, ui/IpAddress.ui, holds the controls and their names, not their
// places or texts). Sizes are pixels at 96 DPI.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "BlockTable.h"

namespace ipblocks::layout {

struct Rect {
    int left;
    int top;
    int width;
    int height;
};

struct Size {
    int width;
    int height;
};

inline constexpr std::string_view kCaption = "IP 計算";  // UTF-8
inline constexpr Size kClientSize{548, 399};

inline constexpr std::string_view kLabelText = "IP Address:";
inline constexpr std::string_view kOkText = "確定";

// The list's copy commands, in the order of its menu.
inline constexpr std::string_view kCopyText = "Copy";
inline constexpr std::string_view kCopyAllText = "Copy All";
inline constexpr std::string_view kCopyCidrText = "Copy as CIDR";
inline constexpr std::string_view kCopyAllCidrText = "Copy All as CIDR";

inline constexpr Rect kLabel1{8, 20, 77, 13};
inline constexpr Rect kBevel1{0, 0, 548, 45};
inline constexpr Rect kUrlLabel1{440, 28, 105, 13};
inline constexpr Rect kIpaddressEdit{88, 16, 173, 21};
inline constexpr Rect kBitBtn1{268, 12, 75, 25};
inline constexpr Rect kListView{0, 45, 548, 247};
inline constexpr Rect kPanel1{0, 292, 548, 107};
inline constexpr int kPanelBevel = 2;  // raised outer and lowered inner bevel, 1 px each
inline constexpr Rect kWebBrowser{kPanelBevel, kPanelBevel, kPanel1.width - 2 * kPanelBevel,
                                  kPanel1.height - 2 * kPanelBevel};

// The block table's columns: its headings are the calculation's own, as the
// tool prints them ("Brocase IP" is the program's own text).
struct Column {
    std::string_view title;
    int width;
};
inline constexpr std::array<int, kColumnHeadings.size()> kColumnWidths{50, 120, 120, 120, 120};
inline constexpr auto kColumns = [] {
    std::array<Column, kColumnHeadings.size()> columns{};
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i] = {kColumnHeadings[i], kColumnWidths[i]};
    return columns;
}();

// Font families, in the order they are looked for, and sizes in pixels.
inline constexpr std::array<std::string_view, 5> kWindowFonts{
    "細明體", "MingLiU", "AR PL UMing TW", "AR PL UMing HK", "Noto Serif CJK TC"};
inline constexpr int kWindowFontPixels = 13;
inline constexpr std::array<std::string_view, 3> kLinkFonts{"MS Sans Serif", "Microsoft Sans Serif",
                                                            "DejaVu Sans"};
inline constexpr int kLinkFontPixels = 11;

// The OK glyph: a strip of two square images, normal and disabled, whose
// olive background is drawn as transparent.
inline constexpr int kGlyphSize = 18;
struct Rgb {
    int red;
    int green;
    int blue;
};
inline constexpr Rgb kGlyphTransparent{0x80, 0x80, 0x00};

inline constexpr std::string_view kBannerScheme = "http://";
inline constexpr std::string_view kBannerPath = "/portbanner.asp";

// The banner's page on the maker's host (a name or address, optionally with
// ":port").
[[nodiscard]] inline std::string BannerAddress(std::string_view makerHost) {
    std::string address(kBannerScheme);
    address += makerHost;
    address += kBannerPath;
    return address;
}

}  // namespace ipblocks::layout
