// SPDX-License-Identifier: MIT
#include "Output.h"

#include <array>
#include <cerrno>
#include <charconv>

namespace ipblocks::cli {

namespace {

template <typename Integer>
void AppendDigits(std::string& buffer, Integer value) {
    std::array<char, 20> digits{};  // "18446744073709551615", "-2147483648"
    char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    buffer.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

}  // namespace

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

void Output::AppendDecimal(std::uint64_t value) {
    AppendDigits(buffer_, value);
}

void Output::AppendDecimal(std::int32_t value) {
    AppendDigits(buffer_, value);
}

void Output::AppendDecimal(std::int64_t value) {
    AppendDigits(buffer_, value);
}

bool Output::Flush() {
    Write(buffer_);
    buffer_.clear();
    if (!failed() && std::fflush(stream_) != 0) error_ = errno != 0 ? errno : EIO;
    return !failed();
}

void Output::Write(std::string_view bytes) {
    if (failed() || bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size())
        error_ = errno != 0 ? errno : EIO;
}

}  // namespace ipblocks::cli
