// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string_view>

#include "Options.h"
#include "modes/Mode.h"

namespace ipblocks::cli {

// What giving an option does.
enum class Action {
    Format,   // picks `format`; two formats cannot be used together
    Mode,     // picks `mode`; two modes cannot be used together
    Flag,     // sets `flag`; a letter of a flag bundles with others (-vc)
    Help,     // --help
    Version,  // --version
};

// What a shell offers where an argument belongs.
enum class Completes {
    Nothing,  // a typed text: no guess would help
    Files,    // a file name
    List,     // a LIST: items typed, or @FILE
};

// One option of ipblocks-cli, declared once: the parser reads it, and the
// help, the man page's OPTIONS, docs/cli.md's list and the shells'
// completions are written from it (cli/OptionTexts.cpp, at build time).
//
// `help` is the --help text, its lines broken as they are to be shown.
// `doc` is the man page's and docs/cli.md's text in a small markup:
// `literal` (bold in the man page, code in Markdown), *ARGUMENT* (italic),
// and a blank line between paragraphs. Lines are kept as written.
struct OptionSpec {
    std::string_view name;             // "--block"
    char letter = 0;                   // 'v' for -v; 0 for none
    std::string_view argument = {};    // "N": takes one, next or after "="
    std::string_view argumentIs = {};  // "a prefix length": for "--split needs ..."
    Completes argumentCompletes = Completes::Nothing;
    Action action = Action::Flag;
    MakeMode make = nullptr;               // Action::Mode: builds the mode it picks (cli/modes/)
    Format format = Format::Table;         // Action::Format: the format it picks
    bool Options::*flag = nullptr;         // Action::Flag: what it sets
    std::string Options::*text = nullptr;  // an argument kept as typed, for its mode to read
    std::string_view operand = "TEXT";     // Action::Mode: what its arguments are
    Completes operandCompletes = Completes::Nothing;
    bool anyMode = true;  // false: goes with `goesWith` alone
    // The option of that mode, or of each such mode, apart by blanks; empty:
    // the nine rows.
    std::string_view goesWith = {};
    // Why it does not go with another mode ({} stands for that mode's name);
    // empty for "'-v' goes with --in only".
    std::string_view refusal = {};
    std::string_view help;
    std::string_view doc;
};

// Whether `option` goes with the mode whose option is named `mode` (empty:
// the nine rows).
constexpr bool GoesWith(const OptionSpec& option, std::string_view mode) {
    if (option.anyMode) return true;
    std::string_view modes = option.goesWith;
    if (modes.empty()) return mode.empty();
    for (std::size_t blank = 0; blank != std::string_view::npos; modes.remove_prefix(blank + 1)) {
        blank = modes.find(' ');
        if (modes.substr(0, blank) == mode) return true;
    }
    return false;
}

// Whether two options that go with some modes alone go with one of them.
constexpr bool GoTogether(const OptionSpec& a, const OptionSpec& b) {
    std::string_view modes = a.goesWith;
    if (a.anyMode || modes.empty()) return GoesWith(b, modes);
    for (std::size_t blank = 0; blank != std::string_view::npos; modes.remove_prefix(blank + 1)) {
        blank = modes.find(' ');
        if (GoesWith(b, modes.substr(0, blank))) return true;
    }
    return false;
}

// Each mode's maker, in its file under cli/modes/.
std::unique_ptr<Mode> MakeRowsMode(const Options& options);  // no option: the default
std::unique_ptr<Mode> MakeBlockMode(const Options& options);
std::unique_ptr<Mode> MakeRangeMode(const Options& options);
std::unique_ptr<Mode> MakeAggregateMode(const Options& options);
std::unique_ptr<Mode> MakeSplitMode(const Options& options);
std::unique_ptr<Mode> MakeInMode(const Options& options);
std::unique_ptr<Mode> MakeListMode(const Options& options);
std::unique_ptr<Mode> MakeHostsMode(const Options& options);
std::unique_ptr<Mode> MakeExceptMode(const Options& options);  // modes/SetAlgebra.cpp
std::unique_ptr<Mode> MakeCommonMode(const Options& options);  // modes/SetAlgebra.cpp

// The options in the order the help and the man page list them. To add one,
// add its row here; a mode's row also names its maker, declared above and
// defined in its file under cli/modes/. A mode's argument is a LIST
// (Completes::List, kept in Options::inList) or a number from 0 to 128
// (Options::splitLength).
inline constexpr OptionSpec kOptionTable[] = {
    {
        .name = "--json",
        .action = Action::Format,
        .format = Format::Json,
        .help = "one JSON object a text, one line each",
        .doc = R"(One JSON object per text, one line each, in input order, with the members
`input` (the text), `outcome` (`rows`, `nothing` or `error`), and `rows`
(nine objects with `blockSize`, `startIp`, `endIp`, `subnetMask`,
`broadcastIp`, and `prefixLength` and `cidr` where the row's start is a
real IPv4 address) or `message`. Output is valid JSON for any input; bytes
that are not UTF-8 become U+FFFD.)",
    },
    {
        .name = "--tsv",
        .action = Action::Format,
        .format = Format::Tsv,
        .help = "the columns tab-separated, one row a line",
        .doc = R"(The five columns tab-separated, one row a line, no heading. A tab, line
feed, carriage return or backslash inside a cell is written `\t`, `\n`,
`\r` or `\\`.)",
    },
    {
        .name = "--cidr",
        .flag = &Options::cidr,
        .anyMode = false,
        .goesWith = "",
        .refusal = "adds columns to the rows; {} prints CIDR text anyway",
        .help = "two more columns: each row's prefix length and CIDR text",
        .doc = R"(Two more columns in the table and the TSV: each row's prefix length and CIDR
text, empty where the row's start is no real address.)",
    },
    {
        .name = "--block",
        .action = Action::Mode,
        .make = MakeBlockMode,
        .help = "each TEXT is a block, 10.0.0.200/26, 10.0.0.1 255.255.255.192,\n"
                "10.0.0.1/255.255.255.192 or 2001:db8::1/64: its network, mask,\n"
                "wildcard, broadcast, address count, usable addresses, type\n"
                "(Private-Use, Documentation, Multicast, Global ...) and\n"
                "reverse DNS zone",
        .doc = R"(Each *TEXT* is a block: *a.b.c.d*`/`*N*, *a.b.c.d MASK*,
*a.b.c.d*`/`*MASK* or an IPv6 *ADDR*`/`*N*. Prints its network,
netmask, wildcard and broadcast (IPv4), address count, first and last usable
address (RFC 3021: a /31 uses both addresses, a /32 its one; every IPv6
address is usable), whether the address given is the network's, its type
and its reverse DNS zone. A /31 and a /32 have no broadcast address.

The type is the name of the most specific entry of the IANA IPv4 and IPv6
Special-Purpose Address Registries that holds the whole block
(`Private-Use`, `Shared Address Space`, `Loopback`, `Link Local`,
`Documentation (TEST-NET-1)`, `Benchmarking`, `Unique-Local`,
`IPv4-IPv6 Translation`, ...), `Multicast` for 224.0.0.0/4 and ff00::/8,
and `Global` otherwise.

The zone is the one that holds the block's PTR records
(`2.1.10.in-addr.arpa` for 10.1.2.0/24, nibbles under `ip6.arpa` for
IPv6); a block that does not end on an octet (IPv4) or a nibble (IPv6)
gets the zone of the smallest such block that holds it: 10.1.2.64/26 is in
`2.1.10.in-addr.arpa`, 2001:db8::/33 in `8.b.d.0.1.0.0.2.ip6.arpa`.

An IPv6 zone id (`fe80::1%eth0/64`, RFC 4007) is kept in the addresses
written. A wildcard mask where a netmask belongs (`10.0.0.1 0.0.0.255`) is
refused with the netmask it stands for. Typed unquoted,
`ipblocks-cli --block 10.0.0.1 255.255.255.0` is one block.

In JSON: `network`, `prefixLength`, `mask`, `wildcard`, `broadcast`,
`addresses` (a decimal string: 2^128 is no JSON-safe number),
`firstUsable`, `lastUsable`, `isNetwork`, `type`, `reverseZone`; in TSV
the input, then the same, on one line, and for a bad text the input,
`error` and the message, so that every row stays tied to its input line.)",
    },
    {
        .name = "--range",
        .action = Action::Mode,
        .make = MakeRangeMode,
        .help = "each TEXT is a range, 10.0.0.1-10.0.0.20 (IPv4 or IPv6): the\n"
                "fewest CIDR blocks that cover it, in order",
        .doc = R"(Each *TEXT* is a range *FIRST*`-`*LAST* (blanks around the dash
allowed), IPv4 or IPv6: prints the fewest CIDR blocks that cover it, in
order, one a line (`blocks` in JSON; in TSV each block after the input,
and an error row as for `--block`). Typed unquoted,
`ipblocks-cli --range 10.0.0.0 - 10.0.0.255` is one range (the lone
`-` between two addresses is no standard input there).

