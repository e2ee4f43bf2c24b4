// SPDX-License-Identifier: MIT
#include "modes/Common.h"

#include <cstring>
#include <utility>

#include "Utf8.h"

namespace ipblocks::cli {

bool Less(const IpAddress& a, const IpAddress& b) {
    if (a.v6 != b.v6) return b.v6;
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

Record ErrorRecord(std::string_view input, std::string message, std::string& held) {
    held = std::move(message);
    Record record;
    record.input = input;
    record.outcome = Record::Outcome::Error;
    record.message = held;
    return record;
}

bool ReadAddress(std::string_view text, IpAddress& address, std::string_view& zone,
                 std::string& message) {
    message.clear();
    auto parsed = ParseZonedAddress(text);
    if (const auto* zoned = std::get_if<ZonedAddress>(&parsed)) {
        address = zoned->address;
        zone = zoned->zone;
        return true;
    }
    const std::size_t percent = text.find('%');
    if (percent != std::string_view::npos && ParseIpAddress(text.substr(0, percent)))
        message = std::move(std::get<CidrError>(parsed).message);
    return false;
}

bool HasAddressBesideADash(std::string_view text) {
    for (std::size_t at = text.find('-'); at != std::string_view::npos;
         at = text.find('-', at + 1)) {
        const std::string_view before = Trimmed(text.substr(0, at));
        const std::string_view after = Trimmed(text.substr(at + 1));
        if (ParseIpAddress(before.substr(0, before.find('%'))) ||
            ParseIpAddress(after.substr(0, after.find('%'))))
            return true;
    }
    return false;
}

std::string QuotedText(std::string_view text) {
    return Join({"'", text.substr(0, 64), text.size() > 64 ? "...'" : "'"});
}

std::string Join(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (std::string_view part : parts) joined += part;
    return joined;
}

std::string MessageOf(const ConversionError& error) {
    const std::string_view field = error.Field;
    if (field.size() <= kLongestShownField) return error.Message();
    ConversionError shown{std::string(field.substr(0, PieceEnd(field, kLongestShownField)))};
    shown.Field += "\u2026";
    std::string message = shown.Message();
    message += "; the field has ";
    message += std::to_string(field.size());
    message += " bytes";
    return message;
}

void AddressText::Set(const IpAddress& address, std::string_view zone) {
    size_ = WriteIpAddress(address, text_.data());
    typed_ = !zone.empty();
    if (typed_) {
        text_[size_++] = '%';
        std::memcpy(text_.data() + size_, zone.data(), zone.size());
        size_ += zone.size();
    }
}

std::size_t WriteCidr(const CidrBlock& block, std::string_view zone, char* text) {
    std::size_t size = WriteCidr(block, text);
    if (zone.empty()) return size;
    char* slash = static_cast<char*>(std::memchr(text, '/', size));
    const std::size_t moved = size + 1 - static_cast<std::size_t>(slash - text);  // the NUL too
    std::memmove(slash + 1 + zone.size(), slash, moved);
    *slash = '%';
    std::memcpy(slash + 1, zone.data(), zone.size());
    return size + 1 + zone.size();
}

bool ReadSpan(std::string_view text, IpAddress& first, IpAddress& last, std::string_view& zone,
              std::string& message) {
    // A dash makes a range, unless it is in a zone id ("fe80::1%br-lan/64"),
    // or no address stands beside it ("not-an-address", named whole below).
    if (text.find('-') != std::string_view::npos) {
        auto parsed = ParseRange(text);
        if (const auto* range = std::get_if<AddressRange>(&parsed)) {
            first = range->first;
            last = range->last;
            zone = range->zone;
            return true;
        }
        if (RangeDash(text) != std::string_view::npos && HasAddressBesideADash(text)) {
            message = std::move(std::get<CidrError>(parsed).message);
            return false;
        }
    }
    if (text.find_first_of("/ \t") != std::string_view::npos) {
        // Straight to the zone-free reading: the bulk of lines in bulk.
        if (const auto plain = ParseCidrBlock(text); std::holds_alternative<CidrBlock>(plain)) {
            first = NetworkAddress(std::get<CidrBlock>(plain));
            last = LastAddress(std::get<CidrBlock>(plain));
            return true;
        }
        auto parsed = ParseZonedBlock(text);
        if (auto* error = std::get_if<CidrError>(&parsed)) {
            // A block's fault is named where an address starts it; any other
            // text is named whole ("/var/log/auth.log").
            const std::string_view head = text.substr(0, text.find_first_of("/ \t"));
            message = ParseIpAddress(head.substr(0, head.find('%')))
                          ? std::move(error->message)
                          : QuotedText(text) + " is not an address, block or range";
            return false;
        }
        first = NetworkAddress(std::get<ZonedBlock>(parsed).block);
        last = LastAddress(std::get<ZonedBlock>(parsed).block);
        zone = std::get<ZonedBlock>(parsed).zone;
        return true;
    }
    if (!ReadAddress(text, first, zone, message)) {
        if (message.empty()) {
            message = QuotedText(text) + " is not an address, block or range";
        }
        return false;
    }
    last = first;
    return true;
}

}  // namespace ipblocks::cli
