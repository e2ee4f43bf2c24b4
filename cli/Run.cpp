// SPDX-License-Identifier: MIT
#include "Run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "BlockTable.h"
#include "Formats.h"
#include "LineReader.h"
#include "Options.h"

namespace ipblocks::cli {

namespace {

constexpr std::string_view kProgram = "ipblocks-cli";
constexpr std::size_t kFlushThreshold = 64 * 1024;

constexpr std::string_view kHelp =
    "Usage: ipblocks-cli [OPTIONS] [--] [TEXT ...]\n"
    "Shows the IPv4 address blocks of 1, 2, 4 ... 256 addresses that hold an address.\n"
    "Each TEXT is one address as typed, such as 192.168.1.10; with no TEXT, each\n"
    "line of standard input is one.\n"
    "\n"
    "Options:\n"
    "  --json     one JSON object a text, one line each\n"
    "  --tsv      the five columns tab-separated, one row a line\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when every text was read, 1 when a last field was not a valid\n"
    "integer, 2 for a usage error, 3 when input or output failed.\n";

// Standard output through one large buffer: a million lines must not cost a
// million system calls.
class Output {
public:
    void Flush() {
        if (!buffer_.empty() &&
            std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) {
            throw std::system_error(errno, std::generic_category(), "write");
        }
        buffer_.clear();
        if (std::fflush(stdout) != 0)
            throw std::system_error(errno, std::generic_category(), "write");
    }
    void FlushIfFull() {
        if (buffer_.size() >= kFlushThreshold) Flush();
    }
    std::string& buffer() { return buffer_; }

private:
    std::string buffer_;
};

class Processor {
public:
    Processor(Format format, Output& output) : format_(format), output_(output) {}

    void Process(std::string_view text) {
        const BlockTable table = BuildBlockTable(text);
        std::string& out = output_.buffer();
        if (std::holds_alternative<ConversionError>(table)) sawError_ = true;

        if (format_ == Format::Json) {
            AppendJson(out, text, table);
        } else if (const auto* rows = std::get_if<BlockRows>(&table)) {
            if (format_ == Format::Tsv) {
                AppendTsv(out, text, *rows);
            } else {
                if (tablesWritten_++ > 0) out += '\n';
                AppendTable(out, *rows);
            }
        } else if (const auto* error = std::get_if<ConversionError>(&table)) {
            // Keep the order the reader sees when both streams share a terminal.
            output_.Flush();
            const std::string line = WithFullStop(error->Message()) + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
        output_.FlushIfFull();
    }

    bool sawError() const { return sawError_; }

private:
    Format format_;
    Output& output_;
    bool sawError_ = false;
    std::size_t tablesWritten_ = 0;
};

void Say(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

int Run(int argc, const char* const* argv) {
    const auto parsed = ParseOptions(argc, argv);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        Say(stderr, std::string(kProgram) + ": " + usage->message + "; see '" +
                        std::string(kProgram) + " --help'\n");
        return kUsageError;
    }
    const auto& options = std::get<Options>(parsed);
    if (options.help) {
        Say(stdout, kHelp);
        return kAllRead;
    }
    if (options.version) {
        Say(stdout, std::string(kProgram) + " " IPBLOCKS_VERSION "\n");
        return kAllRead;
    }

    Output output;
    Processor processor(options.format, output);
    try {
        if (!options.texts.empty()) {
            for (std::string_view text : options.texts) processor.Process(text);
        } else {
            LineReader reader(STDIN_FILENO, [&output] { output.Flush(); });
            std::string_view line;
            while (reader.Next(line)) processor.Process(line);
        }
        output.Flush();
    } catch (const std::system_error& e) {
        Say(stderr, std::string(kProgram) + ": " + e.what() + "\n");
        return kIoError;
    }
    return processor.sawError() ? kConversionError : kAllRead;
}

}  // namespace ipblocks::cli
