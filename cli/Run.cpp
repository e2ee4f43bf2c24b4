// SPDX-License-Identifier: MIT
#include "Run.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "BlockTable.h"
#include "Escape.h"
#include "InputFile.h"
#include "LineReader.h"
#include "Modes.h"
#include "Options.h"
#include "Output.h"
#include "RecordWriter.h"

namespace ipblocks::cli {

namespace {

constexpr std::string_view kProgram = "ipblocks-cli";  // NUL-terminated, for printf

constexpr std::string_view kHelpAbove =
    "Usage: ipblocks-cli [OPTIONS] [--] [TEXT ...]\n"
    "       ipblocks-cli --in LIST [-v] [-c] [--first] [--json|--tsv] [--] [FILE ...]\n"
    "Shows the IPv4 address blocks of 1, 2, 4 ... 256 addresses that hold an address.\n"
    "Each TEXT is one address as typed, such as 192.168.1.10; a TEXT of - stands for\n"
    "standard input, each line of it one address, and with no TEXT at all standard\n"
    "input is read. A text with fewer than three dots, or nothing after the third,\n"
    "prints nothing.\n"
    "\n"
    "Options:\n";

constexpr std::string_view kHelpBelow =
    "\n"
    "Exit status: 0 when every text was read, 1 when a last field was not a valid\n"
    "integer (or a text was no block or range), 2 for a usage error, 3 when input\n"
    "or output failed. With --in: 0 when a line was printed (or counted), 1 when\n"
    "none was, 2 when a FILE could not be read or for a usage error.\n";

// Where a text came from, for the message about it.
struct Origin {
    std::string_view kind;  // "argument" or "line"
    std::size_t number;     // from 1
};

// A message of the block modes ends as every message of the tool does.
std::string Sentence(std::string_view message) {
    std::string sentence(message);
    if (sentence.empty() || sentence.back() != '.') sentence += '.';
    return sentence;
}

class Processor {
public:
    Processor(const Options& options, Output& out, Output& err)
        : options_(options),
          out_(out),
          err_(err),
          writer_(out, options.format),
          rows_(options.cidr),
          split_(options.splitLength) {}

    // False, with the reason, when the mode cannot start (--in's LIST).
    bool Prepare(std::string& message) {
        membership_.SetFirstOnly(options_.firstOnly);
        return options_.mode != Mode::In || membership_.Load(options_.inList, message);
    }

    void Process(std::string_view text, Origin origin) {
        switch (options_.mode) {
            case Mode::Rows:
                ProcessRows(text, origin);
                return;
            case Mode::Block:
                Write(BlockProducer::layout(), block_.Make(text), origin);
                return;
            case Mode::Range:
                Write(RangeProducer::layout(), range_.Make(text), origin);
                return;
            case Mode::Split:
                Write(SplitProducer::layout(), split_.Make(text), origin);
                return;
            case Mode::Aggregate:
                if (std::string message; !aggregator_.Add(text, message)) {
                    sawError_ = true;
                    SayError(origin, Sentence(message));
                }
                return;
            case Mode::In:
                ProcessIn(text);
                return;
        }
    }

    // What comes once the input has ended: the union --aggregate has built,
    // or the count of --in -c.
    void Finish() {
        if (options_.mode == Mode::In && options_.count) {
            if (options_.format == Format::Json) out_.Append("{\"count\":");
            out_.AppendDecimal(selected_);
            out_.Append(options_.format == Format::Json ? "}\n" : "\n");
        }
        if (options_.mode != Mode::Aggregate) return;
        aggregator_.Finish([this](const Record& record) {
            if (!out_.failed()) writer_.Write(Aggregator::layout(), record);
        });
    }

    int status() const {
        if (options_.mode == Mode::In) return selected_ > 0 ? kAllRead : kConversionError;
        return sawError_ ? kConversionError : kAllRead;
    }

    // "ipblocks-cli: MESSAGE." on standard error.
    void Say(std::string_view message) {
        // What went to standard output comes first where both streams
        // share a terminal or a file.
        out_.Flush();
        err_.Append(kProgram);
        err_.Append(": ");
        WriteVisible(err_, Sentence(message));
        err_.Append('\n');
        err_.Flush();
    }

