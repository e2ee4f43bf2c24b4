// SPDX-License-Identifier: MIT
#include "Options.h"

#include <algorithm>
#include <optional>

#include "MessageText.h"
#include "OptionTable.h"
#include "StrToInt.h"

namespace ipblocks::cli {

namespace {

std::string_view NameOf(const OptionSpec* mode) {
    return mode ? mode->name : "";
}

const OptionSpec* Named(std::string_view name) {
    for (const OptionSpec& option : kOptions)
        if (option.name == name) return &option;
    return nullptr;
}

const OptionSpec* Lettered(char letter) {
    for (const OptionSpec& option : kOptions)
        if (letter != 0 && option.letter == letter) return &option;
    return nullptr;
}

// "-h", or flags' letters bundled as grep bundles them: "-vc".
bool ReadLetters(std::string_view arg, std::vector<const OptionSpec*>& options) {
    for (const char letter : arg.substr(1)) {
        const OptionSpec* option = Lettered(letter);
        if (!option || (arg.size() > 2 && option->action != Action::Flag)) return false;
        options.push_back(option);
    }
    return true;
}

bool EndsWithComma(std::string_view text) {
    const std::size_t last = text.find_last_not_of(" \t");
    return last != std::string_view::npos && text[last] == ',';
}

std::variant<int, UsageError> PrefixLength(const OptionSpec& option, std::string_view value) {
    const std::optional<int> length = DecimalPrefix(value);
    if (!length || *length > 128) {
        return UsageError{std::string(option.name) + " needs " + std::string(option.argumentIs) +
                          " from 0 to 128, not " + Quoted(value, kShownWhole)};
    }
    return *length;
}

// An option that goes with one mode alone, as it was typed.
struct Given {
    std::string_view typed;
    const OptionSpec* option;
};

std::string Refusal(const Given& given, const OptionSpec* mode) {
    const std::string_view reason = given.option->refusal;
    std::string message;
    if (reason.empty()) {
        message.append(Quoted(given.typed, kShownWhole)).append(" goes with ");
        // "--in only", or "--in, --aggregate or --except only".
        std::string_view modes = given.option->goesWith;
        for (std::size_t blank = modes.find(' '); blank != std::string_view::npos;
             blank = modes.find(' ')) {
            message.append(modes.substr(0, blank));
            modes.remove_prefix(blank + 1);
            message.append(modes.find(' ') == std::string_view::npos ? " or " : ", ");
        }
        return message.append(modes).append(" only");
    }
    const std::size_t at = reason.find("{}");
    message.append(given.option->name).append(" ").append(reason.substr(0, at));
    return message.append(NameOf(mode)).append(reason.substr(at + 2));
}

}  // namespace

std::variant<Options, UsageError> ParseOptions(int argc, const char* const* argv) {
    Options options;
    bool formatChosen = false;
    bool optionsEnded = false;
    std::vector<Given> modeBound;
    std::vector<const OptionSpec*> given;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.texts.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const UsageError unknown{"unknown option " + Quoted(arg, kShownWhole)};
        given.clear();
        std::size_t equals = std::string_view::npos;
        if (arg[1] != '-') {
            if (!ReadLetters(arg, given)) return unknown;
        } else {
            equals = arg.find('=');
            const OptionSpec* option = Named(arg.substr(0, equals));
            if (!option || (equals != std::string_view::npos && option->argument.empty()))
                return unknown;
            given.push_back(option);
        }
        for (const OptionSpec* option : given) {
            if (!option->anyMode) modeBound.push_back({arg, option});
            switch (option->action) {
                case Action::Format:
                    if (formatChosen && options.format != option->format) {
                        // Named in the table's order, whichever came first.
                        const auto first = std::find_if(
                            kOptions.begin(), kOptions.end(), [&](const OptionSpec& o) {
                                return o.action == Action::Format &&
                                       (o.format == options.format || o.format == option->format);
                            });
                        const auto second =
                            std::find_if(first + 1, kOptions.end(), [&](const OptionSpec& o) {
                                return o.action == Action::Format &&
                                       (o.format == options.format || o.format == option->format);
                            });
                        return UsageError{std::string(first->name) + " and " +
                                          std::string(second->name) + " cannot be used together"};
                    }
                    options.format = option->format;
                    formatChosen = true;
                    break;
                case Action::Mode:
                    if (options.mode && options.mode != option) {
                        return UsageError{std::string(NameOf(options.mode)) + " and " +
                                          std::string(option->name) + " cannot be used together"};
                    }
                    options.mode = option;
                    break;
                case Action::Flag:
                    options.*(option->flag) = true;
                    break;
                case Action::Help:
                    options.help = true;
                    break;
                case Action::Version:
                    options.version = true;
                    break;
            }
            if (option->argument.empty()) continue;
            std::string_view value;
            if (equals != std::string_view::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                return UsageError{std::string(option->name) + " needs " +
                                  std::string(option->argumentIs)};
            }
            // Each option's argument, read as its mode wants it.
            if (option->text) {
                std::string& text = options.*(option->text);
                text = value;
                // Typed unquoted, "100, 50" comes as two arguments.
                while (EndsWithComma(text) && i + 1 < argc && argv[i + 1][0] != '-')
                    text.append(" ").append(argv[++i]);
            } else if (option->argumentCompletes == Completes::List) {
                options.inList = value;
                // Typed unquoted, "a, b" comes as two arguments.
                while (EndsWithComma(options.inList) && i + 1 < argc && argv[i + 1][0] != '-')
                    options.inList.append(" ").append(argv[++i]);
            } else {
                const auto length = PrefixLength(*option, value);
                if (const auto* error = std::get_if<UsageError>(&length)) return *error;
                options.splitLength = std::get<int>(length);
            }
        }
    }
    // A count with no mode is one of the texts' addresses.
    if (options.count && !options.mode) options.mode = Named("--aggregate");
    // Those that go with another mode than the rows first: theirs is the
    // mode that was forgotten.
    for (const bool rows : {false, true}) {
        for (const Given& bound : modeBound) {
            if (bound.option->goesWith.empty() == rows &&
                !GoesWith(*bound.option, NameOf(options.mode)))
                return UsageError{Refusal(bound, options.mode)};
        }
    }
    return options;
}

std::string OptionsHelp() {
    const auto label = [](const OptionSpec& option) {
        std::string text;
        if (option.letter != 0) text.append("-").append(1, option.letter).append(", ");
        text.append(option.name);
        if (!option.argument.empty()) text.append(" ").append(option.argument);
        return text;
    };
    std::size_t width = 0;
    for (const OptionSpec& option : kOptions) width = std::max(width, label(option).size());
    const std::string indent(2 + width + 2, ' ');
    std::string help;
    for (const OptionSpec& option : kOptions) {
        const std::string name = label(option);
        help.append("  ").append(name).append(width + 2 - name.size(), ' ');
        for (const char c : option.help) {
            help += c;
            if (c == '\n') help += indent;
        }
        help += '\n';
    }
    return help;
}

}  // namespace ipblocks::cli
