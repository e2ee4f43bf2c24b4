// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "RecordWriter.h"

namespace ipblocks::cli {

// --json: one object a record on one line, {"input":…,"outcome":…, then the
// fields, then the items as an array} or {…,"outcome":"error","message":…};
// a layout without an outcome leaves out the first two but for an error.
//
// Two paths write the same bytes: the plain one, member by member, escaping
// what needs it, is the reference; the fast one writes an object's members
// in one pass into reserved room when no cell needs escaping and none is
// long. WriteMembers alone chooses between them.
class JsonWriter final : public RecordWriter {
public:
    // `atOnce` false: the plain path alone, to compare the fast one with.
    explicit JsonWriter(Output& out, bool atOnce = true);
    void WriteLine(std::string_view line) override;

private:
    // ',"name":"' of a column shown in JSON, its start kept in place for one
    // copy of kKeyRoom bytes: most of what the writer copies is keys.
    struct JsonKey {
        static constexpr std::size_t kKeyRoom = 32;
        std::array<char, kKeyRoom> start{};  // padded when the key is shorter
        std::size_t size = 0;                // of the key, its opening quote included
        std::size_t column = 0;              // in the layout's columns
        std::string text;                    // the whole key
        [[nodiscard]] std::string_view key() const { return text; }
    };
    struct JsonKeys {
        std::vector<JsonKey> keys;
        std::size_t room = 0;  // the most an object of these members takes
    };

    void WriteRecord(const Layout& layout, const Record& record) override;
    // The members of `keys`' columns. `first` says whether a member is the
    // object's first, and is kept up to date; `closeObject` ends the object
    // too, and `comma` puts a comma before it.
    void WriteMembers(const JsonKeys& keys, const Cell* cells, bool& first,
                      bool closeObject = false, bool comma = false);
    // The fast path: all of WriteMembers in one pass, or false with nothing
    // written.
    bool WriteAtOnce(const JsonKeys& keys, const Cell* cells, bool& first, bool closeObject,
                     bool comma);
    // The plain path: one member at a time.
    void WritePlain(const JsonKeys& keys, const Cell* cells, bool& first);
    void WriteJsonValue(const Cell& cell);
    // ',"name":' and the cell's value; `key` ends with a string's opening
    // quote, left out for other values, and its comma is a brace for the
    // first member.
    void WriteMember(std::string_view key, bool first, const Cell& cell);
    [[nodiscard]] static JsonKeys KeysOf(std::span<const Column> columns);
    void PrepareKeys(const Layout& layout);

    bool atOnce_;
    // "input", "outcome" and "message"; then the keys of the layout last
    // written (layouts are constants: the same address, the same keys): of
    // its fields, its list (',"name":[') and its item columns.
    JsonKeys headKeys_;
    const Layout* keysOf_ = nullptr;
    JsonKeys fieldKeys_, itemKeys_;
    std::string listKey_;
};

}  // namespace ipblocks::cli
