// SPDX-License-Identifier: MIT
#include "modes/In.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "BlockList.h"
#include "Options.h"
#include "modes/Mode.h"

namespace ipblocks::cli {

// --in.

namespace {

constexpr Column kMembershipFields[] = {
    {"address", "Address", kInJson | kInTsv},
    {"block", "Block", kInJson | kInTsv},
};
constexpr Layout kMembershipLayout{
    "matched", "unmatched", kMembershipFields, {}, {}, TableStyle::Lines, false, true};

bool SameBlock(const CidrBlock& a, const CidrBlock& b) {
    return a.address == b.address && a.prefixLength == b.prefixLength;
}

bool BlockLess(const CidrBlock& a, const CidrBlock& b) {
    if (a.address != b.address) return Less(a.address, b.address);
    return a.prefixLength < b.prefixLength;
}

// RFC 6874's characters of a zone id (its "unreserved"): where a zone in a
// line ends.
bool IsZoneByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The zone id of an IPv6 address that ends at `end` in the line: what
// follows a '%' there, less the full stops that end a sentence; none when it
// is longer than a zone can be.
std::string_view ZoneAt(std::string_view line, std::size_t end) {
    if (end >= line.size() || line[end] != '%') return {};
    std::size_t stop = end + 1;
    while (stop < line.size() && IsZoneByte(line[stop])) ++stop;
    std::string_view zone = line.substr(end + 1, stop - end - 1);
    while (!zone.empty() && zone.back() == '.') zone.remove_suffix(1);
    return zone.size() <= kLongestZone ? zone : std::string_view();
}

// An IPv4-mapped address (::ffff:0:0/96) stands for an IPv4 node.
bool IsMapped(const IpAddress& address) {
    return address.v6 && address.high == 0 && (address.low >> 32) == 0xFFFF;
}

IpAddress MappedIpv4(const IpAddress& address) {
    return {false, 0, address.low & 0xFFFFFFFF};
}

// a <= b, without a branch.
bool AtOrBelow(std::uint32_t a, std::uint32_t b) {
    return a <= b;
}

template <class U128>
bool AtOrBelow(const U128& a, const U128& b) {
    return (a.high < b.high) | ((a.high == b.high) & (a.low <= b.low));
}

// The number after `n`: false when it wraps round to 0.
bool Next(std::uint32_t n, std::uint32_t& next) {
    next = n + 1;
    return next != 0;
}

template <class U128>
bool Next(const U128& n, U128& next) {
    next = {n.low == ~std::uint64_t{0} ? n.high + 1 : n.high, n.low + 1};
    return next.high != 0 || next.low != 0;
}

}  // namespace

const Layout& Membership::layout() {
    return kMembershipLayout;
}

void Membership::Insert(CidrBlock block, std::string_view zone) {
    block.address = NetworkAddress(block);
    Blocks& into = zone.empty() ? blocks_ : zones_[std::string(zone)];
    into.networks.push_back(block);
}

bool Membership::Load(std::string_view list, std::string& message) {
    if (!ReadBlockList(
            list, [this](const CidrBlock& block, std::string_view zone) { Insert(block, zone); },
            message))
        return false;
    if (blocks_.networks.empty() && zones_.empty()) {
        message = "--in names no block";
        return false;
    }
    Sort(blocks_);
    for (auto& [zone, blocks] : zones_) Sort(blocks);
    return true;
}

void Membership::Sort(Blocks& blocks) {
    auto& networks = blocks.networks;
    std::sort(networks.begin(), networks.end(), BlockLess);
    networks.erase(std::unique(networks.begin(), networks.end(), SameBlock), networks.end());
    for (const CidrBlock& block : networks) {
        const IpAddress first = block.address, last = LastAddress(block);
        if (!first.v6) {
            AddSpan(blocks.spans4, static_cast<std::uint32_t>(first.low),
                    static_cast<std::uint32_t>(last.low));
        } else {
            AddSpan(blocks.spans6, U128{first.high, first.low}, U128{last.high, last.low});
        }
        blocks.longest.Add(block);
    }
    blocks.longest.Build();
    networks = {};  // the index holds them now
}

// In address order, a span that starts inside the one before it, or right
// after it, is merged into it.
template <class Number>
void Membership::AddSpan(Spans<Number>& spans, const Number& start, const Number& end) {
    Number after{};
    if (!spans.starts.empty() && (AtOrBelow(start, spans.ends.back()) ||
                                  (Next(spans.ends.back(), after) && AtOrBelow(start, after)))) {
        if (!AtOrBelow(end, spans.ends.back())) spans.ends.back() = end;
        return;
    }
    spans.starts.push_back(start);
    spans.ends.push_back(end);
}

// Whether a span holds `number`. The search for the last span that starts
// at or before it has no branch but its loop's: with a long LIST its steps
// cost cache lines, not mispredicted jumps.
template <class Number>
bool Membership::InSpans(const Spans<Number>& spans, const Number& number) {
    const auto& starts = spans.starts;
    if (starts.empty() || !AtOrBelow(starts[0], number)) return false;
    // starts[base] <= number, and the last such start is in [base, base + n).
    std::size_t base = 0;
    for (std::size_t n = starts.size(); n > 1;) {
        const std::size_t half = n / 2;
        base = AtOrBelow(starts[base + half], number) ? base + half : base;
        n -= half;
    }
    return AtOrBelow(number, spans.ends[base]);
}

const CidrBlock* Membership::Longest(const Blocks& blocks, const IpAddress& address) {
    return blocks.longest.Longest(address);
}

bool Membership::Inside(const Blocks& blocks, const IpAddress& address) {
    if (!address.v6) return InSpans(blocks.spans4, static_cast<std::uint32_t>(address.low));
    return InSpans(blocks.spans6, U128{address.high, address.low});
}

bool Membership::Inside(std::string_view line, const FoundAddress& found) const {
    const IpAddress& address = found.address;
    if (Inside(blocks_, address)) return true;
    if (!address.v6) return false;
    if (!zones_.empty()) {
        const std::string_view zone = ZoneAt(line, found.end);
        if (const auto blocks = zone.empty() ? zones_.end() : zones_.find(zone);
            blocks != zones_.end() && Inside(blocks->second, address))
            return true;
    }
    return IsMapped(address) && Inside(blocks_, MappedIpv4(address));
}

bool Membership::Describe(std::string_view line, const FoundAddress& found, Record& record) {
    const IpAddress& address = found.address;
    const CidrBlock* block = Longest(blocks_, address);
    std::string_view zone, blockZone;
    if (address.v6) {
        zone = ZoneAt(line, found.end);
        // The longest block of the zone, or one without a zone as long.
        if (const auto blocks = zone.empty() ? zones_.end() : zones_.find(zone);
            blocks != zones_.end()) {
            const CidrBlock* zoned = Longest(blocks->second, address);
            if (zoned && (!block || zoned->prefixLength >= block->prefixLength)) {
                block = zoned;
                blockZone = blocks->first;
            }
        }
        if (!block && IsMapped(address)) block = Longest(blocks_, MappedIpv4(address));
    }
    if (!block) return false;  // never, for an address inside: its blocks hold it
    address_.Set(address, zone);
    cells_ = {address_.cell(),
              blockZone.empty()
                  ? Cell::Text({block_.data(), WriteCidr(*block, block_.data())})
                  : Cell::Text({block_.data(), WriteCidr(*block, blockZone, block_.data())}, true)};
    record.outcome = Record::Outcome::Answer;
    record.fields = cells_;
    return true;
}

bool Membership::Holds(std::string_view line) const {
    bool inside = false;
    ScanAddresses<FastReader>(line, [&](const FoundAddress& found) {
        inside = Inside(line, found);
        return inside || firstOnly_;
    });
    return inside;
}

Record Membership::Make(std::string_view line) {
    Record record;
    record.input = line;
    record.outcome = Record::Outcome::Nothing;
    ScanAddresses<FastReader>(line, [&](const FoundAddress& found) {
        return (Inside(line, found) && Describe(line, found, record)) || firstOnly_;
    });
    return record;
}

namespace {

// -c's count, one number in every format: {"count":N} in JSON.
constexpr Column kCountFields[] = {{"count", "Count"}};
constexpr Layout kCountLayout{"", "nothing", kCountFields, {}, {}, TableStyle::Lines, false};

// The lines -v selects or not, as grep picks them; JSON without -v gives
// every line its outcome.
class InMode final : public Mode {
public:
    explicit InMode(const Options& options)
        : options_(options),
          // A record names the longest block that holds the line's address:
          // it is made only where it is written. A filter or a count needs
          // to know only whether the line is inside.
          written_(!options.count && (options.format == Format::Json ||
                                      (options.format == Format::Tsv && !options.invert))) {
        membership_.SetFirstOnly(options.firstOnly);
    }

