// SPDX-License-Identifier: MIT
#pragma once

// A mode of the tool: what it makes of each text. Run.cpp feeds every mode
// the same way (Start, one Take per text, End) and knows none of them; a
// mode is found by its row of the option table (OptionTable.h), whose
// `make` builds it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Record.h"
#include "Run.h"

namespace ipblocks::cli {

struct Options;

// Where a text came from, for the message about it.
struct Origin {
    std::string_view kind;  // "argument" or "line"
    std::size_t number;     // from 1; 0 for --in's lines, which are never named
};

// What a mode hands its results to: the writer of the chosen format, and
// standard error.
class Sink {
public:
    // A record in `layout`. An error record (Record::Outcome::Error) is
    // written where its format has room for one (JSON; TSV where the layout
    // begins with the input), named on standard error in every format but
    // JSON, and makes the exit status 1 (Mode::Status).
    virtual void Write(const Layout& layout, const Record& record, Origin origin) = 0;
    // A line as it came, for a filter: as it is in the table, one escaped
    // cell in TSV.
    virtual void WriteLine(std::string_view line) = 0;
    // A remark about a text on standard error, in every format: "ORIGIN: TEXT".
    virtual void Remark(Origin origin, std::string_view message) = 0;

protected:
    ~Sink() = default;
};

class Mode {
public:
    virtual ~Mode() = default;
    // Before the first text: false, with the reason in `message` (a usage
    // error, status 2), when the mode cannot start.
    [[nodiscard]] virtual bool Start(std::string& message) {
        (void)message;
        return true;
    }
    // How many of the arguments `rest` (at least one) make the next text,
    // and that text: typed unquoted, some texts come as several arguments.
    virtual std::size_t JoinArguments(const std::string_view* rest, std::size_t count,
                                      std::string& text) const {
        (void)count;
        text = rest[0];
        return 1;
    }
    // What to add to the message about a FILE that does not exist, for a
    // mode whose arguments are files (Completes::Files in its row).
    [[nodiscard]] virtual std::string MissingFileHint(std::string_view name) const {
        (void)name;
        return {};
    }
    // One text: an argument or a line of input.
    virtual void Take(std::string_view text, Origin origin, Sink& sink) = 0;
    // After the last text, when all was read and nothing failed.
    virtual void End(Sink& sink) { (void)sink; }
    // The exit status of a run in which every input was read and all output
    // written; `sawError`: an error record was written.
    [[nodiscard]] virtual int Status(bool sawError) const {
        return sawError ? kConversionError : kAllRead;
    }
};

// What a row of the option table builds its mode with.
using MakeMode = std::unique_ptr<Mode> (*)(const Options& options);

}  // namespace ipblocks::cli
