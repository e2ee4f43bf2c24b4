// SPDX-License-Identifier: MIT
#include "Run.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BlockTable.h"
#include "Escape.h"
#include "InputFile.h"
#include "LineReader.h"
#include "OptionTable.h"
#include "Options.h"
#include "Output.h"
#include "RecordWriter.h"
#include "modes/Common.h"
#include "modes/Mode.h"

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

// A message of the block modes ends as every message of the tool does.
std::string Sentence(std::string_view message) {
    std::string sentence(message);
    if (sentence.empty() || sentence.back() != '.') sentence += '.';
    return sentence;
}

// Where every mode's records go: the writer of the chosen format, and
// standard error.
class Dispatch final : public Sink {
public:
    Dispatch(const Options& options, Output& out, Output& err)
        : options_(options),
          out_(out),
          err_(err),
          writer_(RecordWriter::For(out, options.format)) {}

    void Write(const Layout& layout, const Record& record, Origin origin) override {
        if (out_.failed()) return;  // the run ends: nothing more is written
        writer_->Write(layout, record);
        if (record.outcome != Record::Outcome::Error) return;
        sawError_ = true;
        if (options_.format != Format::Json) Remark(origin, Sentence(record.message));
    }

    void WriteLine(std::string_view line) override { writer_->WriteLine(line); }

    void Remark(Origin origin, std::string_view message) override {
        Say(Join({origin.kind, " ", std::to_string(origin.number), ": ", message}));
    }

    [[nodiscard]] bool sawError() const { return sawError_; }

    // "ipblocks-cli: MESSAGE." on standard error.
    void Say(std::string_view message) {
        // What went to standard output comes first where both streams
        // share a terminal or a file.
        out_.Flush();
        err_.Append(kProgram);
        err_.Append(": ");
        const std::string sentence = Sentence(message);
        WriteEscaped(err_, sentence, EscapeFor(Escape::Visible, sentence));
        err_.Append('\n');
        err_.Flush();
    }

    // Names an input that could not be read, as grep does: "NAME: reason.".
    void SayUnreadable(std::string_view name, int error, std::string_view hint = {}) {
        Say(Join({name, ": ", std::strerror(error), hint}));
    }

private:
    const Options& options_;
    Output& out_;
    Output& err_;
    std::unique_ptr<RecordWriter> writer_;
    bool sawError_ = false;
};

// The texts of the arguments, each with the number of its first argument:
// the mode says how many arguments one text takes.
std::vector<std::pair<std::string, std::size_t>> JoinedTexts(const Mode& mode,
                                                             const Options& options) {
    std::vector<std::pair<std::string, std::size_t>> texts;
    const auto& args = options.texts;
    for (std::size_t i = 0; i < args.size();) {
        std::string text;
        const std::size_t taken = mode.JoinArguments(args.data() + i, args.size() - i, text);
        texts.emplace_back(std::move(text), i + 1);
        i += taken;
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
    Dispatch sink(options, out, err);
    // The mode of the option that picked it, the rows without one.
    const OptionSpec* row = options.mode;
    const std::unique_ptr<Mode> mode = (row ? row->make : MakeRowsMode)(options);
    if (std::string message; !mode->Start(message)) {
        sink.Say(message);
        return kUsageError;
    }
    // A mode whose arguments are files reads them grep's way: one that
    // cannot be read is named, the others are read, and the status says so
    // at the end. It prints a line byte for byte, the CR of a CRLF line too.
    const bool readsFiles = row && row->operandCompletes == Completes::Files;
    std::size_t lineNumber = 0;
    LineReader reader(STDIN_FILENO, &out, readsFiles);
    const auto failed = [&] { return out.failed() || err.failed() || reader.error() != 0; };
    const auto readStandardInput = [&] {
        std::string_view line;
        while (!failed() && reader.Next(line)) mode->Take(line, {"line", ++lineNumber}, sink);
    };
    bool unreadable = false;
    if (readsFiles) {
        const auto readFrom = [&](LineReader& from) {
            std::string_view line;
            while (!out.failed() && !err.failed() && from.Next(line))
                mode->Take(line, {"line", 0}, sink);
        };
        const std::vector<std::string_view> files =
            options.texts.empty() ? std::vector<std::string_view>{"-"} : options.texts;
        for (std::size_t i = 0; i < files.size() && !out.failed() && !err.failed(); ++i) {
            if (files[i] == "-") {
                const bool failedBefore = reader.error() != 0;
                readFrom(reader);
                if (reader.error() != 0 && !failedBefore) {
                    sink.SayUnreadable("standard input", reader.error());
                    unreadable = true;
                }
                continue;
            }
            const std::string name(files[i]);
            const int fd = OpenInputFile(name);
            if (fd < 0) {
                const int error = errno;
                sink.SayUnreadable(name, error, error == ENOENT ? mode->MissingFileHint(name) : "");
                unreadable = true;
                continue;
            }
            LineReader file(fd, &out, true);
            readFrom(file);
            if (file.error() != 0) {
                sink.SayUnreadable(name, file.error());
                unreadable = true;
            }
            CloseInputFile(fd);
        }
    } else {
        const auto texts = JoinedTexts(*mode, options);
        if (texts.empty()) readStandardInput();
        for (std::size_t i = 0; i < texts.size() && !failed(); ++i) {
            if (texts[i].first == "-") {
                readStandardInput();
            } else {
                mode->Take(texts[i].first, {"argument", texts[i].second}, sink);
            }
        }
    }
    if (!out.failed() && !err.failed() && (readsFiles || reader.error() == 0)) mode->End(sink);
    out.Flush();
    if (reader.error() != 0 && !readsFiles) return IoFailure("read", reader.error());
    if (out.failed()) return IoFailure("write", out.error());
    if (err.failed()) return kIoError;  // nowhere left to say so
    return unreadable ? kUnreadableFile : mode->Status(sink.sawError());
}

}  // namespace ipblocks::cli
