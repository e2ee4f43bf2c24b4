// SPDX-License-Identifier: MIT
#include "Formats.h"

#include <algorithm>
#include <array>
#include <string>

#include "Cidr.h"
#include "Utf8.h"

namespace ipblocks::cli {

namespace {

// Writes one conversion outcome as a JSON line, as TSV lines or as an aligned table, straight into
// Output. Each writer decides once per text whether escaping is needed and hands that choice to
// WriteAddress, which puts out the shared prefix and then the row's number, so no address cell is
// built as a string. CidrOfRow supplies the CIDR text where a row's start makes a real address.
// WriteTable goes over the rows for the column widths before it writes them.
constexpr std::size_t kColumns = kColumnHeadings.size();

// None is the short way: WriteEscaped then appends the bytes without a buffer.
enum class Escape { None, Json, Tsv, Visible };

bool HasTsvSpecial(std::string_view text) {
    // These are the characters AppendBackslashEscape is relied on to escape; the two sets must
    // stay equal, or a text called plain would skip an escape it needs.
    return text.find_first_of("\t\n\r\\") != std::string_view::npos;
}

void AppendTsvEscaped(std::string& out, std::string_view cell) {
    for (char c : cell) {
        if (!AppendBackslashEscape(out, c)) out += c;
    }
}

// `bytes` escaped as `escape` asks, a piece at a time, so that a long text
// is never held escaped as a whole.
void WriteEscaped(Output& out, std::string_view bytes, Escape escape) {
    if (escape == Escape::None) {
        out.Append(bytes);
        return;
    }
    std::string piece;
    while (!bytes.empty()) {
        // Whole characters go into each piece, so that escaping piece by piece gives the same
        // bytes as escaping the text at once.
        const std::size_t end = PieceEnd(bytes, Output::kThreshold);
        piece.clear();
        switch (escape) {
            case Escape::Json:
                AppendJsonEscaped(piece, bytes.substr(0, end));
                break;
            case Escape::Tsv:
                AppendTsvEscaped(piece, bytes.substr(0, end));
                break;
            default:
                AppendVisible(piece, bytes.substr(0, end));
        }
        out.Append(piece);
        bytes.remove_prefix(end);
    }
}

// Columns `bytes` take once escaped for a terminal, measured a piece at a time.
std::size_t VisibleWidth(std::string_view bytes) {
    if (IsPlainVisible(bytes)) return DisplayWidth(bytes);
    std::size_t width = 0;
    std::string piece;
    while (!bytes.empty()) {
        const std::size_t end = PieceEnd(bytes, Output::kThreshold);
        piece.clear();
        AppendVisible(piece, bytes.substr(0, end));
        // Measured on the escaped text, since a control byte such as 0x1b takes four columns once
        // written \x1b.
        width += DisplayWidth(piece);
        bytes.remove_prefix(end);
    }
    return width;
}

std::size_t DecimalWidth(std::int32_t value) {
    // Starts with one digit, plus the sign for a negative value, and adds one for each further
    // digit: -128 starts at 2, goes to 3 at 128 and to 4 at 12. The 64-bit copy lets the lowest
    // 32-bit value be negated without overflow.
    std::size_t width = value < 0 ? 2 : 1;
    for (std::int64_t rest = value < 0 ? -std::int64_t{value} : value; rest >= 10; rest /= 10)
        ++width;
    return width;
}

void WriteAddress(Output& out, std::string_view prefix, Escape escape, std::int32_t value) {
    // Only the prefix can hold bytes that need escaping; the number is digits and perhaps a minus
    // sign.
    WriteEscaped(out, prefix, escape);
    out.AppendDecimal(value);
}

}  // namespace

std::string MessageOf(const ConversionError& error) {
    const std::string_view field = error.Field;
    if (field.size() <= kLongestShownField) return error.Message();
    // The message is built from a shortened copy of the error, so that a huge field is not copied
    // into it whole; the size added below is that of the full field.
    ConversionError shown{std::string(field.substr(0, PieceEnd(field, kLongestShownField)))};
    shown.Field += "\u2026";
    std::string message = shown.Message();
    message += "; the field has ";
    message += std::to_string(field.size());
    message += " bytes";
    return message;
}

void WriteVisible(Output& out, std::string_view text) {
    WriteEscaped(out, text, IsPlainVisible(text) ? Escape::None : Escape::Visible);
}

void WriteJsonString(Output& out, std::string_view text) {
    out.Append('"');
    WriteEscaped(out, text, IsPlainJson(text) ? Escape::None : Escape::Json);
    out.Append('"');
}

std::optional<std::string> CidrOfRow(const Blocks& blocks, std::size_t i) {
    // "255.255.255." at most: a longer prefix holds no address.
    if (blocks.Prefix.size() > 12) return std::nullopt;
    // RowCidr decides whether prefix and start together make an address; an empty result leaves
    // the row without CIDR text in all three formats.
    return RowCidr(blocks.Prefix + std::to_string(blocks.Of[i].Start), i);
}

void WriteJson(Output& out, std::string_view input, const Outcome& outcome) {
    // Cells are made of the input's bytes, digits, "-" and ".": when the
    // input needs no escaping, no cell does.
    const Escape escape = IsPlainJson(input) ? Escape::None : Escape::Json;
    out.Append("{\"input\":\"");
    WriteEscaped(out, input, escape);
    out.Append('"');
    if (std::holds_alternative<Nothing>(outcome)) {
        out.Append(",\"outcome\":\"nothing\"}\n");
    } else if (const auto* error = std::get_if<ConversionError>(&outcome)) {
        out.Append(",\"outcome\":\"error\",\"message\":\"");
        // A shortened message holds an ellipsis, which is not ASCII, so the message needs its own
        // check even when the input is plain.
        const std::string message = MessageOf(*error);
        WriteEscaped(out, message, IsPlainJson(message) ? Escape::None : Escape::Json);
        out.Append("\"}\n");
    } else {
        const Blocks& blocks = std::get<Blocks>(outcome);
        out.Append(",\"outcome\":\"rows\",\"rows\":[");
        for (std::size_t i = 0; i < kBlockCount; ++i) {
            out.Append(i == 0 ? "{\"blockSize\":\"" : ",{\"blockSize\":\"");
            out.Append(BlockSizeText(i));
            out.Append("\",\"startIp\":\"");
            WriteAddress(out, blocks.Prefix, escape, blocks.Of[i].Start);
            out.Append("\",\"endIp\":\"");
            WriteAddress(out, blocks.Prefix, escape, blocks.Of[i].End);
            out.Append("\",\"subnetMask\":\"");
            out.Append(SubnetMaskText(i));
            out.Append("\",\"broadcastIp\":\"");
            // The broadcast address is the row's End, written a second time; WriteTsv and
            // WriteTable do the same.
            WriteAddress(out, blocks.Prefix, escape, blocks.Of[i].End);
            out.Append('"');
            if (const auto cidr = CidrOfRow(blocks, i)) {
                out.Append(",\"prefixLength\":");
                // A block of prefix length 32 - i spans 2^i addresses: row 0 is a /32, row 8 a
                // /24.
                out.AppendDecimal(static_cast<std::uint64_t>(32 - i));
                out.Append(",\"cidr\":\"");
                out.Append(*cidr);
                out.Append('"');
            }
            out.Append('}');
        }
        out.Append("]}\n");
    }
}

void WriteTsv(Output& out, std::string_view input, const Blocks& blocks, CidrColumns cidr) {
    // As with JSON, only the input's own bytes can need escaping.
    const Escape escape = HasTsvSpecial(input) ? Escape::Tsv : Escape::None;
    for (std::size_t i = 0; i < kBlockCount; ++i) {
        out.Append(BlockSizeText(i));
        out.Append('\t');
        WriteAddress(out, blocks.Prefix, escape, blocks.Of[i].Start);
        out.Append('\t');
        WriteAddress(out, blocks.Prefix, escape, blocks.Of[i].End);
        out.Append('\t');
        out.Append(SubnetMaskText(i));
        out.Append('\t');
        WriteAddress(out, blocks.Prefix, escape, blocks.Of[i].End);
        if (cidr == CidrColumns::Yes) {
            // Empty cells where the row's start is no real address.
            out.Append('\t');
            if (const auto text = CidrOfRow(blocks, i)) {
                out.AppendDecimal(static_cast<std::uint64_t>(32 - i));
                out.Append('\t');
                out.Append(*text);
            } else {
                // This tab and the one before the test make two empty cells, so every line has
                // seven columns when the CIDR columns are asked for.
                out.Append('\t');
            }
        }
        out.Append('\n');
    }
}

void WriteTable(Output& out, const Blocks& blocks, CidrColumns cidr) {
    // The table does not show the input itself, so only the prefix is tested.
    const Escape escape = IsPlainVisible(blocks.Prefix) ? Escape::None : Escape::Visible;
    const std::size_t prefixWidth = VisibleWidth(blocks.Prefix);
    const auto addressWidth = [&](std::int32_t value) { return prefixWidth + DecimalWidth(value); };

    std::array<std::size_t, kColumns> widths{};
    // Starting from the headings' own sizes means no width is smaller than its heading, so the
    // unsigned subtractions below cannot wrap.
    for (std::size_t column = 0; column < kColumns; ++column)
        widths[column] = kColumnHeadings[column].size();
    for (std::size_t i = 0; i < kBlockCount; ++i) {
        widths[0] = std::max(widths[0], BlockSizeText(i).size());
        widths[1] = std::max(widths[1], addressWidth(blocks.Of[i].Start));
        widths[2] = std::max(widths[2], addressWidth(blocks.Of[i].End));
        widths[3] = std::max(widths[3], SubnetMaskText(i).size());
        widths[4] = std::max(widths[4], addressWidth(blocks.Of[i].End));
    }
    // Left empty when the columns are not asked for, so the row loop has to test only cidrs[i].
    std::array<std::optional<std::string>, kBlockCount> cidrs;
    if (cidr == CidrColumns::Yes) {
        for (std::size_t i = 0; i < kBlockCount; ++i) cidrs[i] = CidrOfRow(blocks, i);
    }
    constexpr std::string_view kPrefixHeading = "Prefix", kCidrHeading = "CIDR";

    // The block size is a number and reads best right-aligned; the last
    // column gets no trailing padding.
    out.AppendSpaces(widths[0] - kColumnHeadings[0].size());
    out.Append(kColumnHeadings[0]);
    for (std::size_t column = 1; column < kColumns; ++column) {
        out.Append("  ");
        out.Append(kColumnHeadings[column]);
        if (column + 1 < kColumns || cidr == CidrColumns::Yes)
            out.AppendSpaces(widths[column] - kColumnHeadings[column].size());
    }
    if (cidr == CidrColumns::Yes) {
        out.Append("  ");
        out.Append(kPrefixHeading);
        out.Append("  ");
        out.Append(kCidrHeading);
    }
    out.Append('\n');
    for (std::size_t i = 0; i < kBlockCount; ++i) {
        const Block& block = blocks.Of[i];
        out.AppendSpaces(widths[0] - BlockSizeText(i).size());
        out.Append(BlockSizeText(i));
        out.Append("  ");
        WriteAddress(out, blocks.Prefix, escape, block.Start);
        out.AppendSpaces(widths[1] - addressWidth(block.Start));
        out.Append("  ");
        WriteAddress(out, blocks.Prefix, escape, block.End);
        out.AppendSpaces(widths[2] - addressWidth(block.End));
        out.Append("  ");
        out.Append(SubnetMaskText(i));
        out.AppendSpaces(widths[3] - SubnetMaskText(i).size());
        out.Append("  ");
        WriteAddress(out, blocks.Prefix, escape, block.End);
        // A row without CIDR text ends right after its broadcast address, with no padding, even
        // when the headings show the two columns.
        if (cidrs[i]) {
            out.AppendSpaces(widths[4] - addressWidth(block.End));
            out.Append("  ");
            const std::size_t length = 32 - i;
            // Right-aligns the length under its heading: six columns less two digits leaves four
            // spaces before 24.
            out.AppendSpaces(kPrefixHeading.size() - (length >= 10 ? 2 : 1));
            out.AppendDecimal(static_cast<std::uint64_t>(length));
            out.Append("  ");
            out.Append(*cidrs[i]);
        }
        out.Append('\n');
    }
}

}  // namespace ipblocks::cli