    // Names an input that could not be read, as grep does: "NAME: reason.".
    void SayUnreadable(std::string_view name, int error, std::string_view hint = {}) {
        Say(Join({name, ": ", std::strerror(error), hint}));
    }

private:
    void Write(const Layout& layout, const Record& record, Origin origin) {
        writer_.Write(layout, record);
        if (record.outcome != Record::Outcome::Error) return;
        sawError_ = true;
        if (options_.format != Format::Json) SayError(origin, Sentence(record.message));
    }

    void ProcessRows(std::string_view text, Origin origin) {
        const auto outcome = ComputeBlocks(text);
        const Record record = rows_.Make(text, outcome);
        writer_.Write(rows_.layout(), record);
        if (record.outcome == Record::Outcome::Error) {
            sawError_ = true;
            if (options_.format != Format::Json) SayError(origin, WithFullStop(record.message));
        }
        // The rows are IPv4's alone: name the mode that answers what they cannot.
        // (A loop: find_first_of calls memchr on the set for every byte.)
        const auto marks = [](char c) {
            return c == '/' || c == '-' || c == ':' || c == ' ' || c == '\t';
        };
        if (std::any_of(text.begin(), text.end(), marks)) {
            if (std::holds_alternative<CidrBlock>(ParseCidrBlock(text))) {
                SayError(origin, Quote(text) + " is a block: --block answers it.");
            } else if (std::holds_alternative<AddressRange>(ParseRange(text))) {
                SayError(origin, Quote(text) + " is a range: --range answers it.");
            } else if (const auto address = ParseIpAddress(text); address && address->v6) {
                SayError(origin, Join({Quote(text), " is an IPv6 address: --block answers it as '",
                                       text, "/128'."}));
            }
        }
    }

    // The lines -v selects or not, as grep picks them; JSON without -v gives
    // every line its outcome.
    void ProcessIn(std::string_view text) {
        // A record names the longest block that holds the line's address:
        // it is made only where it is written. A filter or a count needs to
        // know only whether the line is inside.
        const bool written =
            !options_.count && (options_.format == Format::Json ||
                                (options_.format == Format::Tsv && !options_.invert));
        Record record;
        const bool matched =
            written ? (record = membership_.Make(text)).outcome == Record::Outcome::Answer
                    : membership_.Holds(text);
        const bool selected = matched != options_.invert;
        selected_ += selected ? 1 : 0;
        if (options_.count || (!selected && (options_.invert || options_.format != Format::Json)))
            return;
        if (!written) {
            // A filter: the line as it came, as grep prints it; in TSV one
            // cell, escaped as every TSV cell is.
            if (options_.format == Format::Tsv) {
                WriteEscaped(out_, text, EscapeFor(Escape::Tsv, text));
            } else {
                out_.Append(text);
            }
            out_.Append('\n');
        } else {
            writer_.Write(Membership::layout(), record);
        }
    }

    static std::string Quote(std::string_view text) { return Join({"'", text, "'"}); }

    void SayError(Origin origin, const std::string& message) {
        Say(Join({origin.kind, " ", std::to_string(origin.number), ": ", message}));
    }

    void WriteVisible(Output& out, std::string_view text) {
        WriteEscaped(out, text, EscapeFor(Escape::Visible, text));
    }

    const Options& options_;
    Output& out_;
    Output& err_;
    RecordWriter writer_;
    RowsProducer rows_;
    BlockProducer block_;
    RangeProducer range_;
    SplitProducer split_;
    Aggregator aggregator_;
    Membership membership_;
    bool sawError_ = false;
    std::uint64_t selected_ = 0;  // --in's lines that are printed or counted
};

// Typed unquoted, "10.0.0.1 255.255.255.0" and "10.0.0.0 - 10.0.0.255" come
// as two and three arguments: each is read as the one text it was meant as.
// The number of each text is that of its first argument.
std::vector<std::pair<std::string, std::size_t>> JoinedTexts(const Options& options) {
    std::vector<std::pair<std::string, std::size_t>> texts;
    const auto& args = options.texts;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string text(args[i]);
        const std::size_t number = i + 1;
        if (options.mode == Mode::Block && text != "-" && i + 1 < args.size() &&
            text.find('/') == std::string::npos && ParseIpAddress(text)) {
            const auto mask = ParseIpAddress(args[i + 1]);
            if (mask && !mask->v6) text = Join({text, " ", args[++i]});
        } else if (options.mode == Mode::Range && text != "-" && i + 2 < args.size() &&
                   args[i + 1] == "-") {
            text = Join({text, " - ", args[i + 2]});
            i += 2;
        }
        texts.emplace_back(std::move(text), number);
    }
    return texts;
}

// Says `text` on `stream`; false when it could not be written.
bool Say(std::FILE* stream, std::string_view text) {
    Output out(stream);
    out.Append(text);
    return out.Flush();
}

int IoFailure(const char* what, int error) {
    std::fprintf(stderr, "%s: %s: %s.\n", kProgram.data(), what, std::strerror(error));
    return kIoError;
}

// The hint for a FILE of --in that cannot be read but reads as a block:
// typed after LIST without the comma that would have joined it.
std::string HintForFile(std::string_view name) {
    IpAddress first, last;
    std::string_view zone;
    std::string message;
    if (!ReadSpan(name, first, last, zone, message)) return {};
    return Join({"; a block to look for belongs in LIST, after a comma: --in LIST,", name});
}

}  // namespace

