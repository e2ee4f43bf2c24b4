// SPDX-License-Identifier: MIT
#include "Run.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "BlockTable.h"
#include "CidrFormats.h"
#include "Formats.h"
#include "LineReader.h"
#include "Options.h"
#include "Output.h"

namespace ipblocks::cli {

namespace {

constexpr std::string_view kProgram = "ipblocks-cli";  // NUL-terminated, for printf

constexpr std::string_view kHelp =
    "Usage: ipblocks-cli [OPTIONS] [--] [TEXT ...]\n"
    "Shows the IPv4 address blocks of 1, 2, 4 ... 256 addresses that hold an address.\n"
    "Each TEXT is one address as typed, such as 192.168.1.10; a TEXT of - stands for\n"
    "standard input, each line of it one address, and with no TEXT at all standard\n"
    "input is read. A text with fewer than three dots, or nothing after the third,\n"
    "prints nothing.\n"
    "\n"
    "Options:\n"
    "  --json      one JSON object a text, one line each\n"
    "  --tsv       the columns tab-separated, one row a line\n"
    "  --cidr      two more columns: each row's prefix length and CIDR text\n"
    "  --block     each TEXT is a block, 10.0.0.200/26, 10.0.0.1 255.255.255.192,\n"
    "              10.0.0.1/255.255.255.192 or 2001:db8::1/64: its network, mask,\n"
    "              wildcard, broadcast, address count and usable addresses\n"
    "  --range     each TEXT is a range, 10.0.0.1-10.0.0.20 (IPv4 or IPv6): the\n"
    "              fewest CIDR blocks that cover it, in order\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 when every text was read, 1 when a last field was not a valid\n"
    "integer (or a text was no block or range), 2 for a usage error, 3 when input\n"
    "or output failed.\n";

// Where a text came from, for the message about it.
struct Origin {
    std::string_view kind;  // "argument" or "line"
    std::size_t number;     // from 1
};

class Processor {
public:
    Processor(const Options& options, Output& out, Output& err)
        : format_(options.format),
          mode_(options.mode),
          cidr_(options.cidr ? CidrColumns::Yes : CidrColumns::No),
          out_(out),
          err_(err) {}

    void Process(std::string_view text, Origin origin) {
        switch (mode_) {
            case Mode::Rows:
                ProcessRows(text, origin);
                return;
            case Mode::Block:
                ProcessBlock(text, origin);
                return;
            case Mode::Range:
                ProcessRange(text, origin);
                return;
        }
    }

    bool sawError() const { return sawError_; }

private:
    void ProcessRows(std::string_view text, Origin origin) {
        const Outcome outcome = ComputeBlocks(text);
        if (format_ == Format::Json) {
            WriteJson(out_, text, outcome);
        } else if (const auto* blocks = std::get_if<Blocks>(&outcome)) {
            if (format_ == Format::Tsv) {
                WriteTsv(out_, text, *blocks, cidr_);
            } else {
                StartTable();
                WriteTable(out_, *blocks, cidr_);
            }
        } else if (const auto* error = std::get_if<ConversionError>(&outcome)) {
            SayError(origin, MessageOf(*error));
        }
        if (std::holds_alternative<ConversionError>(outcome)) sawError_ = true;
    }

    void ProcessBlock(std::string_view text, Origin origin) {
        const auto parsed = ParseCidrBlock(text);
        const BlockOutcome outcome = std::holds_alternative<CidrBlock>(parsed)
                                         ? BlockOutcome(DescribeBlock(std::get<CidrBlock>(parsed)))
                                         : BlockOutcome(std::get<CidrError>(parsed));
        const auto* facts = std::get_if<BlockFacts>(&outcome);
        if (format_ == Format::Json) {
            WriteBlockJson(out_, text, outcome);
        } else if (facts && format_ == Format::Tsv) {
            WriteBlockTsv(out_, *facts);
        } else if (facts) {
            StartTable();
            WriteBlockTable(out_, *facts);
        } else {
            SayError(origin, std::get<CidrError>(outcome).message);
        }
        if (!facts) sawError_ = true;
    }

    void ProcessRange(std::string_view text, Origin origin) {
        const RangeOutcome outcome = CoverRange(text);
        const auto* blocks = std::get_if<std::vector<CidrBlock>>(&outcome);
        if (format_ == Format::Json) {
            WriteRangeJson(out_, text, outcome);
        } else if (blocks) {
            if (format_ == Format::Table) StartTable();
            WriteRangeLines(out_, *blocks);
        } else {
            SayError(origin, std::get<CidrError>(outcome).message);
        }
        if (!blocks) sawError_ = true;
    }

    // Tables for people are set apart by a blank line.
    void StartTable() {
        if (tablesWritten_++ > 0) out_.Append('\n');
    }

    void SayError(Origin origin, const std::string& message) {
        // What went to standard output comes first where both streams
        // share a terminal or a file.
        out_.Flush();
        err_.Append(kProgram);
        err_.Append(": ");
        err_.Append(origin.kind);
        err_.Append(' ');
        err_.AppendDecimal(static_cast<std::uint64_t>(origin.number));
        err_.Append(": ");
        WriteVisible(err_, WithFullStop(message));
        err_.Append('\n');
        err_.Flush();
    }

    Format format_;
    Mode mode_;
    CidrColumns cidr_;
    Output& out_;
    Output& err_;
    bool sawError_ = false;
    std::size_t tablesWritten_ = 0;
};

// Says `text` on `stream`; false when it could not be written.
bool Say(std::FILE* stream, std::string_view text) {
    Output out(stream);
    out.Append(text);
    return out.Flush();
}

int IoFailure(const char* what, int error) {
    std::fprintf(stderr, "%s: %s: %s\n", kProgram.data(), what, std::strerror(error));
    return kIoError;
}

}  // namespace

int Run(int argc, const char* const* argv) {
    const auto parsed = ParseOptions(argc, argv);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "%s: %s; see '%s --help'\n", kProgram.data(), usage->message.c_str(),
                     kProgram.data());
        return kUsageError;
    }
    const auto& options = std::get<Options>(parsed);
    if (options.help || options.version) {
        const std::string text =
            options.help ? std::string(kHelp) : std::string(kProgram) + " " IPBLOCKS_VERSION "\n";
        return Say(stdout, text) ? kAllRead : kIoError;
    }

    Output out(stdout);
    Output err(stderr);
    Processor processor(options, out, err);
    std::size_t lineNumber = 0;
    LineReader reader(STDIN_FILENO, &out);
    const auto failed = [&] { return out.failed() || err.failed() || reader.error() != 0; };
    const auto readStandardInput = [&] {
        std::string_view line;
        while (!failed() && reader.Next(line)) processor.Process(line, {"line", ++lineNumber});
    };
    if (options.texts.empty()) readStandardInput();
    for (std::size_t i = 0; i < options.texts.size() && !failed(); ++i) {
        if (options.texts[i] == "-") {
            readStandardInput();
        } else {
            processor.Process(options.texts[i], {"argument", i + 1});
        }
    }
    out.Flush();
    if (reader.error() != 0) return IoFailure("read", reader.error());
    if (out.failed()) return IoFailure("write", out.error());
    if (err.failed()) return kIoError;  // nowhere left to say so
    return processor.sawError() ? kConversionError : kAllRead;
}

}  // namespace ipblocks::cli
