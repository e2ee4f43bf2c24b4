// SPDX-License-Identifier: MIT
#include "Output.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace ipblocks::cli {

namespace {

constexpr std::size_t kLongestDecimal = 20;  // "18446744073709551615", "-2147483648"

}  // namespace

// Append comes here when the text does not fit in the free room. One below kThreshold fits once
// the buffer is empty, so the call back into Append ends there.
void Output::AppendLong(std::string_view text) {
    if (text.size() < kThreshold) {
        Flush();
        Append(text);
        return;
    }
    // A long text goes out as it is, not through a copy.
    Flush();
    // The flush above goes first, so earlier output keeps its place before this text.
    Write(text);
}

void Output::AppendSpaces(std::size_t count) {
    while (count > 0) {
        if (size_ == kCapacity) Flush();
        const std::size_t part = std::min(count, kCapacity - size_);
        std::memset(buffer_.get() + size_, ' ', part);
        size_ += part;
        count -= part;
    }
}

// `size` refers to the caller's size_, so the reset done by Flush is seen here and the digits then
// start at the front of the buffer.
template <typename Integer>
void AppendDigits(Output& out, char* buffer, std::size_t& size, std::size_t capacity,
                  Integer value) {
    if (capacity - size < kLongestDecimal) out.Flush();
    size = static_cast<std::size_t>(std::to_chars(buffer + size, buffer + capacity, value).ptr -
                                    buffer);
}

void Output::AppendDecimal(std::uint64_t value) {
    AppendDigits(*this, buffer_.get(), size_, kCapacity, value);
}

void Output::AppendDecimal(std::int32_t value) {
    AppendDigits(*this, buffer_.get(), size_, kCapacity, value);
}

void Output::AppendDecimalSlowly(std::int64_t value) {
    AppendDigits(*this, buffer_.get(), size_, kCapacity, value);
}

// size_ goes back to 0 even after a failed write, so appending can go on with room to spare while
// the bytes are dropped.
bool Output::Flush() {
    Write({buffer_.get(), size_});
    size_ = 0;
    // A failure that leaves errno at 0 is kept as EIO, since failed() takes 0 for success.
    if (!failed() && std::fflush(stream_) != 0) error_ = errno != 0 ? errno : EIO;
    return !failed();
}

void Output::Write(std::string_view bytes) {
    if (failed() || bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size())
        error_ = errno != 0 ? errno : EIO;
}

}  // namespace ipblocks::cli
