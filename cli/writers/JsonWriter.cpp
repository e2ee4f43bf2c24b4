// SPDX-License-Identifier: MIT
#include "writers/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace ipblocks::cli {

namespace {

// A cell longer than this is written a piece at a time, so that the room
// reserved for an object stays small: a member then takes at most its key,
// this and a decimal with its quotes.
constexpr std::size_t kLongestAtOnce = 256;
constexpr std::size_t kMostBesideKey = kLongestAtOnce + 24;

[[gnu::always_inline]] inline char* Put(char* to, std::string_view text) {
    Output::Copy(to, text.data(), text.size());
    return to + text.size();
}

// Decimal digits; 20 bytes at most.
[[gnu::always_inline]] inline char* PutDecimal(char* to, std::int64_t value) {
    if (value >= 0 && value < 1000) return PutSmallDecimal(to, static_cast<unsigned>(value));
    return std::to_chars(to, to + 20, value).ptr;
}

// The members that come before a record's own.
constexpr Column kHeadColumns[] = {
    {"input", "", kInJson},
    {"outcome", "", kInJson},
    {"message", "", kInJson},
};

}  // namespace

JsonWriter::JsonWriter(Output& out, bool atOnce)
    : RecordWriter(out), atOnce_(atOnce), headKeys_(KeysOf(kHeadColumns)) {}

[[gnu::always_inline]] inline void JsonWriter::WriteMembers(const JsonKeys& keys, const Cell* cells,
                                                            bool& first, bool closeObject,
                                                            bool comma) {
    // The one place the fast path is taken; the plain path below is what it
    // must equal (tests/cli/RecordWriterTest.cpp, fuzz/CliJsonFuzz.cpp).
    if (atOnce_ && WriteAtOnce(keys, cells, first, closeObject, comma)) return;
    if (comma) out_.Append(',');
    WritePlain(keys, cells, first);
    if (closeObject) out_.Append(first ? "{}" : "}");
}

void JsonWriter::WriteLine(std::string_view line) {
    out_.Append('"');
    WriteCell(Cell::Text(line, true), Escape::Json);
    out_.Append("\"\n");
}

bool JsonWriter::WriteAtOnce(const JsonKeys& keys, const Cell* cells, bool& first, bool closeObject,
                             bool comma) {
    const std::size_t room = keys.room;
    if (room >= Output::kThreshold) return false;
    // Written before it is known whether every cell can be: room that is
    // not committed holds nothing.
    char* to = out_.Reserve(room);
    *to = ',';
    to += comma ? 1 : 0;
    bool none = first;
    for (const JsonKey& key : keys.keys) {
        const Cell& cell = cells[key.column];
        if (cell.kind == Cell::Kind::Absent) continue;
        if (cell.text.size() > kLongestAtOnce ||
            (cell.typed && EscapeOf(cell.text, Escape::Json) != Escape::None))
            return false;
        // A key of a fixed size is one move; the value overwrites its tail.
        if (key.size <= JsonKey::kKeyRoom) {
            std::memcpy(to, key.start.data(), JsonKey::kKeyRoom);
        } else {
            Output::Copy(to, key.text.data(), key.size);
        }
        if (none) *to = '{';
        none = false;
        switch (cell.kind) {
            case Cell::Kind::Text:
            case Cell::Kind::TextAndNumber:
                to = Put(to + key.size, cell.text);
                if (cell.kind == Cell::Kind::TextAndNumber) to = PutDecimal(to, cell.number);
                *to++ = '"';
                break;
            case Cell::Kind::Number:
                to = PutDecimal(to + key.size - 1, cell.number);
                break;
            default:
                to += key.size - 1;
                to = cell.number != 0 ? Put(to, std::string_view("true", 4))
                                      : Put(to, std::string_view("false", 5));
        }
    }
    if (closeObject) {
        if (none) *to++ = '{';
        *to++ = '}';
    }
    first = none;
    out_.Commit(to);
    return true;
}