int Run(int argc, const char* const* argv) {
    // Output buffers standard output itself: through stdio's buffer too, each
    // of its writes would be split into three system calls and a copy.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const auto parsed = ParseOptions(argc, argv);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "%s: %s; see '%s --help'.\n", kProgram.data(), usage->message.c_str(),
                     kProgram.data());
        return kUsageError;
    }
    const auto& options = std::get<Options>(parsed);
    if (options.help || options.version) {
        const std::string text = options.help ? Join({kHelpAbove, OptionsHelp(), kHelpBelow})
                                              : std::string(kProgram) + " " IPBLOCKS_VERSION "\n";
        return Say(stdout, text) ? kAllRead : kIoError;
    }

    Output out(stdout);
    Output err(stderr);
    Processor processor(options, out, err);
    if (std::string message; !processor.Prepare(message)) {
        processor.Say(message);
        return kUsageError;
    }
    const auto texts = JoinedTexts(options);
    std::size_t lineNumber = 0;
    // --in prints a line byte for byte, the CR of a CRLF line too.
    LineReader reader(STDIN_FILENO, &out, options.mode == Mode::In);
    const auto failed = [&] { return out.failed() || err.failed() || reader.error() != 0; };
    const auto readStandardInput = [&] {
        std::string_view line;
        while (!failed() && reader.Next(line)) processor.Process(line, {"line", ++lineNumber});
    };
    // --in reads files, grep's way: one that cannot be read is named, the
    // others are read, and the status says so at the end.
    bool unreadable = false;
    if (options.mode == Mode::In) {
        const auto readFrom = [&](LineReader& from) {
            std::string_view line;
            while (!out.failed() && !err.failed() && from.Next(line))
                processor.Process(line, {"line", 0});
        };
        const std::vector<std::string_view> files =
            options.texts.empty() ? std::vector<std::string_view>{"-"} : options.texts;
        for (std::size_t i = 0; i < files.size() && !out.failed() && !err.failed(); ++i) {
            if (files[i] == "-") {
                const bool failedBefore = reader.error() != 0;
                readFrom(reader);
                if (reader.error() != 0 && !failedBefore) {
                    processor.SayUnreadable("standard input", reader.error());
                    unreadable = true;
                }
                continue;
            }
            const std::string name(files[i]);
            const int fd = OpenInputFile(name);
            if (fd < 0) {
                const int error = errno;
                processor.SayUnreadable(name, error, error == ENOENT ? HintForFile(name) : "");
                unreadable = true;
                continue;
            }
            LineReader file(fd, &out, true);
            readFrom(file);
            if (file.error() != 0) {
                processor.SayUnreadable(name, file.error());
                unreadable = true;
            }
            CloseInputFile(fd);
        }
    } else {
        if (texts.empty()) readStandardInput();
        for (std::size_t i = 0; i < texts.size() && !failed(); ++i) {
            if (texts[i].first == "-") {
                readStandardInput();
            } else {
                processor.Process(texts[i].first, {"argument", texts[i].second});
            }
        }
    }
    if (!out.failed() && !err.failed() && (options.mode == Mode::In || reader.error() == 0))
        processor.Finish();
    out.Flush();
    if (reader.error() != 0 && options.mode != Mode::In) return IoFailure("read", reader.error());
    if (out.failed()) return IoFailure("write", out.error());
    if (err.failed()) return kIoError;  // nowhere left to say so
    return unreadable ? kUnreadableFile : processor.status();
}

}  // namespace ipblocks::cli
