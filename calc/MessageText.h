// SPDX-License-Identifier: MIT
#pragma once

// How messages name a text and how they end: the rules every message of the
// tool and the window follows.

#include <cstddef>
#include <string>
#include <string_view>

namespace ipblocks {

// How much of a text a message shows by default, and the `shown` that shows
// a text whole.
inline constexpr std::size_t kShownInMessage = 64;
inline constexpr std::size_t kShownWhole = std::string_view::npos;

// The text in single quotes as a message names it: whole when it has at most
// `shown` bytes, otherwise its first `shown` bytes and "..." inside the
// quotes ("'2001:db8::...'"). The bytes are not escaped nor cut at a
// character: that is the writer's business.
[[nodiscard]] std::string Quoted(std::string_view text, std::size_t shown = kShownInMessage);

// The tool's rule: a message ends with a full stop, one added unless the last
// byte already is one (an empty message becomes ".").
[[nodiscard]] std::string Sentence(std::string_view message);

// The error box's rule: a full stop is added when the last character sorts
// after "." (bytes compared unsigned), so none follows "!", ")" or a quote,
// and none is added to an empty message.
[[nodiscard]] std::string WithFullStop(std::string_view message);

}  // namespace ipblocks
