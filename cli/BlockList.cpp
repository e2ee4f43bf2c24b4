// SPDX-License-Identifier: MIT
#include "BlockList.h"

#include <cerrno>
#include <cstring>

#include "InputFile.h"
#include "LineReader.h"
#include "modes/Common.h"

namespace ipblocks::cli {

namespace {

bool AddItem(std::string_view text, const AddSpan& add, std::string& message) {
    text = Trimmed(text);
    if (text.empty()) return true;
    IpAddress first, last;
    std::string_view zone;
    if (!ReadSpan(text, first, last, zone, message)) return false;
    add(first, last, zone);
    return true;
}

bool ReadListFile(std::string_view option, const std::string& path, const AddSpan& add,
                  std::string& message) {
    const int fd = OpenInputFile(path);
    if (fd < 0) {
        message = Join({option, ": ", path, ": ", std::strerror(errno)});
        return false;
    }
    LineReader reader(fd, nullptr);
    std::size_t number = 0;
    bool read = true;
    for (std::string_view line; read && reader.Next(line);) {
        ++number;
        if (!AddItem(line.substr(0, line.find_first_of("#;")), add, message)) {
            message = Join({option, ": ", path, ":", std::to_string(number), ": ", message});
            read = false;
        }
    }
    if (read && reader.error() != 0) {
        message = Join({option, ": ", path, ": ", std::strerror(reader.error())});
        read = false;
    }
    CloseInputFile(fd);
    return read;
}

}  // namespace

bool ReadBlockList(std::string_view list, const AddBlock& add, std::string& message) {
    return ReadSpanList(
        list, "--in",
        [&](const IpAddress& first, const IpAddress& last, std::string_view zone) {
            for (const CidrBlock& block : CoverAddresses(first, last)) add(block, zone);
        },
        message);
}

bool ReadSpanList(std::string_view list, std::string_view option, const AddSpan& add,
                  std::string& message) {
    for (std::size_t number = 1;; ++number) {
        const std::size_t comma = list.find(',');
        const std::string_view item = Trimmed(list.substr(0, comma));
        if (item.starts_with('@')) {
            if (!ReadListFile(option, std::string(item.substr(1)), add, message)) return false;
        } else if (!AddItem(item, add, message)) {
            message = Join({option, ": item ", std::to_string(number), ": ", message});
            return false;
        }
        if (comma == std::string_view::npos) return true;
        list.remove_prefix(comma + 1);
    }
}

}  // namespace ipblocks::cli
