// SPDX-License-Identifier: MIT
// The tool's line reading and JSON writing: arbitrary bytes as standard
// input, split as the model splits them; every output line of every mode
// must parse as JSON and give back its input (ill-formed UTF-8 as U+FFFD).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "BlockList.h"
#include "BlockTable.h"
#include "LineReader.h"
#include "Models.h"
#include "Output.h"
#include "modes/Aggregate.h"
#include "modes/Block.h"
#include "modes/Hosts.h"
#include "modes/In.h"
#include "modes/List.h"
#include "modes/Range.h"
#include "modes/Split.h"
#include "modes/Table.h"
#include "writers/JsonWriter.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// A strict JSON reader: enough to parse one value and pull out the "input"
// member of the top-level object as code points.
class Json {
public:
    explicit Json(std::string_view text) : text_(text) {}

    bool ParseDocument(std::u32string* input) {
        input_ = input;
        depth_ = 0;
        return Value(true) && (Skip(), pos_ == text_.size());
    }

private:
    void Skip() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }
    bool Eat(char c) {
        Skip();
        if (pos_ < text_.size() && text_[pos_] == c) return ++pos_, true;
        return false;
    }
    bool Value(bool top) {
        Skip();
        if (pos_ >= text_.size() || ++depth_ > 16) return false;
        const char c = text_[pos_];
        bool ok = false;
        if (c == '{')
            ok = Object(top);
        else if (c == '[')
            ok = Array();
        else if (c == '"')
            ok = String(nullptr);
        else
            ok = Literal();
        --depth_;
        return ok;
    }
    bool Object(bool top) {
        ++pos_;
        if (Eat('}')) return true;
        do {
            Skip();
            std::u32string key;
            if (!String(&key) || !Eat(':')) return false;
            if (top && key == U"input") {
                Skip();
                if (!String(input_)) return false;
            } else if (!Value(false)) {
                return false;
            }
        } while (Eat(','));
        return Eat('}');
    }
    bool Array() {
        ++pos_;
        if (Eat(']')) return true;
        do {
            if (!Value(false)) return false;
        } while (Eat(','));
        return Eat(']');
    }
    bool Literal() {
        for (std::string_view word : {"true", "false", "null"}) {
            if (text_.substr(pos_, word.size()) == word) return pos_ += word.size(), true;
        }
        // Whole numbers (prefix lengths) are all the tool writes.
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ > start && (text_[start] != '0' || pos_ == start + 1);
    }
    bool String(std::u32string* out) {
        if (pos_ >= text_.size() || text_[pos_] != '"') return false;
        ++pos_;
        std::string raw;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c < 0x20) return false;
            if (c != '\\') {
                raw.push_back(text_[pos_++]);
                continue;
            }
            if (++pos_ >= text_.size()) return false;
            const char e = text_[pos_++];
            const std::string_view simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
            if (const auto k = simple.find(e); k != std::string_view::npos) {
                raw.push_back(meaning[k]);
            } else if (e == 'u' && pos_ + 4 <= text_.size()) {
                const unsigned long cp =
                    std::strtoul(std::string(text_.substr(pos_, 4)).c_str(), nullptr, 16);
                pos_ += 4;
                if (cp >= 0x80) return false;  // the writer escapes only control characters
                raw.push_back(static_cast<char>(cp));
            } else {
                return false;
            }
        }
        if (pos_ >= text_.size()) return false;
        ++pos_;
        const std::u32string decoded = ipblocks::model::DecodeUtf8(raw);
        if (decoded.find(U'\xFFFD') != std::u32string::npos &&
            raw.find("\xEF\xBF\xBD") == std::string::npos) {
            return false;  // raw bytes that are not UTF-8: not JSON text
        }
        if (out) *out = decoded;
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::u32string* input_ = nullptr;
};

