// SPDX-License-Identifier: MIT
#pragma once

// Every escape the tool writes, for JSON, TSV and terminals: the one place
// that decides how a byte of the input reaches the output.

#include <cstddef>
#include <string>
#include <string_view>

#include "Output.h"

namespace ipblocks::cli {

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

// True when `bytes` need no escaping in a TSV cell.
bool IsPlainTsv(std::string_view bytes) noexcept;

// Appends `bytes` with tab, line feed, carriage return and backslash written
// \t, \n, \r and \\, so that every TSV line keeps its columns.
void AppendTsvEscaped(std::string& out, std::string_view bytes);

enum class Escape { None, Json, Tsv, Visible };

// The escape `bytes` need where `format` is written: Escape::None when they
// are plain.
[[nodiscard]] Escape EscapeFor(Escape format, std::string_view bytes) noexcept;

// `bytes` escaped as `escape` asks, a piece at a time, so that a long text is
// never held escaped as a whole.
void WriteEscaped(Output& out, std::string_view bytes, Escape escape);

// Columns `bytes` take once escaped for a terminal, measured a piece at a time.
[[nodiscard]] std::size_t VisibleWidth(std::string_view bytes);

}  // namespace ipblocks::cli
