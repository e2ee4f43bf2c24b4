// SPDX-License-Identifier: MIT
// ExtractField with any separator, terminator, index and text, against the
// plain character walk.
#include <cstdlib>
#include <cstring>

#include "DovoLib.h"
#include "Models.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout: separator length (0-2), terminator length (0-2), 4 index bytes,
    // the separator and terminator bytes, then the text.
    if (size < 6) return 0;
    const std::size_t separatorLength = data[0] % 3, terminatorLength = data[1] % 3;
    std::int32_t index = 0;
    std::memcpy(&index, data + 2, sizeof index);
    if (data[0] & 0x80) index %= 8;  // small indexes are the interesting ones
    const std::size_t head = 6 + separatorLength + terminatorLength;
    if (size < head) return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string_view separator(bytes + 6, separatorLength);
    const std::string_view terminator(bytes + 6 + separatorLength, terminatorLength);
    const std::string_view text(bytes + head, size - head);

    if (ipblocks::ExtractField(text, separator, terminator, index) !=
        ipblocks::model::ExtractField(text, separator, terminator, index)) {
        std::abort();
    }
    return 0;
}
