// SPDX-License-Identifier: MIT
#include "writers/TableWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ipblocks::cli {

namespace {

std::size_t DecimalWidth(std::int64_t value) {
    std::size_t width = value < 0 ? 2 : 1;
    for (std::uint64_t rest = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                        : static_cast<std::uint64_t>(value);
         rest >= 10; rest /= 10)
        ++width;
    return width;
}

}  // namespace

void TableWriter::WriteLine(std::string_view line) {
    // As grep prints it: the bytes as they came.
    out_.Append(line);
    out_.Append('\n');
}

std::size_t TableWriter::Width(const Cell& cell) {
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

void TableWriter::WriteRecord(const Layout& layout, const Record& record) {
    widthText_ = nullptr;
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
    EachLine(layout, record, line);
}

void TableWriter::WriteColumns(const Layout& layout, const Record& record) {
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
