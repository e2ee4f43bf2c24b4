// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "SmallDecimal.h"

namespace ipblocks::cli {

// A stream written through one buffer: a million lines must not cost a
// million system calls, and a line of a hundred megabytes must not sit in
// memory whole. The buffer is written out whenever it passes a threshold.
//
// The first failed write is kept: from then on nothing more is written, and
// failed() says so, with the errno of that write in error().
class Output {
public:
    // The buffer is not cleared: a page of it is touched only when written,
    // and a run on one address writes less than one.
    explicit Output(std::FILE* stream)
        : stream_(stream), buffer_(static_cast<char*>(::operator new(kCapacity))) {}

    // Appending is most of the tool's work in bulk: the common case is a copy
    // into room that is there.
    [[gnu::always_inline]] void Append(std::string_view text) {
        if (text.size() <= kCapacity - size_) {
            Copy(buffer_.get() + size_, text.data(), text.size());
            size_ += text.size();
            if (size_ >= kThreshold) Flush();
            return;
        }
        AppendLong(text);
    }
    void Append(char c) {
        if (size_ == kCapacity) Flush();
        buffer_.get()[size_++] = c;
    }
    // Plain decimal, with a "-" for negative values.
    void AppendDecimal(std::uint64_t value);
    void AppendDecimal(std::int32_t value);
    void AppendDecimal(std::int64_t value) {
        // Octets and prefix lengths, most of what is written, without a call.
        if (value >= 0 && value < 1000 && kCapacity - size_ >= 4) {
            char* out = PutSmallDecimal(buffer_.get() + size_, static_cast<unsigned>(value));
            size_ = static_cast<std::size_t>(out - buffer_.get());
            return;
        }
        AppendDecimalSlowly(value);
    }
    void AppendSpaces(std::size_t count);

    // Writes out what is buffered; false when that, or an earlier write, failed.
    bool Flush();

    // Room for `size` bytes (below kThreshold) at the end of what is
    // buffered, filled by the caller through a pointer of its own and handed
    // back with Commit(end). Stores through a char* may alias any member, so
    // a writer that appends piece by piece reloads them after each piece;
    // one that fills reserved room does not.
    [[nodiscard]] char* Reserve(std::size_t size) {
        if (kCapacity - size_ < size) Flush();
        return buffer_.get() + size_;
    }
    void Commit(const char* end) {
        size_ = static_cast<std::size_t>(end - buffer_.get());
        if (size_ >= kThreshold) Flush();
    }

    // memcpy for the short texts that are most of the output, without a call:
    // two overlapping fixed-size copies, which stay within both ends.
    [[gnu::always_inline]] static void Copy(char* to, const char* from, std::size_t size) {
        if (size >= 8 && size <= 16) {
            std::memcpy(to, from, 8);
            std::memcpy(to + size - 8, from + size - 8, 8);
        } else if (size >= 4 && size < 8) {
            std::memcpy(to, from, 4);
            std::memcpy(to + size - 4, from + size - 4, 4);
        } else if (size > 0 && size < 4) {
            to[0] = from[0];
            to[size / 2] = from[size / 2];
            to[size - 1] = from[size - 1];
        } else if (size > 16 && size <= 32) {
            std::memcpy(to, from, 16);
            std::memcpy(to + size - 16, from + size - 16, 16);
        } else if (size > 32) {
            std::memcpy(to, from, size);
        }
    }

    [[nodiscard]] bool failed() const { return error_ != 0; }
    [[nodiscard]] int error() const { return error_; }

    static constexpr std::size_t kThreshold = 64 * 1024;

private:
    // Room for a threshold's worth and the longest piece appended after it.
    static constexpr std::size_t kCapacity = 2 * kThreshold;

    void AppendLong(std::string_view text);
    void AppendDecimalSlowly(std::int64_t value);
    void Write(std::string_view bytes);

    std::FILE* stream_;
    struct Release {
        void operator()(char* buffer) const { ::operator delete(buffer); }
    };
    std::unique_ptr<char, Release> buffer_;
    std::size_t size_ = 0;
    int error_ = 0;
};

}  // namespace ipblocks::cli