std::vector<std::string> ModelLines(std::string_view input) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : input) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) {
        if (line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // A UTF-8 byte-order mark that starts the input is no part of its line.
    if (!lines.empty() && lines[0].starts_with("\xEF\xBB\xBF")) lines[0].erase(0, 3);
    return lines;
}

// Every mode's records for one input, written as JSON into one stream (an
// Output a line would cost more than the line), then read back line by line:
// each must parse and give back the input it was written for.
class JsonLines {
public:
    JsonLines() : stream_(open_memstream(&written_, &length_)), out_(stream_), writer_(out_) {
        ::Check(stream_ != nullptr);
    }

    void Write(const ipblocks::cli::Layout& layout, const ipblocks::cli::Record& record) {
        writer_.Write(layout, record);
        inputs_.emplace_back(!layout.outcome.empty(), std::string(record.input));
    }

    void Check() {
        out_.Flush();
        std::fclose(stream_);
        const std::string out(written_, length_);
        std::free(written_);
        std::size_t start = 0;
        for (const auto& [hasInput, line] : inputs_) {
            const std::size_t end = out.find('\n', start);
            ::Check(end != std::string::npos);
            std::u32string input;
            ::Check(Json(std::string_view(out).substr(start, end - start)).ParseDocument(&input));
            if (hasInput) ::Check(input == ipblocks::model::DecodeUtf8(line));
            start = end + 1;
        }
        ::Check(start == out.size());
    }

private:
    char* written_ = nullptr;
    std::size_t length_ = 0;
    std::FILE* stream_;
    ipblocks::cli::Output out_;
    ipblocks::cli::JsonWriter writer_;
    std::vector<std::pair<bool, std::string>> inputs_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("stdin", 0);
    Check(fd >= 0 && ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0);
    Check(write(fd, data, size) == static_cast<ssize_t>(size) && lseek(fd, 0, SEEK_SET) == 0);

    const std::vector<std::string> expected =
        ModelLines({reinterpret_cast<const char*>(data), size});
    ipblocks::cli::LineReader reader(fd, nullptr);
    ipblocks::cli::Aggregator aggregator;
    JsonLines json;
    static ipblocks::cli::Membership membership = [] {
        ipblocks::cli::Membership loaded;
        std::string message;
        Check(loaded.Load("10.0.0.0/8,10.1.0.0/16,192.0.2.7,2001:db8::/32,::/0,fe80::%eth0/64",
                          message));
        return loaded;
    }();
    std::string_view line;
    std::size_t count = 0;
    while (reader.Next(line)) {
        Check(count < expected.size() && line == expected[count]);
        ++count;

        using namespace ipblocks::cli;
        RowsProducer rows(false);
        const auto outcome = ipblocks::ComputeBlocks(line);
        json.Write(rows.layout(), rows.Make(line, outcome));
        BlockProducer block;
        json.Write(BlockProducer::layout(), block.Make(line));
        RangeProducer range;
        json.Write(RangeProducer::layout(), range.Make(line));
        // Split a block into a few subnets: up to 16 of them.
        if (const auto parsed = ipblocks::ParseCidrBlock(line);
            std::holds_alternative<ipblocks::CidrBlock>(parsed)) {
            const auto& cidr = std::get<ipblocks::CidrBlock>(parsed);
            SplitProducer split(
                std::min(cidr.address.Bits(), cidr.prefixLength + static_cast<int>(size % 5)));
            json.Write(SplitProducer::layout(), split.Make(line));
        }
        // A short listing: each address the one after the one before, and
        // the last the same when it is asked for first.
        ListProducer list;
        if (const Record listed = list.Make(line); listed.items.count <= 64) {
            const auto get = [&listed](std::size_t i) {
                Cell cell;
                listed.items.get(listed.items.context, i, &cell);
                return std::string(cell.text);
            };
            const std::string last = listed.items.count ? get(listed.items.count - 1) : "";
            ipblocks::IpAddress previous{};
            std::string text;
            for (std::size_t i = 0; i < listed.items.count; ++i) {
                text = get(i);
                const auto parsed = ipblocks::ParseZonedAddress(text);
                Check(std::holds_alternative<ipblocks::ZonedAddress>(parsed));
                const auto address = std::get<ipblocks::ZonedAddress>(parsed).address;
                Check(i == 0 || (address.low == previous.low + 1 &&
                                 address.high == previous.high + (address.low == 0 ? 1 : 0)));
                previous = address;
            }
            Check(text == last);
            json.Write(ListProducer::layout(), listed);
        }
        HostsProducer hosts({size % 7 + 1, size % 300 + 1, 2});
        hosts.Plan(line,
                   [&](const Layout& layout, const Record& record) { json.Write(layout, record); });
        json.Write(Membership::layout(), membership.Make(line));
        // --in: the fast reader finds what inet_pton's does, and the filter
        // matches where the record does, counting every address or the first.
        const auto found = [&line]<class Reader>(Reader) {
            std::vector<std::pair<std::size_t, std::size_t>> spans;
            ScanAddresses<Reader>(line, [&](const FoundAddress& address) {
                spans.emplace_back(address.begin, address.end);
                return false;
            });
            return spans;
        };
        Check(found(FastReader{}) == found(PlainReader{}));
        for (const bool firstOnly : {false, true}) {
            membership.SetFirstOnly(firstOnly);
            Check(membership.Holds(line) ==
                  (membership.Make(line).outcome == Record::Outcome::Answer));
        }
        membership.SetFirstOnly(false);
        std::string message;
        aggregator.Add(line, message);
    }
    Check(count == expected.size());
    // --except and --common split the union: what is left and what is kept
    // count up to it, and nothing left is in LIST; their counts are JSON.
    {
        using namespace ipblocks::cli;
        static const ZonedSet list = [] {
            ZonedSet read;
            std::string message;
            Check(ReadSpanList(
                "10.0.0.0/8,10.1.0.0/16,192.0.2.7,2001:db8::/32,fe80::%eth0/64,255.255.255.255",
                "--except",
                [&](const ipblocks::IpAddress& first, const ipblocks::IpAddress& last,
                    std::string_view zone) { read.Add(first, last, zone); },
                message));
            return read;
        }();
        ZonedSet left = aggregator.set(), kept = aggregator.set();
        left.Subtract(list);
        kept.Intersect(list);
        for (const bool v6 : {false, true}) {
            ipblocks::AddressCount both = left.Count(v6);
            both += kept.Count(v6);
            Check(both == aggregator.set().Count(v6));
        }
        ZonedSet overlap = left;
        overlap.Intersect(list);
        Check(overlap.Count(false) == ipblocks::AddressCount{} &&
              overlap.Count(true) == ipblocks::AddressCount{});
        CountProducer counter;
        json.Write(CountProducer::layout(), counter.Make(left));
    }
    json.Check();
    // The union's ranges, in order, apart from each other: each starts past
    // the address after the one before it.
    std::optional<ipblocks::IpAddress> end;
    aggregator.ForEachRange([&](const ipblocks::IpAddress& first, const ipblocks::IpAddress& last,
                                std::string_view zone) {
        Check(first.v6 == last.v6 && !ipblocks::Less(last, first));
        if (end && zone.empty() && end->v6 == first.v6) {
            ipblocks::IpAddress after = *end;
            if (++after.low == 0) ++after.high;
            Check(ipblocks::Less(after, first));
        }
        end = zone.empty() ? std::optional(last) : std::nullopt;
    });
    // The union: one block a record, each written as its network, with its
    // zone id if it has one.
    aggregator.Finish([&](const ipblocks::cli::Record& record) {
        Check(record.fields.size() == 3);
        const auto parsed = ipblocks::ParseZonedBlock(record.fields[0].text);
        Check(std::holds_alternative<ipblocks::ZonedBlock>(parsed));
        const auto& block = std::get<ipblocks::ZonedBlock>(parsed).block;
        Check(ipblocks::NetworkAddress(block) == block.address);
    });
    return 0;
}
