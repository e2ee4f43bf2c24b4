// SPDX-License-Identifier: MIT
#include "Output.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <system_error>

namespace ipblocks::cli {

void Output::Append(std::string_view text) {
    if (text.size() < kThreshold) {
        buffer_ += text;
        if (buffer_.size() >= kThreshold) Flush();
        return;
    }
    // A long text goes out as it is, not through a copy.
    Flush();
    Write(text);
}

void Output::AppendDecimal(std::int32_t value) {
    std::array<char, 11> digits{};  // "-2147483648"
    char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    buffer_.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

void Output::Flush() {
    Write(buffer_);
    buffer_.clear();
    if (std::fflush(stream_) != 0) throw std::system_error(errno, std::generic_category(), "write");
}

void Output::Write(std::string_view bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size())
        throw std::system_error(errno, std::generic_category(), "write");
}

}  // namespace ipblocks::cli
