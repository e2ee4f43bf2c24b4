// SPDX-License-Identifier: MIT
#include "Modes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AddressRegistry.h"
#include "BlockList.h"
#include "Output.h"
#include "Utf8.h"

namespace ipblocks::cli {

namespace {

bool Less(const IpAddress& a, const IpAddress& b) {
    if (a.v6 != b.v6) return b.v6;
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// b comes right after a, or they overlap: one range.
bool Touches(const IpAddress& last, const IpAddress& first) {
    if (!Less(last, first)) return true;
    IpAddress next = last;
    if (++next.low == 0) ++next.high;
    return next == first;
}

// The error record of `input`, its message kept in `held` (the producer's,
// which the record points into).
Record ErrorRecord(std::string_view input, std::string message, std::string& held) {
    held = std::move(message);
    Record record;
    record.input = input;
    record.outcome = Record::Outcome::Error;
    record.message = held;
    return record;
}

// An address, or an IPv6 one with a zone id; false when it is neither, with
// `message` naming a zone's fault, or left empty for a text that is no
// address at all (each mode words that its own way).
bool ReadAddress(std::string_view text, IpAddress& address, std::string_view& zone,
                 std::string& message) {
    message.clear();
    auto parsed = ParseZonedAddress(text);
    if (const auto* zoned = std::get_if<ZonedAddress>(&parsed)) {
        address = zoned->address;
        zone = zoned->zone;
        return true;
    }
    const std::size_t percent = text.find('%');
    if (percent != std::string_view::npos && ParseIpAddress(text.substr(0, percent)))
        message = std::move(std::get<CidrError>(parsed).message);
    return false;
}

// Whether an address stands on either side of one of the text's dashes
// (less a zone id): a text that is a range, even a faulty one, rather than
// one that merely holds a dash ("not-an-address").
bool HasAddressBesideADash(std::string_view text) {
    for (std::size_t at = text.find('-'); at != std::string_view::npos;
         at = text.find('-', at + 1)) {
        const std::string_view before = Trimmed(text.substr(0, at));
        const std::string_view after = Trimmed(text.substr(at + 1));
        if (ParseIpAddress(before.substr(0, before.find('%'))) ||
            ParseIpAddress(after.substr(0, after.find('%'))))
            return true;
    }
    return false;
}

// The text as a message quotes it: whole, or its first 64 bytes and "...".
std::string QuotedText(std::string_view text) {
    return Join({"'", text.substr(0, 64), text.size() > 64 ? "...'" : "'"});
}

}  // namespace

std::string Join(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (std::string_view part : parts) joined += part;
    return joined;
}

std::string MessageOf(const ConversionError& error) {
    const std::string_view field = error.Field;
    if (field.size() <= kLongestShownField) return error.Message();
    ConversionError shown{std::string(field.substr(0, PieceEnd(field, kLongestShownField)))};
    shown.Field += "\u2026";
    std::string message = shown.Message();
    message += "; the field has ";
    message += std::to_string(field.size());
    message += " bytes";
    return message;
}

void AddressText::Set(const IpAddress& address, std::string_view zone) {
    size_ = WriteIpAddress(address, text_.data());
    typed_ = !zone.empty();
    if (typed_) {
        text_[size_++] = '%';
        std::memcpy(text_.data() + size_, zone.data(), zone.size());
        size_ += zone.size();
    }
}

std::size_t WriteCidr(const CidrBlock& block, std::string_view zone, char* text) {
    std::size_t size = WriteCidr(block, text);
    if (zone.empty()) return size;
    char* slash = static_cast<char*>(std::memchr(text, '/', size));
    const std::size_t moved = size + 1 - static_cast<std::size_t>(slash - text);  // the NUL too
    std::memmove(slash + 1 + zone.size(), slash, moved);
    *slash = '%';
    std::memcpy(slash + 1, zone.data(), zone.size());
    return size + 1 + zone.size();
}

// The nine rows.

namespace {

constexpr Column kRowColumns[] = {
    {"blockSize", kColumnHeadings[0], kEverywhere, true},
    {"startIp", kColumnHeadings[1]},
    {"endIp", kColumnHeadings[2]},
    {"subnetMask", kColumnHeadings[3]},
    {"broadcastIp", kColumnHeadings[4]},
    {"prefixLength", "Prefix", kInJson, true},
    {"cidr", "CIDR", kInJson},
};
constexpr Column kRowCidrColumns[] = {
    kRowColumns[0],
    kRowColumns[1],
    kRowColumns[2],
    kRowColumns[3],
    kRowColumns[4],
    {"prefixLength", "Prefix", kEverywhere, true},
    {"cidr", "CIDR", kEverywhere},
};
constexpr Layout kRowsLayout{"rows", "nothing", {}, "rows", kRowColumns, TableStyle::Columns};
constexpr Layout kRowsCidrLayout{"rows", "nothing",       {},
                                 "rows", kRowCidrColumns, TableStyle::Columns};

}  // namespace

const Layout& RowsProducer::layout() const {
    return cidrColumns_ ? kRowsCidrLayout : kRowsLayout;
}

Record RowsProducer::Make(std::string_view input,
                          const std::variant<Nothing, ConversionError, Blocks>& outcome) {
    Record record;
    record.input = input;
    if (std::holds_alternative<Nothing>(outcome)) {
        record.outcome = Record::Outcome::Nothing;
        return record;
    }
    if (const auto* error = std::get_if<ConversionError>(&outcome))
        return ErrorRecord(input, MessageOf(*error), message_);
    blocks_ = &std::get<Blocks>(outcome);
    // The rows' numbers are known; only their prefix must be read, once: a
    // row is a real block where the prefix and its start make an address.
    realPrefix_ = false;
    if (blocks_->Prefix.size() <= 12) {  // "255.255.255." at most
        const auto address = ParseIpAddress(blocks_->Prefix + "0");
        if (address && !address->v6) {
            std::array<char, kLongestAddress> text{};
            prefixSize_ = WriteIpAddress(*address, text.data()) - 1;  // less the "0"
            std::memcpy(prefix_.data(), text.data(), prefixSize_);
            realPrefix_ = true;
        }
    }
    record.items = {kBlockCount, this, &GetRow};
    return record;
}

void RowsProducer::GetRow(void* context, std::size_t i, Cell* cells) {
    auto& self = *static_cast<RowsProducer*>(context);
    const Blocks& blocks = *self.blocks_;
    const Block& block = blocks.Of[i];
    cells[0] = Cell::Text(BlockSizeText(i));
    cells[1] = Cell::Typed(blocks.Prefix, block.Start);
    cells[2] = Cell::Typed(blocks.Prefix, block.End);
    cells[3] = Cell::Text(SubnetMaskText(i));
    cells[4] = Cell::Typed(blocks.Prefix, block.End);
    // Each on its own: a chained assignment copies the first through memory,
    // and reading back what was just stored in pieces stalls.
    cells[5] = Cell{};
    cells[6] = Cell{};
    if (!self.realPrefix_ || block.Start < 0 || block.Start > 255) return;
    const auto length = static_cast<int>(32 - i);
    char* end = self.cidr_.data();
    std::memcpy(end, self.prefix_.data(), self.prefixSize_);
    end += self.prefixSize_;
    end = PutSmallDecimal(end, static_cast<unsigned>(block.Start));
    *end++ = '/';
    end = PutSmallDecimal(end, static_cast<unsigned>(length));
    cells[5] = Cell::Number(length);
    cells[6] = Cell::Text({self.cidr_.data(), static_cast<std::size_t>(end - self.cidr_.data())});
}

// --block.

namespace {

constexpr Column kBlockFields[] = {
    {"", "Network", kInTable},
    {"network", "", kInJson | kInTsv},
    {"prefixLength", "", kInJson | kInTsv},
    {"mask", "Netmask"},
    {"wildcard", "Wildcard"},
    {"broadcast", "Broadcast"},
    {"addresses", "Addresses"},
    {"firstUsable", "First usable"},
    {"lastUsable", "Last usable"},
    {"isNetwork", "Is the network"},
    {"type", "Type"},
    {"reverseZone", "Reverse zone"},
};
constexpr Layout kBlockLayout{"block", "nothing", kBlockFields, {}, {}, TableStyle::Labelled,
                              true,    true};

}  // namespace

const Layout& BlockProducer::layout() {
    return kBlockLayout;
}

Record BlockProducer::Make(std::string_view input) {
    Record record;
    record.input = input;
    const auto fail = [&](std::string message) {
        return ErrorRecord(input, std::move(message), message_);
    };
    const auto parsed = ParseZonedBlock(input);
    if (const auto* error = std::get_if<CidrError>(&parsed)) return fail(error->message);
    const CidrBlock& block = std::get<ZonedBlock>(parsed).block;
    const std::string_view zone = std::get<ZonedBlock>(parsed).zone;

    const BlockFacts facts = DescribeBlock(block);
    network_.Set(facts.network, zone);
    std::array<char, kLongestAddress + 4> cidr{};
    WriteCidr(block, cidr.data());
    cidrText_.assign(cidr.data());
    if (!zone.empty()) {
        cidrText_.insert(cidrText_.find('/'), Join({"%", zone}));
    }
    mask_.Set(facts.mask);
    if (facts.wildcard) wildcard_.Set(*facts.wildcard);
    if (facts.broadcast) broadcast_.Set(*facts.broadcast);
    first_.Set(facts.firstUsable, zone);
    last_.Set(facts.lastUsable, zone);
    addresses_ = facts.addresses;
    const SpecialPurposeEntry* entry = FindSpecialPurpose(block);
    zone_ = ReverseZone(block);

    cells_ = {Cell::Text(cidrText_, !zone.empty()),
              network_.cell(),
              Cell::Number(facts.prefixLength),
              mask_.cell(),
              facts.wildcard ? wildcard_.cell() : Cell{},
              facts.broadcast ? broadcast_.cell() : Cell{},
              Cell::Text(addresses_),
              first_.cell(),
              last_.cell(),
              Cell::Flag(facts.isNetwork),
              Cell::Text(entry ? entry->name : "Global"),
              Cell::Text(zone_)};
    record.fields = cells_;
    return record;
}

// --range.

namespace {

constexpr Column kRangeColumns[] = {{"block", "Block"}};
constexpr Layout kRangeLayout{"range",       "nothing",         {},   "blocks",
                              kRangeColumns, TableStyle::Lines, true, true};

}  // namespace

const Layout& RangeProducer::layout() {
    return kRangeLayout;
}

Record RangeProducer::Make(std::string_view input) {
    Record record;
    record.input = input;
    auto range = ParseRange(input);
    if (auto* error = std::get_if<CidrError>(&range)) {
        if (!HasAddressBesideADash(input))
            error->message =
                Join({"no range in ", QuotedText(Trimmed(input)), ": give FIRST-LAST"});
        return ErrorRecord(input, std::move(error->message), message_);
    }
    const AddressRange& covered = std::get<AddressRange>(range);
    zone_ = covered.zone;
    blocks_ = CoverAddresses(covered.first, covered.last);
    record.items = {blocks_.size(), this, zone_.empty() ? &GetBlock : &GetZonedBlock};
    return record;
}

void RangeProducer::GetBlock(void* context, std::size_t i, Cell* cells) {
    auto& self = *static_cast<RangeProducer*>(context);
    cells[0] = Cell::Text({self.text_.data(), WriteCidr(self.blocks_[i], self.text_.data())});
}

void RangeProducer::GetZonedBlock(void* context, std::size_t i, Cell* cells) {
    auto& self = *static_cast<RangeProducer*>(context);
    cells[0] = Cell::Text(
        {self.text_.data(), WriteCidr(self.blocks_[i], self.zone_, self.text_.data())}, true);
}

// --split.

namespace {

constexpr Column kSplitColumns[] = {{"subnet", "Subnet"}};
constexpr Layout kSplitLayout{"split",       "nothing",         {},   "subnets",
                              kSplitColumns, TableStyle::Lines, true, true};

}  // namespace

const Layout& SplitProducer::layout() {
    return kSplitLayout;
}

Record SplitProducer::Make(std::string_view input) {
    Record record;
    record.input = input;
    const auto fail = [&](std::string message) {
        return ErrorRecord(input, std::move(message), message_);
    };
    const auto parsed = ParseCidrBlock(input);
    if (const auto* error = std::get_if<CidrError>(&parsed)) return fail(error->message);
    const CidrBlock& block = std::get<CidrBlock>(parsed);
    const std::string length = Join({"/", std::to_string(prefixLength_)});
    if (prefixLength_ > block.address.Bits()) {
        return fail(length + " is longer than " + (block.address.v6 ? "IPv6" : "IPv4") +
                    " allows (" + std::to_string(block.address.Bits()) + ")");
    }
    if (prefixLength_ < block.prefixLength) {
        return fail(length + " is shorter than the block's own /" +
                    std::to_string(block.prefixLength));
    }
    const int bits = prefixLength_ - block.prefixLength;
    if (bits > 20) {
        // The count, in decimal: 2^bits addresses of a block of that many host bits.
        const std::string count = DescribeBlock({IpAddress{true, 0, 0}, 128 - bits}).addresses;
        return fail("splitting " + FormatCidr(block) + " into " + length + " makes " + count +
                    " subnets, more than the " + std::to_string(kMostSubnets) +
                    " this tool writes");
    }
    block_ = {NetworkAddress(block), block.prefixLength};
    record.items = {std::size_t{1} << bits, this, &GetSubnet};
    return record;
}

void SplitProducer::GetSubnet(void* context, std::size_t i, Cell* cells) {
    auto& self = *static_cast<SplitProducer*>(context);
    const CidrBlock subnet = Subnet(self.block_, self.prefixLength_, i);
    cells[0] = Cell::Text({self.text_.data(), WriteCidr(subnet, self.text_.data())});
}

// --aggregate.

namespace {

constexpr Column kAggregateFields[] = {
    {"cidr", "Block"},
    {"network", "", kInJson},
    {"prefixLength", "", kInJson},
};
constexpr Layout kAggregateLayout{"",    "nothing", kAggregateFields, {}, {}, TableStyle::Lines,
                                  false, false};

}  // namespace

bool ReadSpan(std::string_view text, IpAddress& first, IpAddress& last, std::string_view& zone,
              std::string& message) {
    // A dash makes a range, unless it is in a zone id ("fe80::1%br-lan/64"),
    // or no address stands beside it ("not-an-address", named whole below).
    if (text.find('-') != std::string_view::npos) {
        auto parsed = ParseRange(text);
        if (const auto* range = std::get_if<AddressRange>(&parsed)) {
            first = range->first;
            last = range->last;
            zone = range->zone;
            return true;
        }
        if (RangeDash(text) != std::string_view::npos && HasAddressBesideADash(text)) {
            message = std::move(std::get<CidrError>(parsed).message);
            return false;
        }
    }
    if (text.find_first_of("/ \t") != std::string_view::npos) {
        // Straight to the zone-free reading: the bulk of lines in bulk.
        if (const auto plain = ParseCidrBlock(text); std::holds_alternative<CidrBlock>(plain)) {
            first = NetworkAddress(std::get<CidrBlock>(plain));
            last = LastAddress(std::get<CidrBlock>(plain));
            return true;
        }
        auto parsed = ParseZonedBlock(text);
        if (auto* error = std::get_if<CidrError>(&parsed)) {
            // A block's fault is named where an address starts it; any other
            // text is named whole ("/var/log/auth.log").
            const std::string_view head = text.substr(0, text.find_first_of("/ \t"));
            message = ParseIpAddress(head.substr(0, head.find('%')))
                          ? std::move(error->message)
                          : QuotedText(text) + " is not an address, block or range";
            return false;
        }
        first = NetworkAddress(std::get<ZonedBlock>(parsed).block);
        last = LastAddress(std::get<ZonedBlock>(parsed).block);
        zone = std::get<ZonedBlock>(parsed).zone;
        return true;
    }
    if (!ReadAddress(text, first, zone, message)) {
        if (message.empty()) {
            message = QuotedText(text) + " is not an address, block or range";
        }
        return false;
    }
    last = first;
    return true;
}

const Layout& Aggregator::layout() {
    return kAggregateLayout;
}

bool Aggregator::Add(std::string_view text, std::string& message) {
    text = Trimmed(text);
    if (text.empty()) return true;
    IpAddress first, last;
    std::string_view zone;
    if (!ReadSpan(text, first, last, zone, message)) return false;
    if (!first.v6) {
        v4_.push_back(
            {static_cast<std::uint32_t>(first.low), static_cast<std::uint32_t>(last.low)});
        if (v4_.size() >= 2 * std::max<std::size_t>(v4Merged_, 1 << 16)) Compact4();
    } else if (zone.empty()) {
        Add6(v6_, first, last);
    } else {
        auto list = zones_.find(zone);
        if (list == zones_.end()) list = zones_.emplace(zone, Ranges6{}).first;
        Add6(list->second, first, last);
    }
    return true;
}

void Aggregator::Add6(Ranges6& list, const IpAddress& first, const IpAddress& last) {
    list.ranges.push_back({first, last});
    if (list.ranges.size() >= 2 * std::max<std::size_t>(list.merged, 1 << 14)) Compact6(list);
}

void Aggregator::Compact4() {
    std::sort(v4_.begin(), v4_.end(),
              [](const Range4& a, const Range4& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (const Range4& range : v4_) {
        if (kept > 0 && std::uint64_t{range.first} <= std::uint64_t{v4_[kept - 1].last} + 1) {
            v4_[kept - 1].last = std::max(v4_[kept - 1].last, range.last);
        } else {
            v4_[kept++] = range;
        }
    }
    v4_.resize(kept);
    v4Merged_ = kept;
}

void Aggregator::Compact6(Ranges6& list) {
    auto& ranges = list.ranges;
    std::sort(ranges.begin(), ranges.end(),
              [](const Range6& a, const Range6& b) { return Less(a.first, b.first); });
    std::size_t kept = 0;
    for (const Range6& range : ranges) {
        if (kept > 0 && Touches(ranges[kept - 1].last, range.first)) {
            if (Less(ranges[kept - 1].last, range.last)) ranges[kept - 1].last = range.last;
        } else {
            ranges[kept++] = range;
        }
    }
    ranges.resize(kept);
    list.merged = kept;
}

Record Aggregator::Make(const CidrBlock& block) {
    network_.Set(block.address);
    cells_ = {Cell::Text({cidr_.data(), WriteCidr(block, cidr_.data())}), network_.cell(),
              Cell::Number(block.prefixLength)};
    Record record;
    record.fields = cells_;
    return record;
}

Record Aggregator::Make(const CidrBlock& block, std::string_view zone) {
    network_.Set(block.address, zone);
    cells_ = {Cell::Text({cidr_.data(), WriteCidr(block, zone, cidr_.data())}, true),
              network_.cell(), Cell::Number(block.prefixLength)};
    Record record;
    record.fields = cells_;
    return record;
}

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
    (block.address.v6 ? into.lengths6
                      : into.lengths4)[static_cast<std::size_t>(block.prefixLength)] = true;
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
    }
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
    const auto& lengths = address.v6 ? blocks.lengths6 : blocks.lengths4;
    const auto& networks = blocks.networks;
    for (int length = address.Bits(); length >= 0; --length) {
        if (!lengths[static_cast<std::size_t>(length)]) continue;
        const CidrBlock wanted{NetworkAddress({address, length}), length};
        const auto found = std::lower_bound(networks.begin(), networks.end(), wanted, BlockLess);
        if (found != networks.end() && SameBlock(*found, wanted)) return &*found;
    }
    return nullptr;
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

}  // namespace ipblocks::cli
