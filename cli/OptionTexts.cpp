// SPDX-License-Identifier: MIT
// Writes what is made from the option table at build time: the man page's
// OPTIONS, docs/cli.md's list of options and the shells' completions.
// usage: option-texts man TEMPLATE OUT | bash OUT | zsh OUT | fish OUT
//        | docs FILE | check-docs FILE
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "OptionTable.h"

namespace {

using ipblocks::cli::Action;
using ipblocks::cli::Completes;
using ipblocks::cli::kOptions;
using ipblocks::cli::Mode;
using ipblocks::cli::OptionSpec;

constexpr std::string_view kMadeFrom = "made from cli/OptionTable.h";
constexpr std::string_view kManMarker = ".\\\" OPTIONS";
constexpr std::string_view kDocsBegin = "<!-- The options, made from cli/OptionTable.h: ";
constexpr std::string_view kDocsEnd = "<!-- The end of the options. -->";

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "option-texts: " << message << "\n";
    std::exit(1);
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (true) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + 1);
    }
}

// What the man page and the docs may hold: ASCII (the page renders in the C
// locale), and each `literal` and *argument* closed on the line it opens.
void CheckMarkup(const OptionSpec& option) {
    if (option.help.empty() || option.doc.empty())
        Fail(std::string(option.name) + " has no help or no text for the man page");
    for (const std::string_view line : Lines(option.doc)) {
        bool literal = false, argument = false;
        for (const char c : line) {
            if (static_cast<unsigned char>(c) > 0x7e)
                Fail(std::string(option.name) + ": not ASCII");
            if (c == '`') literal = !literal;
            if (c == '*' && !literal) argument = !argument;
        }
        if (literal || argument)
            Fail(std::string(option.name) + ": a span left open: " + std::string(line));
    }
}

std::string RoffEscaped(std::string_view text, bool literal) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' && literal) {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

std::string RoffLine(std::string_view line) {
    std::string out;
    bool literal = false, argument = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        const bool mark = i < line.size() && (line[i] == '`' || (line[i] == '*' && !literal));
        if (!mark && i < line.size()) continue;
        out += RoffEscaped(line.substr(start, i - start), literal);
        start = i + 1;
        if (i == line.size()) break;
        if (line[i] == '`') {
            literal = !literal;
            out += literal ? "\\fB" : "\\fR";
        } else {
            argument = !argument;
            out += argument ? "\\fI" : "\\fR";
        }
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string Man() {
    std::string out;
    for (const OptionSpec& option : kOptions) {
        out += ".TP\n";
        if (option.letter != 0) out += std::string("\\fB\\-") + option.letter + "\\fR, ";
        out += "\\fB" + RoffEscaped(option.name, true) + "\\fR";
        if (!option.argument.empty()) out += " \\fI" + std::string(option.argument) + "\\fR";
        out += "\n";
        for (const std::string_view line : Lines(option.doc))
            out += line.empty() ? ".IP\n" : RoffLine(line) + "\n";
    }
    return out;
}

std::string DocsList() {
    std::string out;
    for (const OptionSpec& option : kOptions) {
        out += "- ";
        if (option.letter != 0) out += std::string("`-") + option.letter + "`, ";
        out += "`" + std::string(option.name) + "`";
        if (!option.argument.empty()) out += " *" + std::string(option.argument) + "*";
        out += ":";
        bool first = true;
        for (const std::string_view line : Lines(option.doc)) {
            out += first ? " " : line.empty() ? "" : "  ";
            out += std::string(line) + "\n";
            first = false;
        }
    }
    return out;
}

// Whether `a` and `b` can be given together: not two modes or two formats,
// nor an option that goes with one mode alone beside another mode or
// beside one that goes with another.
bool Together(const OptionSpec& a, const OptionSpec& b) {
    if (&a == &b) return true;
    if (a.action == b.action && (a.action == Action::Mode || a.action == Action::Format))
        return false;
    const auto fits = [](const OptionSpec& bound, const OptionSpec& other) {
        if (bound.anyMode) return true;
        if (other.action == Action::Mode) return GoesWith(bound, other.name);
        return other.anyMode || GoTogether(bound, other);
    };
    return fits(a, b) && fits(b, a);
}

std::vector<std::string> Spellings(const OptionSpec& option) {
    std::vector<std::string> names;
    if (option.letter != 0) names.push_back(std::string("-") + option.letter);
    names.emplace_back(option.name);
    return names;
}

std::string OneLine(std::string_view help) {
    std::string line(help);
    for (char& c : line)
        if (c == '\n') c = ' ';
    return line;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) out += (out.empty() ? "" : " ") + word;
    return out;
}

std::vector<std::string> NotWith(const OptionSpec& option) {
    std::vector<std::string> names;
    for (const OptionSpec& other : kOptions)
        if (!Together(option, other))
            for (const std::string& name : Spellings(other)) names.push_back(name);
    return names;
}