void JsonWriter::WritePlain(const JsonKeys& keys, const Cell* cells, bool& first) {
    for (const JsonKey& key : keys.keys) {
        const Cell& cell = cells[key.column];
        if (cell.kind == Cell::Kind::Absent) continue;
        WriteMember(key.key(), first, cell);
        first = false;
    }
}

JsonWriter::JsonKeys JsonWriter::KeysOf(std::span<const Column> columns) {
    JsonKeys keys;
    keys.room = 3;  // a comma before the object, and its braces
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!Shows(columns[c], kInJson)) continue;
        JsonKey key;
        key.text = ",\"" + std::string(columns[c].name) + "\":\"";
        key.size = key.text.size();
        key.text.copy(key.start.data(), key.start.size());
        key.column = c;
        keys.room += std::max(key.size, JsonKey::kKeyRoom) + kMostBesideKey;
        keys.keys.push_back(std::move(key));
    }
    return keys;
}

void JsonWriter::PrepareKeys(const Layout& layout) {
    if (keysOf_ == &layout) return;
    keysOf_ = &layout;
    fieldKeys_ = KeysOf(layout.fields);
    itemKeys_ = KeysOf(layout.itemColumns);
    listKey_ = ",\"" + std::string(layout.listName) + "\":[";
}

void JsonWriter::WriteMember(std::string_view key, bool first, const Cell& cell) {
    if (first) {
        out_.Append('{');
        key.remove_prefix(1);  // the comma
    }
    if (cell.kind != Cell::Kind::Text && cell.kind != Cell::Kind::TextAndNumber) {
        key.remove_suffix(1);  // the opening quote
        out_.Append(key);
        WriteJsonValue(cell);
        return;
    }
    out_.Append(key);
    if (const Escape escape = cell.typed ? EscapeOf(cell.text, Escape::Json) : Escape::None;
        escape == Escape::None) {
        out_.Append(cell.text);
    } else {
        WriteEscaped(out_, cell.text, escape);
    }
    if (cell.kind == Cell::Kind::TextAndNumber) out_.AppendDecimal(cell.number);
    out_.Append('"');
}

void JsonWriter::WriteJsonValue(const Cell& cell) {
    switch (cell.kind) {
        case Cell::Kind::Text:
        case Cell::Kind::TextAndNumber:
            out_.Append('"');
            WriteCell(cell, Escape::Json);
            out_.Append('"');
            return;
        case Cell::Kind::Flag:
            out_.Append(cell.number != 0 ? "true" : "false");
            return;
        default:
            WriteCell(cell, Escape::Json);
    }
}

void JsonWriter::WriteRecord(const Layout& layout, const Record& record) {
    bool first = true;
    // An error names its input in every layout, one without an outcome too.
    if (!layout.outcome.empty() || record.outcome == Record::Outcome::Error) {
        const Cell head[] = {
            Cell::Text(record.input, true),
            Cell::Text(record.outcome == Record::Outcome::Answer    ? layout.outcome
                       : record.outcome == Record::Outcome::Nothing ? layout.nothing
                                                                    : "error"),
            record.outcome == Record::Outcome::Error ? Cell::Text(record.message, true) : Cell{},
        };
        WriteMembers(headKeys_, head, first);
    }
    if (record.outcome == Record::Outcome::Answer) {
        PrepareKeys(layout);
        WriteMembers(fieldKeys_, record.fields.data(), first);
        if (!layout.listName.empty()) {
            std::string_view key = listKey_;
            if (first) {
                out_.Append('{');
                key.remove_prefix(1);  // the comma
            }
            first = false;
            out_.Append(key);
            std::array<Cell, kMostItemColumns> cells{};
            const std::span<const Column> columns = layout.itemColumns;
            for (std::size_t i = 0; i < record.items.count && !out_.failed(); ++i) {
                record.items.get(record.items.context, i, cells.data());
                if (columns.size() == 1) {
                    if (i > 0) out_.Append(',');
                    WriteJsonValue(cells[0]);
                    continue;
                }
                bool none = true;
                WriteMembers(itemKeys_, cells.data(), none, true, i > 0);
            }
            out_.Append(']');
        }
    }
    out_.Append(first ? "{}\n" : "}\n");
}

}  // namespace ipblocks::cli
