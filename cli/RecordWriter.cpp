// SPDX-License-Identifier: MIT
#include "RecordWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace ipblocks::cli {

namespace {

// The most cells an item has.
constexpr std::size_t kMostItemColumns = 16;

// A cell longer than this is written a piece at a time, so that the room
// reserved for an object stays small: a member then takes at most its key,
// this and a decimal with its quotes.
constexpr std::size_t kLongestAtOnce = 256;
constexpr std::size_t kMostBesideKey = kLongestAtOnce + 24;

std::size_t DecimalWidth(std::int64_t value) {
    std::size_t width = value < 0 ? 2 : 1;
    for (std::uint64_t rest = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                        : static_cast<std::uint64_t>(value);
         rest >= 10; rest /= 10)
        ++width;
    return width;
}

bool Shows(const Column& column, unsigned where) {
    return (column.shown & where) != 0;
}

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

// Calls line(columns, cells) once for a record without items, with its
// fields, or once for each of its items, until the output fails.
template <class Line>
void EachLine(const Layout& layout, const Record& record, const Output& out, const Line& line) {
    if (layout.listName.empty()) {
        line(layout.fields, record.fields.data());
        return;
    }
    std::array<Cell, kMostItemColumns> cells{};
    for (std::size_t i = 0; i < record.items.count && !out.failed(); ++i) {
        record.items.get(record.items.context, i, cells.data());
        line(layout.itemColumns, cells.data());
    }
}

}  // namespace

RecordWriter::RecordWriter(Output& out, Format format)
    : out_(out), format_(format), headKeys_(KeysOf(kHeadColumns)) {}

bool RecordWriter::WriteJsonAtOnce(const JsonKeys& keys, const Cell* cells, bool& first,
                                   bool closeObject, bool comma) {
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

void RecordWriter::WriteJsonMembers(const JsonKeys& keys, const Cell* cells, bool& first) {
    for (const JsonKey& key : keys.keys) {
        const Cell& cell = cells[key.column];
        if (cell.kind == Cell::Kind::Absent) continue;
        WriteMember(key.key(), first, cell);
        first = false;
    }
}

Escape RecordWriter::EscapeOf(std::string_view text, Escape format) {
    if (text.data() != escapedText_.data() || text.size() != escapedText_.size() ||
        format != escapedFormat_) {
        escapedText_ = text;
        escapedFormat_ = format;
        escape_ = EscapeFor(format, text);
    }
    return escape_;
}

std::size_t RecordWriter::Width(const Cell& cell) {
    const auto textWidth = [this](std::string_view text, bool typed) {
        if (!typed) return text.size();
        if (text.data() != widthText_ || text.size() != widthSize_) {
            widthText_ = text.data();
            widthSize_ = text.size();
            widthOf_ = VisibleWidth(text);
        }
        return widthOf_;
    };
    switch (cell.kind) {
        case Cell::Kind::Absent:
            return 0;
        case Cell::Kind::Text:
            return textWidth(cell.text, cell.typed);
        case Cell::Kind::TextAndNumber:
            return textWidth(cell.text, cell.typed) + DecimalWidth(cell.number);
        case Cell::Kind::Number:
            return DecimalWidth(cell.number);
        case Cell::Kind::Flag:
            return cell.number != 0 ? 3 : 2;
    }
    return 0;
}

RecordWriter::JsonKeys RecordWriter::KeysOf(std::span<const Column> columns) {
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

void RecordWriter::PrepareKeys(const Layout& layout) {
    if (keysOf_ == &layout) return;
    keysOf_ = &layout;
    fieldKeys_ = KeysOf(layout.fields);
    itemKeys_ = KeysOf(layout.itemColumns);
    listKey_ = ",\"" + std::string(layout.listName) + "\":[";
}

void RecordWriter::WriteCell(const Cell& cell, Escape format) {
    switch (cell.kind) {
        case Cell::Kind::Absent:
            return;
        case Cell::Kind::Text:
        case Cell::Kind::TextAndNumber:
            if (const Escape escape = cell.typed ? EscapeOf(cell.text, format) : Escape::None;
                escape == Escape::None) {
                out_.Append(cell.text);
            } else {
                WriteEscaped(out_, cell.text, escape);
            }
            if (cell.kind == Cell::Kind::TextAndNumber) out_.AppendDecimal(cell.number);
            return;
        case Cell::Kind::Number:
            out_.AppendDecimal(cell.number);
            return;
        case Cell::Kind::Flag:
            out_.Append(cell.number != 0 ? "yes" : "no");
            return;
    }
}

void RecordWriter::WriteMember(std::string_view key, bool first, const Cell& cell) {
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

void RecordWriter::WriteJsonValue(const Cell& cell) {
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

void RecordWriter::Write(const Layout& layout, const Record& record) {
    // The cache holds for one record: a line's buffer is the next line's.
    escapedText_ = {};
    escape_ = Escape::None;
    widthText_ = nullptr;
    switch (format_) {
        case Format::Json:
            WriteJson(layout, record);
            return;
        case Format::Tsv:
            WriteTsv(layout, record);
            return;
        case Format::Table:
            WriteTable(layout, record);
            return;
    }
}

void RecordWriter::WriteJson(const Layout& layout, const Record& record) {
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
        if (!WriteJsonAtOnce(headKeys_, head, first, false))
            WriteJsonMembers(headKeys_, head, first);
    }
    if (record.outcome == Record::Outcome::Answer) {
        PrepareKeys(layout);
        if (!WriteJsonAtOnce(fieldKeys_, record.fields.data(), first, false))
            WriteJsonMembers(fieldKeys_, record.fields.data(), first);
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
                if (columns.size() > 1) {
                    if (bool none = true;
                        WriteJsonAtOnce(itemKeys_, cells.data(), none, true, i > 0))
                        continue;
                }
                if (i > 0) out_.Append(',');
                if (columns.size() == 1) {
                    WriteJsonValue(cells[0]);
                    continue;
                }
                bool firstCell = true;
                WriteJsonMembers(itemKeys_, cells.data(), firstCell);
                out_.Append(firstCell ? "{}" : "}");
            }
            out_.Append(']');
        }
    }
    out_.Append(first ? "{}\n" : "}\n");
}

void RecordWriter::WriteTsv(const Layout& layout, const Record& record) {
    const auto input = [&] {
        WriteEscaped(out_, record.input, EscapeOf(record.input, Escape::Tsv));
    };
    if (record.outcome != Record::Outcome::Answer) {
        if (layout.tsvInput && record.outcome == Record::Outcome::Error) {
            input();
            out_.Append("\terror\t");
            WriteCell(Cell::Text(record.message, true), Escape::Tsv);
            out_.Append('\n');
        }
        return;
    }
    const auto line = [&](std::span<const Column> columns, const Cell* cells) {
        bool first = true;
        if (layout.tsvInput) {
            input();
            first = false;
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (!Shows(columns[c], kInTsv)) continue;
            if (!first) out_.Append('\t');
            first = false;
            WriteCell(cells[c], Escape::Tsv);
        }
        out_.Append('\n');
    };
    EachLine(layout, record, out_, line);
}

void RecordWriter::WriteTable(const Layout& layout, const Record& record) {
    if (record.outcome != Record::Outcome::Answer) return;
    // Tables for people are set apart by a blank line.
    if (layout.tableSpaced && tablesWritten_++ > 0) out_.Append('\n');
    switch (layout.table) {
        case TableStyle::Columns:
            WriteColumns(layout, record);
            return;
        case TableStyle::Labelled:
            for (std::size_t i = 0; i < layout.fields.size(); ++i) {
                const Column& column = layout.fields[i];
                if (!Shows(column, kInTable) || record.fields[i].kind == Cell::Kind::Absent)
                    continue;
                out_.Append(column.label);
                out_.AppendSpaces(column.label.size() < 16 ? 16 - column.label.size() : 1);
                WriteCell(record.fields[i], Escape::Visible);
                out_.Append('\n');
            }
            return;
        case TableStyle::Lines:
            break;
    }
    const auto line = [&](std::span<const Column> columns, const Cell* cells) {
        bool first = true;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (!Shows(columns[c], kInTable) || cells[c].kind == Cell::Kind::Absent) continue;
            if (!first) out_.Append("  ");
            first = false;
            WriteCell(cells[c], Escape::Visible);
        }
        out_.Append('\n');
    };
    EachLine(layout, record, out_, line);
}

