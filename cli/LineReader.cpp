// SPDX-License-Identifier: MIT
#include "LineReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ipblocks::cli {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

LineReader::LineReader(int fd, Output* flushBeforeWait, bool keepCarriageReturn)
    : fd_(fd), flushBeforeWait_(flushBeforeWait), keepCarriageReturn_(keepCarriageReturn) {}

std::string_view LineReader::WithoutCarriageReturn(std::string_view line) const {
    if (!keepCarriageReturn_ && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool LineReader::Fill() {
    if (error_ != 0 || (flushBeforeWait_ != nullptr && !flushBeforeWait_->Flush())) return false;
    if (!block_) block_.reset(new char[kBlockSize]);
    for (;;) {
        // Windows' read() counts in unsigned int; a block is far smaller.
        const auto got = ::read(fd_, block_.get(), static_cast<unsigned int>(kBlockSize));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error_ = errno;
            return false;
        }
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
        eof_ = got == 0;
        return !eof_;
    }
}

bool LineReader::Next(std::string_view& line) {
    if (!NextLine(line)) return false;
    if (!started_) {
        started_ = true;
        // Windows editors start UTF-8 files with one.
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    }
    return true;
}

bool LineReader::NextLine(std::string_view& line) {
    carry_.clear();
    bool carrying = false;
    for (;;) {
        if (begin_ == end_ && (eof_ || !Fill())) {
            // A line cut short by a failure is not a line.
            if (!carrying || !eof_) return false;
            line = WithoutCarriageReturn(carry_);
            return true;
        }
        const char* start = block_.get() + begin_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        if (newline == nullptr) {
            carry_.append(start, end_ - begin_);
            carrying = true;
            begin_ = end_;
            continue;
        }
        const auto length = static_cast<std::size_t>(newline - start);
        begin_ += length + 1;
        if (!carrying) {
            line = WithoutCarriageReturn({start, length});
        } else {
            carry_.append(start, length);
            line = WithoutCarriageReturn(carry_);
        }
        return true;
    }
}

}  // namespace ipblocks::cli
