// SPDX-License-Identifier: MIT
// BuildBlockTable on arbitrary bytes, checked against the plain model.
#include <cstdlib>

#include "BlockTable.h"
#include "Models.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ipblocks::BlockTable table = ipblocks::BuildBlockTable(text);
    const ipblocks::model::Table expected = ipblocks::model::BuildBlockTable(text);
    using Kind = ipblocks::model::Table::Kind;
    switch (expected.kind) {
        case Kind::Nothing:
            Check(std::holds_alternative<ipblocks::Nothing>(table));
            break;
        case Kind::Error: {
            const auto* error = std::get_if<ipblocks::ConversionError>(&table);
            Check(error && error->Field == expected.errorField);
            Check(error->Message() == "'" + expected.errorField + "' is not a valid integer value");
            break;
        }
        case Kind::Rows: {
            const auto* rows = std::get_if<ipblocks::BlockRows>(&table);
            Check(rows != nullptr);
            for (std::size_t i = 0; i < rows->size(); ++i) {
                const ipblocks::BlockRow row = (*rows)[i];
                const ipblocks::model::Row& want = expected.rows[i];
                Check(row.BlockSize == want.size && row.StartIp == want.start &&
                      row.EndIp == want.end && row.SubnetMask == want.mask &&
                      row.BroadcastIp == want.broadcast);
            }
            break;
        }
    }
    return 0;
}
