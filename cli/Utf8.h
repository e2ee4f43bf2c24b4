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

// True when `bytes` can stand between JSON quotes as they are: printable
// ASCII other than '"' and '\\'.
bool IsPlainJson(std::string_view bytes) noexcept;

// Appends `bytes` escaped for the inside of a JSON string (no quotes).
// Ill-formed UTF-8 becomes U+FFFD, so the result is valid JSON for any input.
void AppendJsonEscaped(std::string& out, std::string_view bytes);

// Appends `bytes` as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view bytes);

// Appends tab, line feed, carriage return or backslash as \t, \n, \r or
// \\, as JSON, --tsv and AppendVisible all write them; false for any other
// character, which it leaves to the caller.
bool AppendBackslashEscape(std::string& out, char c);

// True when `bytes` can go to a terminal as they are: no control character
// and no backslash (see AppendVisible).
bool IsPlainVisible(std::string_view bytes) noexcept;

// Appends `bytes` as a terminal may show them: tab, line feed, carriage
// return and backslash as \t, \n, \r and \\ (as --tsv writes them), other
// control characters as \xHH, and C1 controls (U+0080 to U+009F, or such a
// byte that is not part of UTF-8) as \u00HH or \xHH, so that no text can
// move the cursor, retitle or clear the terminal.
void AppendVisible(std::string& out, std::string_view bytes);

// Columns a terminal gives `bytes`: wide East Asian characters count two,
// everything else (each ill-formed subpart included) one.
std::size_t DisplayWidth(std::string_view bytes) noexcept;

}  // namespace ipblocks::cli
