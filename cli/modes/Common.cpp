// SPDX-License-Identifier: MIT
#include "modes/Common.h"

#include <cstring>
#include <utility>

#include "Utf8.h"

namespace ipblocks::cli {

Record ErrorRecord(std::string_view input, std::string message, std::string& held) {
    held = std::move(message);
    Record record;
    record.input = input;
    record.outcome = Record::Outcome::Error;
    record.message = held;
    return record;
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

}  // namespace ipblocks::cli
