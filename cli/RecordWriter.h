// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Escape.h"
#include "Options.h"
#include "Output.h"
#include "Record.h"

namespace ipblocks::cli {

// Writes records in one format, each as its layout says:
// - JSON: one object a record on one line, {"input":…,"outcome":…, then the
//   fields, then the items as an array} or {…,"outcome":"error","message":…};
// - TSV: one line an item (or a record without items), the cells
//   tab-separated, after the input where the layout says so; an error is a
//   row "INPUT<tab>error<tab>MESSAGE" there, and no row elsewhere;
// - table: for people, escaped for a terminal; errors are not written here.
class RecordWriter {
public:
    RecordWriter(Output& out, Format format) : out_(out), format_(format) {}

    void Write(const Layout& layout, const Record& record);

private:
    void WriteJson(const Layout& layout, const Record& record);
    void WriteTsv(const Layout& layout, const Record& record);
    void WriteTable(const Layout& layout, const Record& record);
    void WriteColumns(const Layout& layout, const Record& record);
    void WriteJsonValue(const Cell& cell);
    // ',"name":' and the cell's value; `key` ends with a string's opening
    // quote, left out for other values, and its comma is a brace for the
    // first member.
    void WriteMember(std::string_view key, bool first, const Cell& cell);
    // Members written into reserved room in one go, when none of the cells
    // needs escaping; false, with nothing written, otherwise. `first` says
    // whether a member is the object's first, and is kept up to date;
    // `closeObject` ends the object too.
    bool WriteJsonAtOnce(std::span<const Column> columns, std::span<const std::string> keys,
                         const Cell* cells, bool& first, bool closeObject);
    void WriteCell(const Cell& cell, Escape format);
    std::size_t Width(const Cell& cell);
    Escape EscapeOf(std::string_view text, Escape format);
    void PrepareKeys(const Layout& layout);

    Output& out_;
    Format format_;
    std::size_t tablesWritten_ = 0;
    // The escape last decided for a typed text: the nine rows show one
    // prefix twenty-seven times.
    std::string_view escapedText_;
    Escape escapedFormat_ = Escape::None;
    Escape escape_ = Escape::None;
    std::size_t widthOf_ = 0;
    const char* widthText_ = nullptr;
    std::size_t widthSize_ = 0;
    // ',"name":"' for each field and item column of the layout last written.
    const Layout* keysOf_ = nullptr;
    std::vector<std::string> fieldKeys_, itemKeys_;
};

}  // namespace ipblocks::cli
