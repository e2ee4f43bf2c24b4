// SPDX-License-Identifier: MIT
#include "BlockTable.h"

#include <charconv>
#include <cstring>
#include <optional>

#include "MessageText.h"
#include "SmallDecimal.h"
#include "StrToInt.h"

namespace ipblocks {

namespace {

constexpr std::size_t kMaxDecimalLength = 11;  // "-2147483648"

constexpr std::array<std::string_view, BlockRows::kCount> kBlockSizes = {
    "1", "2", "4", "8", "16", "32", "64", "128", "256"};

constexpr std::array<std::string_view, BlockRows::kCount> kSubnetMasks = {
    "255.255.255.255", "255.255.255.254", "255.255.255.252", "255.255.255.248", "255.255.255.240",
    "255.255.255.224", "255.255.255.192", "255.255.255.128", "255.255.255.0"};

// Addresses are written with fixed-size copies where the usual sizes allow it:
// eighteen small memcpy and to_chars calls would cost more than the rest of
// the table. The buffer keeps this much slack past the last address for them.
constexpr std::size_t kShortPrefix = 16;
constexpr std::size_t kSlack = kShortPrefix;

class AddressWriter {
public:
    explicit AddressWriter(std::string_view prefix) : prefix_(prefix) {
        if (prefix.size() <= kShortPrefix)
            std::memcpy(shortPrefix_.data(), prefix.data(), prefix.size());
    }

    // Writes the prefix and the value at `out`; returns the end of the text.
    char* Write(char* out, std::int32_t value) const {
        if (prefix_.size() <= kShortPrefix) {
            std::memcpy(out, shortPrefix_.data(), kShortPrefix);
        } else {
            std::memcpy(out, prefix_.data(), prefix_.size());
        }
        out += prefix_.size();
        if (value >= 0 && value < 1000) return PutSmallDecimal(out, static_cast<unsigned>(value));
        return std::to_chars(out, out + kMaxDecimalLength, value).ptr;
    }

private:
    std::string_view prefix_;
    std::array<char, kShortPrefix> shortPrefix_{};
};

}  // namespace

BlockRow BlockRows::operator[](std::size_t i) const& {
    const std::string_view text = text_;
    const std::string_view end =
        text.substr(bounds_[2 * i + 1], bounds_[2 * i + 2] - bounds_[2 * i + 1]);
    return {kBlockSizes[i], text.substr(bounds_[2 * i], bounds_[2 * i + 1] - bounds_[2 * i]), end,
            kSubnetMasks[i], end};
}

bool operator==(const BlockRows& a, const BlockRows& b) {
    for (std::size_t i = 0; i < BlockRows::kCount; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

BlockRows::BlockRows(const Blocks& blocks) {
    const std::string_view prefix = blocks.Prefix;
    text_.resize(2 * kCount * (prefix.size() + kMaxDecimalLength) + kSlack);
    const AddressWriter writer(prefix);
    char* const base = text_.data();
    char* out = base;
    for (std::size_t i = 0; i < kCount; ++i) {
        bounds_[2 * i] = static_cast<std::size_t>(out - base);
        out = writer.Write(out, blocks.Of[i].Start);
        bounds_[2 * i + 1] = static_cast<std::size_t>(out - base);
        out = writer.Write(out, blocks.Of[i].End);
    }
    bounds_[2 * kCount] = static_cast<std::size_t>(out - base);
    text_.resize(static_cast<std::size_t>(out - base));
}

std::string ConversionError::Message() const {
    return Quoted(Field, kShownWhole) + " is not a valid integer value";
}

std::variant<Nothing, ConversionError, Blocks> ComputeBlocks(std::string_view Text) {
    // ExtractField's fields 0, 1 and 2, each followed by its ".", are the text
    // up to its third dot, and field 3 is the rest: found in one pass, since
    // the command-line tool reads a million lines a second through here.
    std::size_t third = 0;
    for (int dots = 0; third < Text.size(); ++third) {
        if (Text[third] == '.' && ++dots == 3) break;
    }
    if (third + 1 >= Text.size()) return Nothing{};  // no third dot, or nothing after it
    const std::string_view field3 = Text.substr(third + 1);

    const std::optional<std::int32_t> lastOctet = StrictStrToInt(field3);
    if (!lastOctet) return ConversionError{std::string(field3)};

    std::variant<Nothing, ConversionError, Blocks> outcome(std::in_place_type<Blocks>);
    Blocks& blocks = std::get<Blocks>(outcome);
    blocks.Prefix.assign(Text.substr(0, third + 1));
    const std::int32_t value = *lastOctet;
    std::int32_t n = 1;
    for (Block& block : blocks.Of) {
        // Every n divides 2^31, so neither start nor end can leave 32 bits.
        block.Start = value - value % n;
        block.End = block.Start + (n - 1);
        n *= 2;
    }
    return outcome;
}

BlockTable BuildBlockTable(std::string_view Text) {
    auto outcome = ComputeBlocks(Text);
    if (const auto* blocks = std::get_if<Blocks>(&outcome)) {
        return BlockTable(std::in_place_type<BlockRows>, *blocks);
    }
    if (auto* error = std::get_if<ConversionError>(&outcome)) return std::move(*error);
    return Nothing{};
}

std::string_view BlockSizeText(std::size_t i) {
    return kBlockSizes.at(i);
}

std::string_view SubnetMaskText(std::size_t i) {
    return kSubnetMasks.at(i);
}

}  // namespace ipblocks
