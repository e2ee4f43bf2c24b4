// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace ipblocks::cli {

// A stream written through one buffer: a million lines must not cost a
// million system calls, and a line of a hundred megabytes must not sit in
// memory whole. The buffer is written out whenever it passes a threshold.
//
// The first failed write is kept: from then on nothing more is written, and
// failed() says so, with the errno of that write in error().
class Output {
public:
    explicit Output(std::FILE* stream) : stream_(stream) {}

    void Append(std::string_view text);
    void Append(char c) { buffer_ += c; }
    // Plain decimal, with a "-" for negative values.
    void AppendDecimal(std::uint64_t value);
    void AppendDecimal(std::int32_t value);
    void AppendDecimal(std::int64_t value);
    void AppendSpaces(std::size_t count) { buffer_.append(count, ' '); }

    // Writes out what is buffered; false when that, or an earlier write, failed.
    bool Flush();

    [[nodiscard]] bool failed() const { return error_ != 0; }
    [[nodiscard]] int error() const { return error_; }

    static constexpr std::size_t kThreshold = 64 * 1024;

private:
    void Write(std::string_view bytes);

    std::FILE* stream_;
    std::string buffer_;
    int error_ = 0;
};

}  // namespace ipblocks::cli
