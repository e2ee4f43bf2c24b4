// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ipblocks::cli {

// Reads lines from a file descriptor in large blocks. A line is the text before
// "\n", without a "\r" just before it; a last line without "\n" counts too.
// Memory stays at one block plus the longest line, however many lines come.
class LineReader {
public:
    // `beforeWait` runs before each read from the descriptor, so that output
    // meant for an interactive reader is not held back while we wait.
    LineReader(int fd, std::function<void()> beforeWait);

    // The next line, valid until the following call; false at the end of input.
    // Throws std::system_error when reading fails.
    bool Next(std::string_view& line);

private:
    bool Fill();

    int fd_;
    std::function<void()> beforeWait_;
    std::vector<char> block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::string carry_;  // a line that crosses a block boundary
    bool eof_ = false;
};

}  // namespace ipblocks::cli
