// SPDX-License-Identifier: MIT
#include "Formats.h"

#include <algorithm>
#include <array>

#include "Utf8.h"

namespace ipblocks::cli {

namespace {

constexpr std::size_t kColumns = kColumnHeadings.size();

std::array<std::string_view, kColumns> Cells(const BlockRow& row) {
    return {row.BlockSize, row.StartIp, row.EndIp, row.SubnetMask, row.BroadcastIp};
}

void AppendJsonRow(std::string& out, const BlockRow& row, bool plain) {
    static constexpr std::array<std::string_view, kColumns> kKeys = {
        "{\"blockSize\":", ",\"startIp\":", ",\"endIp\":", ",\"subnetMask\":", ",\"broadcastIp\":"};
    const auto cells = Cells(row);
    for (std::size_t column = 0; column < kColumns; ++column) {
        out += kKeys[column];
        if (plain) {
            out += '"';
            out += cells[column];
            out += '"';
        } else {
            AppendJsonString(out, cells[column]);
        }
    }
    out += '}';
}

bool HasTsvSpecial(std::string_view text) {
    for (char c : text) {
        if (c == '\t' || c == '\n' || c == '\r' || c == '\\') return true;
    }
    return false;
}

void AppendEscapedTsvCell(std::string& out, std::string_view cell) {
    for (char c : cell) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

void AppendJson(std::string& out, std::string_view input, const BlockTable& table) {
    out += "{\"input\":";
    AppendJsonString(out, input);
    if (std::holds_alternative<Nothing>(table)) {
        out += ",\"outcome\":\"nothing\"}\n";
    } else if (const auto* error = std::get_if<ConversionError>(&table)) {
        out += ",\"outcome\":\"error\",\"message\":";
        AppendJsonString(out, error->Message());
        out += "}\n";
    } else {
        out += ",\"outcome\":\"rows\",\"rows\":[";
        const auto& rows = std::get<BlockRows>(table);
        // Cells are made of the input's bytes, digits, "-" and ".": when the
        // input needs no escaping, no cell does.
        const bool plain = IsPlainJson(input);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i > 0) out += ',';
            AppendJsonRow(out, rows[i], plain);
        }
        out += "]}\n";
    }
}

void AppendTsv(std::string& out, std::string_view input, const BlockRows& rows) {
    // As with JSON, only the input's own bytes can need escaping.
    const bool escape = HasTsvSpecial(input);
    for (const BlockRow& row : rows) {
        const auto cells = Cells(row);
        for (std::size_t column = 0; column < kColumns; ++column) {
            if (column > 0) out += '\t';
            if (escape) {
                AppendEscapedTsvCell(out, cells[column]);
            } else {
                out += cells[column];
            }
        }
        out += '\n';
    }
}

void AppendTable(std::string& out, const BlockRows& rows) {
    std::array<std::size_t, kColumns> widths{};
    for (std::size_t column = 0; column < kColumns; ++column) {
        widths[column] = kColumnHeadings[column].size();
        for (const BlockRow& row : rows) {
            widths[column] = std::max(widths[column], DisplayWidth(Cells(row)[column]));
        }
    }

    // The block size is a number and reads best right-aligned; the last
    // column gets no trailing padding.
    const auto appendLine = [&](const std::array<std::string_view, kColumns>& cells) {
        for (std::size_t column = 0; column < kColumns; ++column) {
            const std::size_t padding = widths[column] - DisplayWidth(cells[column]);
            if (column == 0) {
                out.append(padding, ' ');
                out += cells[column];
            } else {
                out += "  ";
                out += cells[column];
                if (column + 1 < kColumns) out.append(padding, ' ');
            }
        }
        out += '\n';
    };
    appendLine(kColumnHeadings);
    for (const BlockRow& row : rows) appendLine(Cells(row));
}

}  // namespace ipblocks::cli
