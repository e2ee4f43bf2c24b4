// SPDX-License-Identifier: MIT
#pragma once

#include <array>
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
    RecordWriter(Output& out, Format format);

    void Write(const Layout& layout, const Record& record);

private:
    void WriteJson(const Layout& layout, const Record& record);
    void WriteTsv(const Layout& layout, const Record& record);
    void WriteTable(const Layout& layout, const Record& record);
    void WriteColumns(const Layout& layout, const Record& record);
    // ',"name":"' of a column shown in JSON, its start kept in place for one
    // copy of kKeyRoom bytes: most of what the writer copies is keys.
    struct JsonKey {
        static constexpr std::size_t kKeyRoom = 32;
        std::array<char, kKeyRoom> start{};  // padded when the key is shorter
        std::size_t size = 0;                // of the key, its opening quote included
        std::size_t column = 0;              // in the layout's columns
        std::string text;                    // the whole key
        [[nodiscard]] std::string_view key() const { return text; }
    };
    struct JsonKeys {
        std::vector<JsonKey> keys;
        std::size_t room = 0;  // the most an object of these members takes
    };

    void WriteJsonValue(const Cell& cell);
    // ',"name":' and the cell's value; `key` ends with a string's opening
    // quote, left out for other values, and its comma is a brace for the
    // first member.
    void WriteMember(std::string_view key, bool first, const Cell& cell);
    // The members of `keys`' columns, in one pass into reserved room, when no
    // cell needs escaping and none is long; false, with nothing written,
    // otherwise. `first` says whether a member is the object's first, and is
    // kept up to date; `closeObject` ends the object too, and `comma` puts a
    // comma before it.
    bool WriteJsonAtOnce(const JsonKeys& keys, const Cell* cells, bool& first, bool closeObject,
                         bool comma = false);
    // The same, one member at a time, escaping what needs it.
    void WriteJsonMembers(const JsonKeys& keys, const Cell* cells, bool& first);
    void WriteCell(const Cell& cell, Escape format);
    std::size_t Width(const Cell& cell);
    Escape EscapeOf(std::string_view text, Escape format);
    [[nodiscard]] static JsonKeys KeysOf(std::span<const Column> columns);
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
    // "input", "outcome" and "message"; then the keys of the layout last
    // written: of its fields, its list (',"name":[') and its item columns.
    JsonKeys headKeys_;
    const Layout* keysOf_ = nullptr;
    JsonKeys fieldKeys_, itemKeys_;
    std::string listKey_;
};

}  // namespace ipblocks::cli
