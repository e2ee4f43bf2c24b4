// SPDX-License-Identifier: MIT
#include "RecordWriter.h"

#include "writers/JsonWriter.h"
#include "writers/TableWriter.h"
#include "writers/TsvWriter.h"

namespace ipblocks::cli {

std::unique_ptr<RecordWriter> RecordWriter::For(Output& out, Format format) {
    switch (format) {
        case Format::Json:
            return std::make_unique<JsonWriter>(out);
        case Format::Tsv:
            return std::make_unique<TsvWriter>(out);
        case Format::Table:
            break;
    }
    return std::make_unique<TableWriter>(out);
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

}  // namespace ipblocks::cli
