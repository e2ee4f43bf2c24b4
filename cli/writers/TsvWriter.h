// SPDX-License-Identifier: MIT
#pragma once

#include "RecordWriter.h"

namespace ipblocks::cli {

// --tsv: one line an item (or a record without items), the cells
// tab-separated, after the input where the layout says so; an error is a row
// "INPUT<tab>error<tab>MESSAGE" there, and no row elsewhere. A tab, line
// feed, carriage return or backslash inside a cell is escaped (Escape::Tsv).
class TsvWriter final : public RecordWriter {
public:
    explicit TsvWriter(Output& out) : RecordWriter(out) {}
    void WriteLine(std::string_view line) override;

private:
    void WriteRecord(const Layout& layout, const Record& record) override;
};

}  // namespace ipblocks::cli