std::string Bash() {
    std::vector<std::string> all, withArgument, fileModes;
    std::string excluding;
    for (const OptionSpec& option : kOptions) {
        for (const std::string& name : Spellings(option)) all.push_back(name);
        if (!option.argument.empty()) withArgument.emplace_back(option.name);
        if (option.operandCompletes == Completes::Files) fileModes.emplace_back(option.name);
        const std::vector<std::string> notWith = NotWith(option);
        if (notWith.empty()) continue;
        std::string patterns;
        for (const std::string& name : Spellings(option))
            patterns += (patterns.empty() ? "" : "|") + name +
                        (option.argument.empty() ? "" : "|" + name + "=*");
        excluding += "            " + patterns + ") excluded+=\" " + Joined(notWith) + "\" ;;\n";
    }
    std::string lists, listArguments;
    for (const OptionSpec& option : kOptions) {
        if (option.argumentCompletes == Completes::List)
            lists += (lists.empty() ? "" : "|") + std::string(option.name);
    }
    std::string argumentCase;
    for (const std::string& name : withArgument)
        argumentCase += (argumentCase.empty() ? "" : "|") + name;
    // The arguments that are no LIST: nothing to offer.
    std::string valueCase;
    for (const OptionSpec& option : kOptions)
        if (!option.argument.empty() && option.argumentCompletes != Completes::List)
            valueCase += (valueCase.empty() ? "" : "|") + std::string(option.name);
    std::string fileCase;
    for (const std::string& name : fileModes)
        fileCase += (fileCase.empty() ? "" : "|") + name + "|" + name + "=*";

    std::string out = "# bash completion for ipblocks-cli, " + std::string(kMadeFrom) + "\n";
    out += R"(# shellcheck shell=bash
_ipblocks_cli_list() {
    # LIST: items typed, or @FILE, one item a line.
    [[ $1 == @* ]] || return
    mapfile -t COMPREPLY < <(compgen -f -P @ -- "${1#@}")
    compopt -o filenames 2>/dev/null
}

_ipblocks_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev='' i word files='' ended='' excluded=''
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # --in=LIST, which bash splits at "=".
    if [[ $prev == = ]] && ((COMP_CWORD > 1)); then prev=${COMP_WORDS[COMP_CWORD - 2]}; fi
    if [[ $cur == = ]]; then cur=; fi
    COMPREPLY=()
    case $prev in
        )" +
           lists + R"()
            _ipblocks_cli_list "$cur"
            return ;;
        )" +
           valueCase + R"()
            return ;;
    esac
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        [[ $ended ]] && continue
        case $word in
            --) ended=1 ;;
            )" +
           argumentCase + R"() ((i++)) ;;
        esac
        case $word in
            )" +
           fileCase + R"() files=1 ;;
        esac
        case $word in
)" + excluding +
           R"(        esac
    done
    # A LIST that ends with a comma goes on in the next argument.
    if [[ $files && $prev == *, && $cur != -* ]]; then
        _ipblocks_cli_list "$cur"
        return
    fi
    if [[ ! $ended && $cur == -* ]]; then
        local option
        for option in )" +
           Joined(all) + R"(; do
            [[ $option == "$cur"* && " $excluded " != *" $option "* ]] && COMPREPLY+=("$option")
        done
        return
    fi
    # Only --in reads files; every other mode's arguments are texts.
    if [[ $files ]]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        compopt -o filenames 2>/dev/null
    fi
}
complete -F _ipblocks_cli ipblocks-cli
)";
    return out;
}

// A text inside '...' for the shell, and inside [...] for _arguments.
std::string ZshDescription(std::string_view help) {
    std::string out;
    for (const char c : OneLine(help)) {
        if (c == '\'') {
            out += "'\\''";
        } else if (c == '[' || c == ']' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Zsh() {
    std::string out = "#compdef ipblocks-cli\n# zsh completion for ipblocks-cli, " +
                      std::string(kMadeFrom) + "\n\n";
    out += R"(_ipblocks_cli_list() {
    # LIST: items typed, or @FILE, one item a line.
    if compset -P '*,'; then :; fi
    if compset -P '@'; then _files; else _message 'addresses, blocks and ranges, or @FILE'; fi
}

local -a specs
specs=(
)";
    std::string fileModes;
    for (const OptionSpec& option : kOptions) {
        std::string exclusion;
        if (option.action == Action::Help || option.action == Action::Version) {
            exclusion = "- *";
        } else {
            exclusion = Joined(NotWith(option));
        }
        if (option.letter != 0)
            exclusion += (exclusion.empty() ? "" : " ") + Joined(Spellings(option));
        const std::string description = "[" + ZshDescription(option.help) + "]";
        std::string argument;
        if (!option.argument.empty()) {
            argument = ":" + std::string(option.argument) + ":" +
                       (option.argumentCompletes == Completes::List    ? "_ipblocks_cli_list"
                        : option.argumentCompletes == Completes::Files ? "_files"
                                                                       : " ");
        }
        const std::string exclusions = exclusion.empty() ? "" : "(" + exclusion + ")";
        if (option.letter != 0) {
            out += "    '" + exclusions + "'{-" + option.letter + "," + std::string(option.name) +
                   "}'" + description + argument + "'\n";
        } else {
            out += "    '" + exclusions + std::string(option.name) +
                   (option.argument.empty() ? "" : "=") + description + argument + "'\n";
        }
        if (option.operandCompletes == Completes::Files)
            fileModes += (fileModes.empty() ? "" : " || ") + std::string("(( ${words[(I)") +
                         std::string(option.name) + "|" + std::string(option.name) + "=*]} ))";
    }
    out += R"(    '*: :->operands'
)
local context state state_descr line
typeset -A opt_args
_arguments -s -S $specs && return
[[ $state == operands ]] || return 1
# Only --in reads files; every other mode's arguments are texts.
if )" + fileModes +
           R"(; then
    _files
else
    _message 'TEXT: an address, a block or a range'
fi
)";
    return out;
}

