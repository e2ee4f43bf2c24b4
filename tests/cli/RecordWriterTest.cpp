// SPDX-License-Identifier: MIT
// The JSON writer against a plain model of its output: a record is written
// at once when its cells allow, member by member when a cell needs escaping
// or is long, and both must give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "Escape.h"
#include "Output.h"
#include "Record.h"
#include "writers/JsonWriter.h"

namespace ipblocks::cli {
namespace {

constexpr Column kFields[] = {
    {"first", "First"},  // absent in some records: another member then opens the object
    {"plain", "Plain"},
    {"typed", "Typed", kInJson},
    {"prefixed", "Prefixed"},
    {"count", "Count"},
    {"flag", "Flag"},
    {"hidden", "Hidden", kInTable | kInTsv},
    {"aMemberNameOfMoreThanThirtyTwoBytes", "Long"},
};
constexpr Column kItemColumns[] = {{"block", "Block"}, {"length", "Length"}, {"usable", "Usable"}};
constexpr Layout kLayout{"answer", "none", kFields, "items", kItemColumns};

// The record as the format is described: members in layout order, absent
// and hidden cells left out.
std::string Model(const Layout& layout, const Record& record,
                  const std::vector<std::vector<Cell>>& items) {
    const auto value = [](const Cell& cell) {
        std::string text(cell.text);
        if (cell.kind == Cell::Kind::TextAndNumber) text += std::to_string(cell.number);
        switch (cell.kind) {
            case Cell::Kind::Number:
                return std::to_string(cell.number);
            case Cell::Kind::Flag:
                return std::string(cell.number != 0 ? "true" : "false");
            default:
                if (!cell.typed) return "\"" + text + "\"";
                std::string quoted;
                AppendJsonString(quoted, text);
                return quoted;
        }
    };
    const auto object = [&](std::span<const Column> columns, const Cell* cells, std::string head) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if ((columns[c].shown & kInJson) == 0 || cells[c].kind == Cell::Kind::Absent) continue;
            head += (head.empty() ? "{\"" : ",\"") + std::string(columns[c].name) +
                    "\":" + value(cells[c]);
        }
        return head;
    };
    std::vector<Cell> head = {Cell::Text(record.input, true)};
    const std::string outcome(record.outcome == Record::Outcome::Answer    ? layout.outcome
                              : record.outcome == Record::Outcome::Nothing ? layout.nothing
                                                                           : "error");
    head.push_back(Cell::Text(outcome));
    head.push_back(record.outcome == Record::Outcome::Error ? Cell::Text(record.message, true)
                                                            : Cell{});
    constexpr Column kHead[] = {{"input", ""}, {"outcome", ""}, {"message", ""}};
    std::string line = object(kHead, head.data(), "");
    if (record.outcome == Record::Outcome::Answer) {
        line = object(layout.fields, record.fields.data(), line);
        line += ",\"" + std::string(layout.listName) + "\":[";
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string item = object(layout.itemColumns, items[i].data(), "");
            line += (i > 0 ? "," : "") + (item.empty() ? "{" : item) + "}";
        }
        line += "]";
    }
    return line + "}\n";
}

struct Items {
    std::vector<std::vector<Cell>> cells;
    static void Get(void* context, std::size_t i, Cell* cells) {
        const auto& items = static_cast<Items*>(context)->cells[i];
        std::copy(items.begin(), items.end(), cells);
    }
};

std::string Written(const Layout& layout, const Record& record, bool atOnce) {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&bytes, &size);
    {
        Output out(stream);
        JsonWriter writer(out, atOnce);
        writer.Write(layout, record);
        out.Flush();
    }
    std::fclose(stream);
    std::string written(bytes, size);
    std::free(bytes);
    return written;
}

TEST(JsonWriter, WritesJsonAsItsModelWhateverTheCellsHold) {
    // Lengths about the writer's copies of 4, 8, 16 and 32 bytes, its limit
    // on a cell written at once, and its buffer's threshold.
    std::vector<std::string> texts;
    for (const int length :
         {0, 1, 3, 4, 7, 8, 15, 16, 17, 31, 32, 33, 200, 255, 256, 257, 258, 300, 1000, 70000})
        texts.emplace_back(static_cast<std::size_t>(length), 'x');
    texts.emplace_back("10.0.\"quoted\"\\.");
    texts.emplace_back("tab\there\n");
    texts.emplace_back(
        "\xff\xfe"
        "bytes");
    texts.emplace_back("caf\xc3\xa9.");
    for (const std::string& text : texts) {
        const std::string plain(text.size(), 'p');  // untyped texts are never escaped
        for (const auto outcome :
             {Record::Outcome::Answer, Record::Outcome::Nothing, Record::Outcome::Error}) {
            for (const bool firstAbsent : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "text of " << text.size() << " bytes: " << text.substr(0, 40)
                             << ", outcome " << static_cast<int>(outcome)
                             << (firstAbsent ? ", first field absent" : ""));
                const Cell fields[] = {
                    firstAbsent ? Cell{} : Cell::Text("1"),
                    Cell::Text(plain),
                    Cell::Text(text, true),
                    Cell::Typed(text, 255),
                    Cell::Number(-9'007'199'254'740'993),
                    Cell::Flag(firstAbsent),
                    Cell::Text("hidden"),
                    Cell::Number(1000),
                };
                Items items;
                items.cells = {
                    {Cell::Typed(text, 7), Cell::Number(32), Cell::Flag(true)},
                    {Cell{}, Cell::Number(0), Cell::Flag(false)},
                    {Cell{}, Cell{}, Cell{}},
                    {Cell::Text(plain), Cell{}, Cell::Text(text, true)},
                };
                Record record;
                record.input = text;
                record.outcome = outcome;
                record.message = text;
                record.fields = fields;
                record.items = {items.cells.size(), &items, &Items::Get};
                const std::string model = Model(kLayout, record, items.cells);
                EXPECT_EQ(Written(kLayout, record, false), model) << "the plain path";
                EXPECT_EQ(Written(kLayout, record, true), model) << "the fast path";
            }
        }
    }
}

}  // namespace
}  // namespace ipblocks::cli