void RecordWriter::WriteColumns(const Layout& layout, const Record& record) {
    const std::span<const Column> columns = layout.itemColumns;
    std::array<std::size_t, kMostItemColumns> widths{};
    std::array<Cell, kMostItemColumns> cells{};
    std::size_t lastShown = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!Shows(columns[c], kInTable)) continue;
        widths[c] = columns[c].label.size();
        lastShown = c;
    }
    for (std::size_t i = 0; i < record.items.count; ++i) {
        record.items.get(record.items.context, i, cells.data());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (Shows(columns[c], kInTable)) widths[c] = std::max(widths[c], Width(cells[c]));
        }
    }

    // Numbers read best right-aligned; the last cell of a line gets no
    // trailing padding.
    const auto cell = [&](std::size_t c, std::size_t width, bool last, const auto& write) {
        if (columns[c].rightAligned) out_.AppendSpaces(widths[c] - width);
        write();
        if (!columns[c].rightAligned && !last) out_.AppendSpaces(widths[c] - width);
    };
    bool first = true;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!Shows(columns[c], kInTable)) continue;
        if (!first) out_.Append("  ");
        first = false;
        cell(c, columns[c].label.size(), c == lastShown, [&] { out_.Append(columns[c].label); });
    }
    out_.Append('\n');
    for (std::size_t i = 0; i < record.items.count; ++i) {
        record.items.get(record.items.context, i, cells.data());
        std::size_t lastPresent = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (Shows(columns[c], kInTable) && cells[c].kind != Cell::Kind::Absent) lastPresent = c;
        }
        first = true;
        for (std::size_t c = 0; c <= lastPresent; ++c) {
            if (!Shows(columns[c], kInTable)) continue;
            if (!first) out_.Append("  ");
            first = false;
            cell(c, Width(cells[c]), c == lastPresent,
                 [&] { WriteCell(cells[c], Escape::Visible); });
        }
        out_.Append('\n');
    }
}

}  // namespace ipblocks::cli