An IPv6 end may carry a zone id (`fe80::1%eth0 - fe80::ff`): the other end
names the same zone or none, two zones are an error, and every block is
written with it (`fe80::1%eth0/128`).)",
    },
    {
        .name = "--aggregate",
        .action = Action::Mode,
        .make = MakeAggregateMode,
        .help = "the TEXTs are addresses, blocks and ranges, IPv4 and IPv6\n"
                "mixed: the fewest blocks that cover exactly their union, in\n"
                "order",
        .doc = R"(The texts are addresses, blocks and ranges (every form `--block` and
`--range` read), IPv4 and IPv6 mixed: prints the fewest blocks that
cover exactly their union, IPv4 first, then IPv6, each in ascending order,
one *NETWORK*`/`*N* a line (JSON: one object a block, `cidr`,
`network`, `prefixLength`). A line that is none of these is named
on standard error (in JSON it gets an `error` object in its place, before
the union, as with `--block`), the rest is still merged, and the exit
status is 1; blank lines are skipped.

Addresses with a zone id (`fe80::1%eth0`) are merged per zone and written
with it (`fe80::%eth0/64`), after the IPv6 without one, zones in byte
order. Ranges are merged as they come in: memory grows with the distinct
ranges held (8 bytes an IPv4 range, 32 an IPv6 one, up to four times that
between merges, and each zone's name once), not with the lines read.)",
    },
    {
        .name = "--except",
        .argument = "LIST",
        .argumentIs = "a LIST",
        .argumentCompletes = Completes::List,
        .action = Action::Mode,
        .make = MakeExceptMode,
        .help = "the TEXTs as --aggregate reads them, less the addresses of\n"
                "LIST (as --in reads it): the fewest blocks that cover what is\n"
                "left, in order",
        .doc = R"(The texts, read as `--aggregate` reads them, less every address of
*LIST*: prints the fewest blocks that cover exactly what is left, in
`--aggregate`'s order and form (a blocklist less an allow-list, WireGuard's
`0.0.0.0/0` less the LAN). *LIST* is read as `--in` reads it (items,
ranges, `@`*FILE* with comments); an error in it names `--except` and
the item's place and stops the tool. A *LIST* block with a zone id takes
addresses out of that zone only; one without, out of every zone.)",
    },
    {
        .name = "--common",
        .argument = "LIST",
        .argumentIs = "a LIST",
        .argumentCompletes = Completes::List,
        .action = Action::Mode,
        .make = MakeCommonMode,
        .help = "the TEXTs as --aggregate reads them, only the addresses that\n"
                "LIST holds too: the fewest blocks that cover those, in order",
        .doc = R"(The texts, read as `--aggregate` reads them, and *LIST*: prints the fewest
blocks that cover exactly the addresses both hold, in `--aggregate`'s
order and form. *LIST* is read as for `--except`, and a block of it
without a zone id holds the addresses of every zone.)",
    },
    {
        .name = "--split",
        .argument = "N",
        .argumentIs = "a prefix length",
        .action = Action::Mode,
        .make = MakeSplitMode,
        .help = "each TEXT is a block: its subnets of prefix length N, in order\n"
                "(at most 1048576 of them)",
        .doc = R"(Each text is a block: prints its subnets of prefix length *N*, in order,
one a line (`subnets` in JSON; in TSV each after the input). An *N*
shorter than the block's own or longer than its family allows is an error
for that text, and so is a split into more than 1048576 subnets, whose
message names the count. The subnets are written as they are made; the tool
ends quietly when its reader goes away (`| head`).)",
    },
    // --list and --hosts.
    {
        .name = "--list",
        .action = Action::Mode,
        .make = MakeListMode,
        .help = "each TEXT is an address, block or range: every address of it,\n"
                "in order, one a line (at most 16777216, a /8)",
        .doc = R"(Each *TEXT* is an address, a block or a range, in any form `--aggregate`
reads: prints every address it holds, in order, one a line, the network
and broadcast addresses included (`addresses` in JSON; in TSV each after
the input), IPv6 zone ids kept (`fe80::1%eth0`). No blank line parts one
text's addresses from the next: a listing is for another program to read.
A text of more than 16777216 addresses (a /8) is an error for that text,
whose message names the count; `--split 8` cuts a larger block first. The
addresses are written as they are made; the tool ends quietly when its
reader goes away (`| head`). Typed unquoted, `--list 10.0.0.1 - 10.0.0.9`
is one range, as with `--range`.)",
    },
    {
        .name = "--ranges",
        .flag = &Options::ranges,
        .anyMode = false,
        .goesWith = "--list",
        .help = "with --list: one 'FIRST - LAST' line for each range of the\n"
                "TEXTs' union instead",
        .doc = R"(With `--list`: the texts' union, merged as `--aggregate` merges it (IPv4
first, then IPv6, each zone apart, each in order), as one *FIRST*` - `*LAST*
line a range, after every text is read; no bound on the addresses. JSON:
one object a range, `first` and `last`; TSV: the two, tab-separated.)",
    },
    {
        .name = "--hosts",
        .argument = "N,N",
        .argumentIs = "host counts, 100,50,20",
        .action = Action::Mode,
        .make = MakeHostsMode,
        .text = &Options::hostCounts,
        .operand = "BLOCK",
        .help = "each TEXT is a block: the smallest subnet for each count of\n"
                "hosts, 100,50,20, largest first (VLSM), as --block describes\n"
                "them, then the blocks left over",
        .doc = R"(Each *TEXT* is a block, as `--block` reads it, and *N*`,`*N* are counts
of hosts, comma-separated (`100,50,20`; typed unquoted, `100, 50, 20` is
one argument). Each count gets the smallest subnet whose usable addresses,
as `--block` counts them, hold it: *N* hosts take the fewest 2^*h*
addresses with 2^*h* - 2 >= *N* (the network and broadcast addresses are
no host's), except that 2 take a /31 and 1 a /32 (RFC 3021); in IPv6,
where every address is usable, the fewest 2^*h* >= *N* (2 a /127, RFC
6164). The subnets are placed largest count first (equal counts in the
order given), one after another from the block's network, as VLSM plans
them: they fit whenever their sizes add up to no more than the block.

Each subnet is written as `--block` describes it, after a `Hosts` line
with its count; then the rest of the block, as the fewest blocks, each
with `Hosts` `none, left over`. In JSON each is a `--block` object with
`outcome` `subnet` and `hosts` (a decimal string, as `addresses` is),
or `leftover` and no `hosts`; in TSV the input, the count (empty for a
block left over), then `--block`'s columns. A count that does not fit is
an error for that block, whose message names the count and how many
addresses the subnets take; a count of 0, or one that is no number, is a
usage error. For an IPv6 LAN, whose addresses SLAAC makes, the subnet is a
/64: `--split 64` gives those.)",
    },
    {
        .name = "--in",
        .argument = "LIST",
        .argumentIs = "a LIST",
        .argumentCompletes = Completes::List,
        .action = Action::Mode,
        .make = MakeInMode,
        .operand = "FILE",
        .operandCompletes = Completes::Files,
        .help = "print each line of the FILEs (standard input for none or -)\n"
                "that holds an address inside LIST: addresses, blocks and\n"
                "ranges, comma-separated, or @FILE, one a line (# or ; starts\n"
                "a comment); every address of a line counts (IPv4 or IPv6,\n"
                "bracketed, with a port or zone id, after a word and ':')",
        .doc = R"(A filter, as grep and grepcidr are: reads each *FILE* in turn
(`-` for standard input, which is also read when there is no
*FILE*) and prints each line that holds an address, IPv4 or IPv6,
anywhere in it (`from 10.1.2.3 port 22`, `[2001:db8::5]:443`,
`10.9.9.9:8080`), inside *LIST*, as it came, without the file's name. A
*FILE* that cannot be read is named on standard error, the others are
still read, and the exit status is 2; a missing *FILE* that reads as a
block was most likely meant for *LIST*, and the message says so.

*LIST* is items separated by commas, blanks around each ignored; an
item is an address, a block or a range in any form `--aggregate`
reads (`10.0.0.1-10.0.0.9`, `10.0.0.1 - 10.0.0.9`), or
`@`*FILE* with one item a line, where `#` or `;` starts a
comment (`1.10.16.0/20 ; SBL256894`) and blank lines are skipped.
Items and `@`*FILE*s mix (`--in @drop.txt,@edrop.txt,10.0.0.0/8`), so a
*FILE*'s name holds no comma; a range counts as the fewest blocks that
cover it.
Typed unquoted, `--in 10.0.0.0/8, 192.168.0.0/16 auth.log` is two
blocks and one file: a *LIST* that ends with a comma goes on in the
next argument, unless that begins with `-` (an option, or standard
input); a range with blanks must therefore be quoted.
An error in *LIST* names `--in` and the item's place
(`item 2`, or *FILE*`:`*LINE*) and stops the tool.

With `--json` every line gets an object: `outcome`
`matched` with the `address` and the longest `block` that
holds it, or `unmatched`; with `--tsv` the matching lines with
the address and block after them. An IPv6 address in a line is read with the
zone id after it (`fe80::1%eth0`; the zone ends at the first character
RFC 6874 does not allow in one, such as a blank, `]`, `/` or `,`): a
block with a zone (`fe80::%eth0/64`) holds only the addresses in that
zone, one without holds an address in any zone.

Every address in a line counts, in any case, bracketed, with a port, after
a word and a colon or before a colon or full stop: `[2001:db8::5]:443`,
`10.0.0.1:80`, `client_ip:2001:db8::2`, `relay=[IPv6:2001:db8::5]`,
`2001:db8::5: connection reset`. An address is one field of a run of hex
digits, colons and dots: it starts where the run does (unless a letter or
`_` comes right before it), just after the run's first colon or dot if a
word ends there (`client_ip:`, `add:`), or just after an address, and is
the longest text there that reads as one and is followed by neither a
letter, digit or `_` nor another field of its chain: `v1.2.3.4`,
`10.0.0.1abc`, an OID (`1.3.6.1.4.1.9`) and a MAC address hold none. An
IPv4-mapped address (`::ffff:10.0.0.1`) is also the IPv4 address it maps.
A line is printed as it came, the CR of a CRLF line included.)",
    },
    {
        .name = "--invert",
        .letter = 'v',
        .flag = &Options::invert,
        .anyMode = false,
        .goesWith = "--in",
        .help = "with --in: the lines with no address inside LIST",
        .doc = R"(With `--in`: the lines with no address inside *LIST* instead;
in TSV each as one escaped cell, in JSON only their `unmatched`
objects.)",
    },
    {
        .name = "--count",
        .letter = 'c',
        .flag = &Options::count,
        .anyMode = false,
        .goesWith = "--in --aggregate --except --common",
        .help = "only a count: with --in, of the lines that would be printed;\n"
                "otherwise of the addresses the union (or --except's or\n"
                "--common's answer) covers, per family and in all; alone, of\n"
                "the TEXTs as --aggregate reads them",
        .doc = R"(Only a count of what would be printed.

With `--in`: the number of lines that would be printed,
summed over every *FILE*, as grepcidr sums them (unlike grep, no count
per file), in JSON `{"count":`*N*`}`. Without `-v` that is the matched
lines in every format, JSON's included. It goes with `-v` (`-vc` counts
the lines outside).

