// SPDX-License-Identifier: MIT
#include "writers/TsvWriter.h"

namespace ipblocks::cli {

void TsvWriter::WriteLine(std::string_view line) {
    WriteEscaped(out_, line, EscapeFor(Escape::Tsv, line));
    out_.Append('\n');
}

void TsvWriter::WriteRecord(const Layout& layout, const Record& record) {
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
    EachLine(layout, record, line);
}

}  // namespace ipblocks::cli
