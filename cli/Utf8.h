// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ipblocks::cli {

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or 0 when it
// is ill-formed. On 0, `*skip` is the length of its maximal ill-formed subpart
// (at least 1): the bytes that one U+FFFD stands for.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t* skip) noexcept;

// True when `bytes` can stand between JSON quotes as they are: printable
// ASCII other than '"' and '\\'.
bool IsPlainJson(std::string_view bytes) noexcept;

// Appends `bytes` as a JSON string, quotes included. Ill-formed UTF-8 becomes
// U+FFFD, so the result is valid JSON for any input.
void AppendJsonString(std::string& out, std::string_view bytes);

// Columns a terminal gives `bytes`: wide East Asian characters count two,
// everything else (ill-formed bytes included) one.
std::size_t DisplayWidth(std::string_view bytes) noexcept;

}  // namespace ipblocks::cli