With `--aggregate`, `--except` or `--common`, and given alone (the texts
read as `--aggregate` reads them): the number of addresses the blocks
that would be printed cover, exactly, IPv4's, IPv6's (every zone's) and
their total: in the table `IPv4`, `IPv6` and `Total` lines, in TSV the
three on one line, in JSON `{"ipv4":`*"N"*`,"ipv6":`*"N"*`,"total":`*"N"*`}`,
each a decimal string (::/0 holds 340282366920938463463374607431768211456
addresses, no JSON-safe number).)",
    },
    {
        .name = "--first",
        .flag = &Options::firstOnly,
        .anyMode = false,
        .goesWith = "--in",
        .help = "with --in: only the first address of each line counts (a log\n"
                "whose first field is the client)",
        .doc = R"(With `--in`: only the first address of each line counts, for a log whose
first field is the client; the addresses further on (a proxy's, a
referrer's) are not looked at. By default every address of a line
counts.)",
    },
    {
        .name = "--help",
        .letter = 'h',
        .action = Action::Help,
        .help = "show this help and exit",
        .doc = "Show a short help and exit.",
    },
    {
        .name = "--version",
        .action = Action::Version,
        .help = "show the version and exit",
        .doc = "Show the version and exit.",
    },
};

inline constexpr std::span<const OptionSpec> kOptions{kOptionTable};

}  // namespace ipblocks::cli
