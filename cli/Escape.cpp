// SPDX-License-Identifier: MIT
#include "Escape.h"

#include "Utf8.h"

namespace ipblocks::cli {

namespace {

// Turns arbitrary input bytes into text that fits inside a JSON string, a TSV cell or a terminal
// line. The IsPlain functions scan a text once and EscapeFor picks from them, so that WriteEscaped
// can send a plain text straight to Output; other text is escaped piece by piece in a small
// buffer. AppendBackslashEscape holds the four escapes the three forms share, and its callers deal
// with what it refuses. No state is kept between calls.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr char kHex[] = "0123456789abcdef";

// `prefix` and the byte in two hex digits: \xHH, or \u00HH after "\\u00".
void AppendHexEscape(std::string& out, const char* prefix, unsigned char byte) {
    out += prefix;
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// DEL (0x7F) counts as plain: JSON demands escapes only below 0x20 and for the quote and the
// backslash. Bytes from 0x80 up are not plain because their UTF-8 must be checked first.
bool IsPlainJsonByte(unsigned char c) noexcept {
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

}  // namespace

bool IsPlainJson(std::string_view bytes) noexcept {
    for (char c : bytes) {
        if (!IsPlainJsonByte(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

void AppendJsonString(std::string& out, std::string_view bytes) {
    out += '"';
    AppendJsonEscaped(out, bytes);
    out += '"';
}

void AppendJsonEscaped(std::string& out, std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Copy the longest run that needs no attention in one go.
        std::size_t plain = i;
        while (plain < bytes.size() && IsPlainJsonByte(static_cast<unsigned char>(bytes[plain]))) {
            ++plain;
        }
        out.append(bytes.data() + i, plain - i);
        i = plain;
        if (i == bytes.size()) break;

        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            // Utf8SequenceLength gives 0 for an ill-formed start and sets skip to the bytes to
            // pass over; the loop advances only if skip is at least 1. The whole skipped stretch
            // becomes one replacement character.
            std::size_t skip = 0;
            const std::size_t length = Utf8SequenceLength(bytes.substr(i), &skip);
            if (length > 0) {
                out.append(bytes.data() + i, length);
                i += length;
            } else {
                out.append(kReplacement);
                i += skip;
            }
            continue;
        }
        if (!AppendBackslashEscape(out, static_cast<char>(c))) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                default:
                    AppendHexEscape(out, "\\u00", c);
            }
        }
        ++i;
    }
}

bool AppendBackslashEscape(std::string& out, char c) {
    switch (c) {
        case '\t':
            out += "\\t";
            return true;
        case '\n':
            out += "\\n";
            return true;
        case '\r':
            out += "\\r";
            return true;
        case '\\':
            out += "\\\\";
            return true;
        default:
            return false;
    }
}

bool IsPlainVisible(std::string_view bytes) noexcept {
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A well-formed character beyond ASCII holds a byte from 0x80 to 0xBF, so it fails here
        // even when AppendVisible would copy it unchanged, as with C3 A9. False means that the
        // text needs a closer look, not that it will change.
        if (byte < 0x20 || byte == 0x7F || c == '\\' || (byte >= 0x80 && byte <= 0xC2))
            return false;
    }
    return true;
}

void AppendVisible(std::string& out, std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            std::size_t skip = 0;
            const std::size_t length = Utf8SequenceLength(bytes.substr(i), &skip);
            const unsigned char second = length == 2 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
            if (c == 0xC2 && second >= 0x80 && second <= 0x9F) {
                AppendHexEscape(out, "\\u00", second);
                i += 2;
            } else if (length > 0) {
                out.append(bytes.data() + i, length);
                i += length;
            } else {
                for (std::size_t end = i + skip; i < end; ++i) {
                    const auto byte = static_cast<unsigned char>(bytes[i]);
                    // In ill-formed text a byte up to 0x9F could act as a C1 control, so 0x9b is
                    // written \x9b; higher bytes are passed on unchanged.
                    if (byte <= 0x9F) {
                        AppendHexEscape(out, "\\x", byte);
                    } else {
                        out += static_cast<char>(byte);
                    }
                }
            }
            continue;
        }
        // Escaping the backslash itself keeps a typed \x1b, written \\x1b, distinct from a real
        // escape byte, written \x1b.
        if (!AppendBackslashEscape(out, static_cast<char>(c))) {
            if (c < 0x20 || c == 0x7F)
                AppendHexEscape(out, "\\x", c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
}

bool IsPlainTsv(std::string_view bytes) noexcept {
    return bytes.find_first_of("\t\n\r\\") == std::string_view::npos;
}

void AppendTsvEscaped(std::string& out, std::string_view bytes) {
    for (char c : bytes) {
        if (!AppendBackslashEscape(out, c)) out += c;
    }
}

Escape EscapeFor(Escape format, std::string_view bytes) noexcept {
    switch (format) {
        case Escape::Json:
            return IsPlainJson(bytes) ? Escape::None : Escape::Json;
        case Escape::Tsv:
            return IsPlainTsv(bytes) ? Escape::None : Escape::Tsv;
        case Escape::Visible:
            return IsPlainVisible(bytes) ? Escape::None : Escape::Visible;
        default:
            return Escape::None;
    }
}

void WriteEscaped(Output& out, std::string_view bytes, Escape escape) {
    if (escape == Escape::None) {
        out.Append(bytes);
        return;
    }
    std::string piece;
    while (!bytes.empty()) {
        // PieceEnd must return at least 1 for a non-empty text, or the loop would not end. A cut
        // inside a UTF-8 character would make both halves ill-formed and turn them into
        // replacement characters in JSON.
        const std::size_t end = PieceEnd(bytes, Output::kThreshold);
        piece.clear();
        switch (escape) {
            case Escape::Json:
                AppendJsonEscaped(piece, bytes.substr(0, end));
                break;
            case Escape::Tsv:
                AppendTsvEscaped(piece, bytes.substr(0, end));
                break;
            default:
                AppendVisible(piece, bytes.substr(0, end));
        }
        out.Append(piece);
        bytes.remove_prefix(end);
    }
}

std::size_t VisibleWidth(std::string_view bytes) {
    if (IsPlainVisible(bytes)) return DisplayWidth(bytes);
    std::size_t width = 0;
    std::string piece;
    while (!bytes.empty()) {
        const std::size_t end = PieceEnd(bytes, Output::kThreshold);
        piece.clear();
        AppendVisible(piece, bytes.substr(0, end));
        width += DisplayWidth(piece);
        bytes.remove_prefix(end);
    }
    return width;
}

}  // namespace ipblocks::cli