    bool Start(std::string& message) override { return membership_.Load(options_.inList, message); }

    // A missing FILE that reads as a block was typed after LIST without
    // the comma that would have joined it.
    std::string MissingFileHint(std::string_view name) const override {
        IpAddress first, last;
        std::string_view zone;
        std::string message;
        if (!ReadSpan(name, first, last, zone, message)) return {};
        return Join({"; a block to look for belongs in LIST, after a comma: --in LIST,", name});
    }

    void Take(std::string_view text, Origin origin, Sink& sink) override {
        Record record;
        const bool matched =
            written_ ? (record = membership_.Make(text)).outcome == Record::Outcome::Answer
                     : membership_.Holds(text);
        const bool selected = matched != options_.invert;
        selected_ += selected ? 1 : 0;
        if (options_.count || (!selected && (options_.invert || options_.format != Format::Json)))
            return;
        if (written_) {
            sink.Write(Membership::layout(), record, origin);
        } else {
            sink.WriteLine(text);  // as grep prints it
        }
    }

    void End(Sink& sink) override {
        if (!options_.count) return;
        const Cell count[] = {Cell::Number(static_cast<std::int64_t>(selected_))};
        Record record;
        record.fields = count;
        sink.Write(kCountLayout, record, {"count", 0});
    }

    // grep's: 0 when a line was printed (or counted), 1 when none was.
    int Status(bool) const override { return selected_ > 0 ? kAllRead : kConversionError; }

private:
    const Options& options_;
    const bool written_;
    Membership membership_;
    std::uint64_t selected_ = 0;  // the lines that are printed or counted
};

}  // namespace

std::unique_ptr<Mode> MakeInMode(const Options& options) {
    return std::make_unique<InMode>(options);
}

}  // namespace ipblocks::cli
