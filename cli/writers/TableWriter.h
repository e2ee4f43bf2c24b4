// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "RecordWriter.h"

namespace ipblocks::cli {

// The table, for people: each record as its layout's TableStyle says,
// escaped for a terminal (Escape::Visible); errors are not written here.
class TableWriter final : public RecordWriter {
public:
    explicit TableWriter(Output& out) : RecordWriter(out) {}
    void WriteLine(std::string_view line) override;

private:
    void WriteRecord(const Layout& layout, const Record& record) override;
    void WriteColumns(const Layout& layout, const Record& record);
    // The columns a cell takes on a terminal.
    std::size_t Width(const Cell& cell);

    std::size_t tablesWritten_ = 0;
    // The width last measured of a typed text, kept for the rows' prefix.
    std::size_t widthOf_ = 0;
    const char* widthText_ = nullptr;
    std::size_t widthSize_ = 0;
};

}  // namespace ipblocks::cli