std::string FishQuoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string Fish() {
    std::string out = "# fish completion for ipblocks-cli, " + std::string(kMadeFrom) + "\n";
    out += R"(function __ipblocks_cli_list
    # LIST: items typed, or @FILE, one item a line.
    set -l token (commandline -ct)
    string match -q -- '@*' $token; or return
    for path in (__fish_complete_path (string sub -s 2 -- $token))
        printf '@%s\n' $path
    end
end

# Texts, not files, unless --in reads them.
complete -c ipblocks-cli -f
)";
    for (const OptionSpec& option : kOptions) {
        std::string line = "complete -c ipblocks-cli";
        if (option.letter != 0) line += std::string(" -s ") + option.letter;
        line += " -l " + std::string(option.name.substr(2));
        if (!option.argument.empty()) line += " -x";
        if (option.argumentCompletes == Completes::List) line += " -a '(__ipblocks_cli_list)'";
        if (option.argumentCompletes == Completes::Files) line += " -F";
        std::string seen;
        for (const OptionSpec& other : kOptions) {
            if (Together(option, other)) continue;
            if (other.letter != 0) seen += std::string(" -s ") + other.letter;
            seen += " -l " + std::string(other.name.substr(2));
        }
        if (!seen.empty()) line += " -n 'not __fish_seen_argument" + seen + "'";
        line += " -d " + FishQuoted(OneLine(option.help));
        out += line + "\n";
        if (option.operandCompletes == Completes::Files) {
            out += "complete -c ipblocks-cli -n '__fish_seen_argument -l " +
                   std::string(option.name.substr(2)) + "; and not __fish_prev_arg_in " +
                   std::string(option.name) + "' -F\n";
        }
    }
    return out;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text) {
    // Unchanged, the file keeps its time, and what depends on it is not made again.
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream old;
            old << in.rdbuf();
            if (old.str() == text) return;
        }
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) Fail("cannot write " + path);
}

std::string WithManOptions(const std::string& page) {
    const std::size_t at = page.find(std::string(kManMarker) + "\n");
    if (at == std::string::npos) Fail("the man page has no line " + std::string(kManMarker));
    return page.substr(0, at) + Man() + page.substr(at + kManMarker.size() + 1);
}

// docs/cli.md with its list of options made anew.
std::string WithDocsList(const std::string& docs, const std::string& path) {
    const std::size_t begin = docs.find(kDocsBegin);
    const std::size_t end = docs.find(kDocsEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        Fail(path + " has no list of options between " + std::string(kDocsBegin) + "... and " +
             std::string(kDocsEnd));
    const std::size_t listStart = docs.find('\n', begin) + 1;
    return docs.substr(0, listStart) + DocsList() + docs.substr(end);
}

}  // namespace

int main(int argc, char** argv) {
    for (const OptionSpec& option : kOptions) CheckMarkup(option);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string what = args.empty() ? "" : args[0];
    if (what == "man" && args.size() == 3) {
        Write(args[2], WithManOptions(Read(args[1])));
    } else if (what == "bash" && args.size() == 2) {
        Write(args[1], Bash());
    } else if (what == "zsh" && args.size() == 2) {
        Write(args[1], Zsh());
    } else if (what == "fish" && args.size() == 2) {
        Write(args[1], Fish());
    } else if ((what == "docs" || what == "check-docs") && args.size() == 2) {
        const std::string docs = Read(args[1]);
        const std::string made = WithDocsList(docs, args[1]);
        if (what == "docs") {
            Write(args[1], made);
        } else if (made != docs) {
            Fail(args[1] +
                 "'s list of options is not the option table's: "
                 "run 'cmake --build BUILD --target ipblocks_cli_docs'");
        }
    } else {
        Fail(
            "usage: option-texts man TEMPLATE OUT | bash OUT | zsh OUT | fish OUT | docs FILE "
            "| check-docs FILE");
    }
    return 0;
}
