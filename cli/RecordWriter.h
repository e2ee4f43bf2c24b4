// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "Escape.h"
#include "Options.h"
#include "Output.h"
#include "Record.h"

namespace ipblocks::cli {

// Writes records in one format, each as its layout says; one writer a
// format, each in a file of its own under cli/writers/:
// - JSON (JsonWriter.h): one object a record on one line, {"input":…,
//   "outcome":…, then the fields, then the items as an array} or
//   {…,"outcome":"error","message":…};
// - TSV (TsvWriter.h): one line an item (or a record without items), the
//   cells tab-separated, after the input where the layout says so; an error
//   is a row "INPUT<tab>error<tab>MESSAGE" there, and no row elsewhere;
// - table (TableWriter.h): for people, escaped for a terminal; errors are
//   not written here.
class RecordWriter {
public:
    virtual ~RecordWriter() = default;
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // The writer of `format`.
    [[nodiscard]] static std::unique_ptr<RecordWriter> For(Output& out, Format format);

    void Write(const Layout& layout, const Record& record) {
        // The cache holds for one record: a line's buffer is the next line's.
        escapedText_ = {};
        escape_ = Escape::None;
        WriteRecord(layout, record);
    }
    // A line as it came, a filter's (--in): as it is in the table, one
    // escaped cell in TSV, a JSON string in JSON.
    virtual void WriteLine(std::string_view line) = 0;

protected:
    explicit RecordWriter(Output& out) : out_(out) {}

    // The most cells an item has.
    static constexpr std::size_t kMostItemColumns = 16;

    static bool Shows(const Column& column, unsigned where) { return (column.shown & where) != 0; }

    // Calls line(columns, cells) once for a record without items, with its
    // fields, or once for each of its items, until the output fails.
    template <class Line>
    void EachLine(const Layout& layout, const Record& record, const Line& line) {
        if (layout.listName.empty()) {
            line(layout.fields, record.fields.data());
            return;
        }
        std::array<Cell, kMostItemColumns> cells{};
        for (std::size_t i = 0; i < record.items.count && !out_.failed(); ++i) {
            record.items.get(record.items.context, i, cells.data());
            line(layout.itemColumns, cells.data());
        }
    }

    // A record; a cache a writer keeps holds for this record alone (a
    // line's buffer is the next line's).
    virtual void WriteRecord(const Layout& layout, const Record& record) = 0;

    void WriteCell(const Cell& cell, Escape format);
    // The escape a typed text needs in `format`, decided once for the text
    // at one place: the nine rows show one prefix twenty-seven times.
    // (Inline: the fast JSON path asks it of every typed cell.)
    Escape EscapeOf(std::string_view text, Escape format) {
        if (text.data() != escapedText_.data() || text.size() != escapedText_.size() ||
            format != escapedFormat_) {
            escapedText_ = text;
            escapedFormat_ = format;
            escape_ = EscapeFor(format, text);
        }
        return escape_;
    }

    Output& out_;

private:
    std::string_view escapedText_;
    Escape escapedFormat_ = Escape::None;
    Escape escape_ = Escape::None;
};

}  // namespace ipblocks::cli
