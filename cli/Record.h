// SPDX-License-Identifier: MIT
#pragma once

// What each mode says about a text, before any format is chosen: a record of
// cells, laid out by the mode's Layout (names, labels, order). The writers
// (RecordWriter) take any record; a new mode adds a layout, never a writer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ipblocks::cli {

// One value of a record.
struct Cell {
    enum class Kind : unsigned char {
        Absent,         // left out of JSON and the table, an empty TSV cell
        Text,           // a JSON string
        TextAndNumber,  // `text` followed by `number` in decimal: a typed prefix is not copied
        Number,         // a JSON number
        Flag,           // true or false in JSON, yes or no elsewhere
    };
    Kind kind = Kind::Absent;
    bool typed = false;  // holds bytes of the input, which may need escaping
    std::string_view text;
    std::int64_t number = 0;

    static Cell Text(std::string_view text, bool typed = false) {
        return {Kind::Text, typed, text, 0};
    }
    static Cell Typed(std::string_view prefix, std::int64_t number) {
        return {Kind::TextAndNumber, true, prefix, number};
    }
    static Cell Number(std::int64_t number) { return {Kind::Number, false, {}, number}; }
    static Cell Flag(bool value) { return {Kind::Flag, false, {}, value ? 1 : 0}; }
};

// Where a column is shown.
enum Shown : unsigned { kInJson = 1, kInTsv = 2, kInTable = 4, kEverywhere = 7 };

struct Column {
    std::string_view name;   // the JSON member
    std::string_view label;  // the table's heading or line label
    unsigned shown = kEverywhere;
    bool rightAligned = false;  // in a table of columns
};

enum class TableStyle {
    Columns,   // the items in aligned columns under their headings
    Labelled,  // one "Label  value" line a field
    Lines,     // one line an item (or the fields on one line), cells two spaces apart
};

struct Layout {
    std::string_view outcome;  // JSON's "outcome" of an answer; empty: no input, no outcome
    std::string_view nothing = "nothing";  // JSON's "outcome" when there is no answer
    std::span<const Column> fields;
    std::string_view listName;            // the JSON array of the items; empty when there are none
    std::span<const Column> itemColumns;  // a single column: the items are bare JSON values
    TableStyle table = TableStyle::Lines;
    bool tableSpaced = true;  // each record's table set apart by a blank line
    bool tsvInput = false;    // TSV lines begin with the input, and an error gets a row
};

// A record's items, made one at a time: a split into a million subnets
// never holds them all.
struct Items {
    std::size_t count = 0;
    void* context = nullptr;
    // Fills one cell per item column for item i (below count); the cells may
    // point into the context, valid until the next call.
    void (*get)(void* context, std::size_t i, Cell* cells) = nullptr;
};

struct Record {
    enum class Outcome { Answer, Nothing, Error };
    std::string_view input;
    Outcome outcome = Outcome::Answer;
    std::string_view message;      // an error's, without a full stop
    std::span<const Cell> fields;  // one per layout field
    Items items;
};

}  // namespace ipblocks::cli
