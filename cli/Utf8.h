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

// Where to end a piece of `bytes` of at most `limit` bytes (limit > 0) so
// that no well-formed sequence is cut: escaping the pieces one by one gives
// what escaping the whole would.
std::size_t PieceEnd(std::string_view bytes, std::size_t limit) noexcept;

// Columns a terminal gives `bytes`: wide East Asian characters count two,
// everything else (each ill-formed subpart included) one.
std::size_t DisplayWidth(std::string_view bytes) noexcept;

}  // namespace ipblocks::cli
