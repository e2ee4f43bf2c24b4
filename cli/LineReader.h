// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Output.h"

namespace ipblocks::cli {

// Reads lines from a file descriptor in large blocks. A line is the text before
// "\n", without a "\r" just before it unless the reader keeps it (a filter
// that prints its lines as they came); a last line without "\n" counts too.
// A UTF-8 byte-order mark that starts the input is no part of its first line.
// Memory stays at one block plus the longest line, however many lines come.
class LineReader {
public:
    // `flushBeforeWait`, if any, is flushed before each read from the
    // descriptor, so that what is meant for an interactive reader is not held
    // back while we wait.
    LineReader(int fd, Output* flushBeforeWait, bool keepCarriageReturn = false);

    // The next line, valid until the following call; false at the end of
    // input, when reading fails (see error()) or when flushing has failed.
    bool Next(std::string_view& line);

    // The errno of a failed read, or 0.
    [[nodiscard]] int error() const { return error_; }

private:
    bool Fill();
    bool NextLine(std::string_view& line);
    [[nodiscard]] std::string_view WithoutCarriageReturn(std::string_view line) const;

    int fd_;
    Output* flushBeforeWait_;
    bool keepCarriageReturn_;
    // Made at the first read, and not cleared: a run on arguments alone
    // then never touches its pages.
    std::unique_ptr<char[]> block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::string carry_;  // a line that crosses a block boundary
    bool eof_ = false;
    bool started_ = false;  // a line has been read
    int error_ = 0;
};

}  // namespace ipblocks::cli
