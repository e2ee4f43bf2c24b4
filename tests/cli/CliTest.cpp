// SPDX-License-Identifier: MIT
// The tool as scripts meet it: a process with arguments, input, output and a status.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Result {
    int status = -1;  // the exit status; -1 when a signal ended the tool
    int signal = 0;   // the signal that ended it
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where the tool's standard output and error go.
enum class Streams {
    Apart,            // each to a file of its own
    Together,         // both to one file, as on a terminal: read back as `out`
    FullDisk,         // standard output to /dev/full, which fails every write
    FullErrors,       // standard error to /dev/full
    UnreadableInput,  // standard input a directory, which fails every read
    EndlessLine,      // standard input /dev/zero: one line that never ends
};

// The tool to run: the one built beside the tests, or the words of
// IPBLOCKS_CLI_COMMAND, such as "wine ipblocks-cli.exe" for a Windows build.
std::vector<std::string> CliCommand() {
    const char* command = std::getenv("IPBLOCKS_CLI_COMMAND");
    if (!command || !*command) return {IPBLOCKS_CLI};
    std::vector<std::string> words;
    std::istringstream text(command);
    for (std::string word; text >> word;) words.push_back(word);
    return words;
}

bool IsWindowsBuild() {
    const std::vector<std::string> command = CliCommand();
    return command.back().size() > 4 &&
           command.back().compare(command.back().size() - 4, 4, ".exe") == 0;
}

// Starts the tool with `args` and the streams `actions` sets up; `wrapper`
// comes before the tool on its command line, as "sh -c ..." does. The pid,
// or 0 when it could not start.
pid_t SpawnCli(std::vector<std::string> args, const posix_spawn_file_actions_t& actions,
               const std::vector<std::string>& wrapper = {}) {
    const std::vector<std::string> command = CliCommand();
    args.insert(args.begin(), command.begin(), command.end());
    args.insert(args.begin(), wrapper.begin(), wrapper.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return 0;
    }
    return pid;
}

// How the run `pid` ended: its exit status or the signal that ended it.
Result WaitFor(pid_t pid) {
    Result result;
    int status = 0;
    if (pid == 0 || waitpid(pid, &status, 0) != pid) return result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

// Runs the tool to its end on `input`, or on what `inputFd` holds when one is
// given.
Result RunCli(std::vector<std::string> args, const std::string& input = "",
              Streams streams = Streams::Apart, const std::vector<std::string>& wrapper = {},
              int inputFd = -1) {
    // CTest runs cases in parallel processes: each gets files of its own.
    const std::string base = testing::TempDir() + "/ipblocks_cli_" + std::to_string(getpid());
    const std::string inPath = base + ".in", outPath = base + ".out", errPath = base + ".err";
    std::ofstream(inPath, std::ios::binary) << input;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char* inSource = streams == Streams::UnreadableInput ? "/"
                           : streams == Streams::EndlessLine   ? "/dev/zero"
                                                               : inPath.c_str();
    if (inputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, inSource, O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1,
                                     streams == Streams::FullDisk ? "/dev/full" : outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (streams == Streams::Together) {
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(
            &actions, 2, streams == Streams::FullErrors ? "/dev/full" : errPath.c_str(),
            O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    const pid_t pid = SpawnCli(std::move(args), actions, wrapper);
    posix_spawn_file_actions_destroy(&actions);
    Result result = WaitFor(pid);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    for (const std::string& path : {inPath, outPath, errPath}) std::remove(path.c_str());
    return result;
}

// Well-formed UTF-8: all that a Windows command line, which is UTF-16, can
// carry.
bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        const auto second = length > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
        // Overlong forms, surrogates, and code points past U+10FFFF.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
            return false;
        i += length;
    }
    return true;
}

// Runs the tool on one text with `options`: as an argument, or, for a
// Windows build and a text that is not UTF-8, as the one line of standard
// input, the only way such bytes reach a Windows program.
Result RunCliOn(std::vector<std::string> options, const std::string& text) {
    if (IsWindowsBuild() && !IsUtf8(text)) return RunCli(options, text + "\n");
    options.push_back("--");
    options.push_back(text);
    return RunCli(options);
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::size_t CountLines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Cli, PrintsAnAlignedTableForAnAddress) {
    const Result r = RunCli({"192.168.1.10"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              " IP  Start IP      End IP         Subnet Mask      Brocase IP\n"
              "  1  192.168.1.10  192.168.1.10   255.255.255.255  192.168.1.10\n"
              "  2  192.168.1.10  192.168.1.11   255.255.255.254  192.168.1.11\n"
              "  4  192.168.1.8   192.168.1.11   255.255.255.252  192.168.1.11\n"
              "  8  192.168.1.8   192.168.1.15   255.255.255.248  192.168.1.15\n"
              " 16  192.168.1.0   192.168.1.15   255.255.255.240  192.168.1.15\n"
              " 32  192.168.1.0   192.168.1.31   255.255.255.224  192.168.1.31\n"
              " 64  192.168.1.0   192.168.1.63   255.255.255.192  192.168.1.63\n"
              "128  192.168.1.0   192.168.1.127  255.255.255.128  192.168.1.127\n"
              "256  192.168.1.0   192.168.1.255  255.255.255.0    192.168.1.255\n");
}

TEST(Cli, AlignsWideCharactersByTheirColumns) {
    struct Case {
        std::string text;
        std::string heading;  // the start of the heading line
        std::string first;    // the first row
    };
    const Case cases[] = {
        // Each Chinese or Hangul character takes two columns: "網.路.一.7"
        // takes ten, and "End IP" is as wide as "網.路.一.255", twelve.
        {"網.路.一.7", " IP  Start IP    End IP        Subnet Mask",
         "  1  網.路.一.7  網.路.一.7    255.255.255.255  網.路.一.7"},
        {"한.국.어.7", " IP  Start IP    End IP        Subnet Mask",
         "  1  한.국.어.7  한.국.어.7    255.255.255.255  한.국.어.7"},
        // A cut-short sequence shows as one replacement character: one column.
        {"\xe7\xb6.b.c.7", " IP  Start IP  End IP     Subnet Mask",
         "  1  \xe7\xb6.b.c.7   \xe7\xb6.b.c.7    255.255.255.255  \xe7\xb6.b.c.7"},
    };
    for (const Case& c : cases) {
        const Result r = RunCliOn({}, c.text);
        EXPECT_EQ(r.status, 0);
        std::istringstream lines(r.out);
        std::string heading, first;
        std::getline(lines, heading);
        std::getline(lines, first);
        EXPECT_TRUE(StartsWith(heading, c.heading)) << heading;
        EXPECT_EQ(first, c.first);
    }
}

TEST(Cli, WritesOneJsonLinePerTextInInputOrder) {
    const Result r = RunCli({"--json", "10.0.0.200", "10.0.0", "1.2.3.4.5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(CountLines(r.out), 3u);
    std::istringstream lines(r.out);
    std::string rows, nothing, error;
    std::getline(lines, rows);
    std::getline(lines, nothing);
    std::getline(lines, error);
    EXPECT_TRUE(StartsWith(
        rows,
        "{\"input\":\"10.0.0.200\",\"outcome\":\"rows\",\"rows\":[{\"blockSize\":\"1\","
        "\"startIp\":\"10.0.0.200\",\"endIp\":\"10.0.0.200\",\"subnetMask\":\"255.255.255.255\","
        "\"broadcastIp\":\"10.0.0.200\",\"prefixLength\":32,\"cidr\":\"10.0.0.200/32\"},"))
        << rows;
    EXPECT_NE(rows.find("{\"blockSize\":\"64\",\"startIp\":\"10.0.0.192\",\"endIp\":\"10.0.0.255\","
                        "\"subnetMask\":\"255.255.255.192\",\"broadcastIp\":\"10.0.0.255\","
                        "\"prefixLength\":26,\"cidr\":\"10.0.0.192/26\"}"),
              std::string::npos);
    EXPECT_EQ(rows.substr(rows.size() - 3), "}]}");
    EXPECT_EQ(nothing, "{\"input\":\"10.0.0\",\"outcome\":\"nothing\"}");
    EXPECT_EQ(error,
              "{\"input\":\"1.2.3.4.5\",\"outcome\":\"error\",\"message\":\"'4.5' is not a valid "
              "integer value\"}");
}

TEST(Cli, JsonStaysValidForAnyBytes) {
    const std::string replacement = "\xef\xbf\xbd";
    const std::pair<std::string, std::string> cases[] = {
        // One U+FFFD for the lone \xff, one for the cut-short \xe7\xb6.
        {"a\"b\\c\t\x01\xff\xe7\xb6.\xe7\xb6\xb2.x.1",
         "a\\\"b\\\\c\\t\\u0001" + replacement + replacement + ".\xe7\xb6\xb2.x.1"},
        {"\x10\x1f\x7f.b.c.1", "\\u0010\\u001f\x7f.b.c.1"},
        {"\b\f.b.c.1", "\\b\\f.b.c.1"},
        // An overlong form is not UTF-8: each of its bytes is replaced.
        {"\xe0\x80\x80.b.c.1", replacement + replacement + replacement + ".b.c.1"},
        {"\xed\xa0\x80.b.c.1", replacement + replacement + replacement + ".b.c.1"},
    };
    for (const auto& [text, escaped] : cases) {
        const Result r = RunCliOn({"--json"}, text);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(StartsWith(r.out, "{\"input\":\"" + escaped + "\",\"outcome\":\"rows\""))
            << r.out;
        EXPECT_NE(r.out.find("\"startIp\":\"" + escaped + "\""), std::string::npos) << r.out;
    }
}

TEST(Cli, ReadsStandardInputLineByLine) {
    const Result r = RunCli({"--tsv"}, "192.168.1.10\r\n\n1.2.3\n10.0.0.200");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(CountLines(r.out), 18u);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "1\t192.168.1.10\t192.168.1.10\t255.255.255.255\t192.168.1.10");
    EXPECT_NE(r.out.find("256\t10.0.0.0\t10.0.0.255\t255.255.255.0\t10.0.0.255\n"),
              std::string::npos);
}

TEST(Cli, KeepsTsvColumnsWhateverTheTextHolds) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\tb.c.d.1", "a\\tb.c.d.1"},
        {"a\\b.c.d.1", "a\\\\b.c.d.1"},
        {"a\rb.c.d.1", "a\\rb.c.d.1"},
    };
    for (const auto& [text, cell] : cases) {
        const Result r = RunCli({"--tsv", text});
        EXPECT_EQ(FirstLine(r.out), "1\t" + cell + "\t" + cell + "\t255.255.255.255\t" + cell);
    }
}

TEST(Cli, DropsOnlyTheCarriageReturnThatEndsALine) {
    // The "\r" of the first line is the last byte of the first 64 KiB read,
    // its "\n" the first of the next.
    const std::string across = "1.2.3." + std::string(65535 - 7, '0') + "4\r\n";
    ASSERT_EQ(across.find('\r'), 65535u);
    const Result r = RunCli({"--tsv"}, across + "5.5.5.5\r");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FirstLine(r.out), "1\t1.2.3.4\t1.2.3.4\t255.255.255.255\t1.2.3.4");
    EXPECT_NE(r.out.find("\n1\t5.5.5.5\t5.5.5.5\t"), std::string::npos) << r.out;
    EXPECT_EQ(CountLines(r.out), 18u);
}

TEST(Cli, ReportsWhereEachConversionErrorCameFromAndGoesOn) {
    const Result lines = RunCli({}, "192.168.1.x\n192.168.1.10 \n192.168.1.1\n1.2.3.4.5");
    EXPECT_EQ(lines.status, 1);
    EXPECT_EQ(lines.err,
              "ipblocks-cli: line 1: 'x' is not a valid integer value.\n"
              "ipblocks-cli: line 2: '10 ' is not a valid integer value.\n"
              "ipblocks-cli: line 4: '4.5' is not a valid integer value.\n");
    EXPECT_EQ(CountLines(lines.out), 10u);

    const Result arguments = RunCli({"--tsv", "1.1.1.1", "1.1.1.$", "2.2.2.2"});
    EXPECT_EQ(arguments.status, 1);
    EXPECT_EQ(arguments.err, "ipblocks-cli: argument 2: '$' is not a valid integer value.\n");
    EXPECT_EQ(CountLines(arguments.out), 18u);
}

TEST(Cli, KeepsRowsAndErrorsInOrderOnOneStream) {
    const Result r = RunCli({"--tsv"}, "1.1.1.1\n1.1.1.x\n2.2.2.2\n", Streams::Together);
    EXPECT_EQ(r.status, 1);
    const std::size_t error = r.out.find("ipblocks-cli: line 2:");
    ASSERT_NE(error, std::string::npos) << r.out;
    EXPECT_EQ(CountLines(r.out.substr(0, error)), 9u);
    EXPECT_EQ(r.out.find("256\t1.1.1.0"), r.out.rfind("256\t1.1.1.0"));
    EXPECT_GT(r.out.find("1\t2.2.2.2"), error);
}

TEST(Cli, ShowsControlCharactersEscapedToATerminal) {
    struct Case {
        std::string text;
        std::string shown;  // the first row's start address, or the message's field
    };
    const Case rows[] = {
        {"1.2.3\x1b]2;owned\x07.1", "1.2.3\\x1b]2;owned\\x07.1"},
        {"a\tb.c\\d.e\r.1", "a\\tb.c\\\\d.e\\r.1"},
        {"\x7f.\xc2\x9b.\x9b.1", "\\x7f.\\u009b.\\x9b.1"},
        // Each class at its edges: DEL alone and the ~ before it, the first
        // and last C1 controls and the no-break space after them, a stray
        // byte of the C1 range.
        {"\x7f.~.b.1", "\\x7f.~.b.1"},
        {"\xc2\x80.a.b.1", "\\u0080.a.b.1"},
        {"\xc2\x9f.a.b.1", "\\u009f.a.b.1"},
        {"\xc2\xa0.a.b.1", "\xc2\xa0.a.b.1"},
        {"\x9f.a.b.1", "\\x9f.a.b.1"},
        {"\xe7\xb6\xb2.\xc3\xa9.x.1", "\xe7\xb6\xb2.\xc3\xa9.x.1"},
    };
    for (const Case& c : rows) {
        const Result r = RunCliOn({}, c.text);
        EXPECT_EQ(r.status, 0) << c.text;
        std::istringstream lines(r.out);
        std::string heading, first;
        std::getline(lines, heading);
        std::getline(lines, first);
        EXPECT_TRUE(StartsWith(first, "  1  " + c.shown + "  ")) << first;
    }

    const Result error = RunCli({"--", "1.2.3.\x1b[2J\x1b[H"});
    EXPECT_EQ(error.err,
              "ipblocks-cli: argument 1: '\\x1b[2J\\x1b[H' is not a valid integer value.\n");
}

TEST(Cli, SeparatesTablesWithABlankLine) {
    const Result r = RunCli({"1.1.1.1", "2.2.2.2"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(CountLines(r.out), 21u);
    EXPECT_NE(r.out.find("\n\n IP  Start IP"), std::string::npos);
}

TEST(Cli, ReadsAVeryLongLine) {
    const std::string longLine = "1.2.3." + std::string(1 << 20, '0') + "42";
    const Result r = RunCli({"--json"}, longLine + "\n7.7.7.7\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(CountLines(r.out), 2u);
    EXPECT_NE(r.out.find("\"startIp\":\"1.2.3.42\""), std::string::npos);
}

TEST(Cli, ShowsAFieldTooLongToReadByItsStartAndLength) {
    const std::string cjk = "\xe7\xb6\xb2";  // three bytes, one character
    struct Case {
        std::string field;
        std::string shown;  // what stands between the quotes, and after them
    };
    const Case cases[] = {
        {std::string(1024, 'x'), std::string(1024, 'x') + "'"},
        {std::string(100000, 'x'), std::string(1024, 'x') + "\u2026'" +
                                       " is not a valid integer value; the field has 100000 bytes"},
        // Never cut inside a character: 341 whole ones, not 341 and a third.
        {[&] {
             std::string many;
             for (int i = 0; i < 1000; ++i) many += cjk;
             return many;
         }(),
         [&] {
             std::string shown;
             for (int i = 0; i < 341; ++i) shown += cjk;
             return shown + "\u2026'";
         }()},
    };
    for (const Case& c : cases) {
        const Result table = RunCli({}, "1.2.3." + c.field + "\n");
        EXPECT_EQ(table.status, 1);
        const std::string expected = "ipblocks-cli: line 1: '" + c.shown;
        EXPECT_EQ(table.err.substr(0, expected.size()), expected) << table.err.substr(0, 80);
        EXPECT_EQ(table.err.back(), '\n');
        EXPECT_LT(table.err.size(), 1200u);

        const Result json = RunCli({"--json"}, "1.2.3." + c.field + "\n");
        const std::size_t message = json.out.find("\"message\":\"'" + c.shown);
        EXPECT_NE(message, std::string::npos) << json.out.substr(0, 80);
        EXPECT_EQ(json.out.find("\xef\xbf\xbd"), std::string::npos);  // no U+FFFD
    }
}

TEST(Cli, NeverCutsACharacterOfALongLineInJson) {
    // Three-byte characters across the tool's 64 KiB pieces.
    std::string field;
    while (field.size() < 200000) field += "\xe7\xb6\xb2";
    const Result r = RunCli({"--json"}, field + ".b.c.7\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("\xef\xbf\xbd"), std::string::npos);  // no U+FFFD
    EXPECT_NE(r.out.find("\"input\":\"" + field + ".b.c.7\""), std::string::npos);
}

TEST(Cli, AnswersUsageErrorsHelpAndVersion) {
    const Result unknown = RunCli({"--frobnicate", "1.2.3.4"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err,
              "ipblocks-cli: unknown option '--frobnicate'; see 'ipblocks-cli --help'.\n");

    EXPECT_EQ(RunCli({"--json", "--tsv"}).status, 2);
    EXPECT_EQ(RunCli({"--tsv", "--json"}).status, 2);
    // The same option twice is no conflict.
    EXPECT_EQ(RunCli({"--json", "--json", "1.2.3.4"}).status, 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--block", "--range"},
                                                 {"--range", "--block"},
                                                 {"--cidr", "--block"},
                                                 {"--range", "--cidr"},
                                                 {"--aggregate", "--block"},
                                                 {"--split=24", "--in=10.0.0.0/8"},
                                                 {"--aggregate=1", "10.0.0.0/8"}}) {
        const Result wrong = RunCli(args);
        EXPECT_EQ(wrong.status, 2) << args[0] << " " << args[1];
        EXPECT_EQ(wrong.out, "");
    }
    EXPECT_EQ(RunCli({"--block", "--block", "10.0.0.0/8"}).status, 0);

    for (const char* option : {"--help", "-h"}) {
        const Result help = RunCli({option});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("Usage: ipblocks-cli [OPTIONS] [--] [TEXT ...]\n", 0), 0u);
        EXPECT_EQ(help.err, "");
    }

    const Result version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("ipblocks-cli ", 0), 0u);

    // After "--" a text may begin with a dash.
    const Result dashed = RunCli({"--json", "--", "-1.2.3.4"});
    EXPECT_EQ(dashed.status, 0);
    EXPECT_NE(dashed.out.find("\"startIp\":\"-1.2.3.4\""), std::string::npos);
}

TEST(Cli, ReadsStandardInputWhereADashStands) {
    const Result r = RunCli({"--tsv", "1.1.1.1", "-", "2.2.2.2", "-"}, "3.3.3.3\n3.3.3.x\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(CountLines(r.out), 27u);
    const std::size_t first = r.out.find("1\t1.1.1.1"), second = r.out.find("1\t3.3.3.3"),
                      third = r.out.find("1\t2.2.2.2");
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(third, std::string::npos);
    // Lines are counted across the whole of standard input, read once.
    EXPECT_EQ(r.err, "ipblocks-cli: line 2: 'x' is not a valid integer value.\n");
}

TEST(Cli, FailsWithStatus3WhenOutputCannotBeWritten) {
    const std::vector<std::vector<std::string>> cases = {
        {"--help"}, {"--version"}, {"1.2.3.4"}, {"--json", "1.2.3.4"}, {"--tsv", "1.2.3.4"}};
    for (const auto& args : cases) {
        const Result r = RunCli(args, "", Streams::FullDisk);
        EXPECT_EQ(r.status, 3) << args.front();
    }
    const Result lines = RunCli({"--tsv"}, "1.2.3.4\n", Streams::FullDisk);
    EXPECT_EQ(lines.status, 3);
    EXPECT_EQ(lines.err, "ipblocks-cli: write: No space left on device.\n");
    // A conversion error that cannot be said is a failure of output, not of
    // the text.
    const Result unsaid = RunCli({"--tsv", "1.2.3.x", "1.2.3.4"}, "", Streams::FullErrors);
    EXPECT_EQ(unsaid.status, 3);
}

TEST(Cli, FailsWithStatus3WhenInputCannotBeRead) {
    const Result r = RunCli({"--tsv", "1.2.3.4", "-", "5.6.7.8"}, "", Streams::UnreadableInput);
    EXPECT_EQ(r.status, 3);
    // What came before the failure is out; nothing after it is.
    EXPECT_EQ(CountLines(r.out), 9u);
    // The reason is the C library's: "Is a directory" here, another on Windows.
    EXPECT_NE(r.err.find("ipblocks-cli: read: "), std::string::npos) << r.err;
}

// A script that talks to the tool through pipes gets each line's rows as soon
// as it has written the line, before its input ends.
TEST(Cli, AnswersEachLineAtOnceFromAPipe) {
    int toTool[2], fromTool[2];
    ASSERT_EQ(pipe(toTool), 0);
    ASSERT_EQ(pipe(fromTool), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toTool[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromTool[1], 1);
    for (int fd : {toTool[0], toTool[1], fromTool[0], fromTool[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    const pid_t pid = SpawnCli({"--tsv"}, actions);
    posix_spawn_file_actions_destroy(&actions);
    close(toTool[0]);
    close(fromTool[1]);

    // Generous: a tool that waits for the end of its input never answers.
    constexpr int kPatienceMs = 30000;
    for (const std::string line : {"1.2.3.4\n", "5.6.7.8\n"}) {
        ASSERT_EQ(write(toTool[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
        std::string rows;
        while (CountLines(rows) < 9) {
            pollfd ready{fromTool[0], POLLIN, 0};
            ASSERT_EQ(poll(&ready, 1, kPatienceMs), 1)
                << "no rows for " << line << "while its input is open; got: " << rows;
            char buffer[4096];
            const ssize_t got = read(fromTool[0], buffer, sizeof buffer);
            ASSERT_GT(got, 0);
            rows.append(buffer, static_cast<std::size_t>(got));
        }
        EXPECT_EQ(FirstLine(rows), "1\t" + line.substr(0, line.size() - 1) + "\t" +
                                       line.substr(0, line.size() - 1) + "\t255.255.255.255\t" +
                                       line.substr(0, line.size() - 1));
        EXPECT_EQ(CountLines(rows), 9u);
    }
    close(toTool[1]);
    char rest = 0;
    EXPECT_EQ(read(fromTool[0], &rest, 1), 0);
    close(fromTool[0]);
    EXPECT_EQ(WaitFor(pid).status, 0);
}

// A line cut short by a failure to read is no line: the tool converts what
// came whole before it and nothing of the stump. The failure is a connection
// reset, the one a script meets reading a socket.
TEST(Cli, ConvertsNoStumpOfALineBeforeAReadError) {
    if (IsWindowsBuild()) GTEST_SKIP() << "a Windows program reads no socket as its input";
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int reader = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(reader, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int writer = accept(listener, nullptr, nullptr);
    ASSERT_GE(writer, 0);

    // The stump reads as an address, but may be the start of 5.6.7.89.
    const std::string sent = "1.2.3.4\n5.6.7.8";
    ASSERT_EQ(write(writer, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    for (int queued = 0; queued < static_cast<int>(sent.size());) {
        ASSERT_EQ(ioctl(reader, FIONREAD, &queued), 0);
    }
    // Closed with no linger: a reset, which the reader meets after the data.
    const linger abort{1, 0};
    setsockopt(writer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(writer);
    pollfd reset{reader, 0, 0};
    ASSERT_EQ(poll(&reset, 1, 30000), 1);

    const Result r = RunCli({"--tsv"}, "", Streams::Apart, {}, reader);
    close(reader);
    close(listener);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(CountLines(r.out), 9u) << r.out;
    EXPECT_EQ(FirstLine(r.out), "1\t1.2.3.4\t1.2.3.4\t255.255.255.255\t1.2.3.4");
    EXPECT_EQ(r.err, "ipblocks-cli: read: Connection reset by peer.\n");
}

// Out of memory is the tool's failure, not the text's: it says so and ends
// as an uncaught failure does, never with a status a script reads as "not an
// address".
TEST(Cli, EndsOnAbortWhenMemoryRunsOut) {
    if (IsWindowsBuild()) GTEST_SKIP() << "no address space limit to set on Windows";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
    const Result r = RunCli({"--tsv"}, "", Streams::EndlessLine,
                            {"sh", "-c", "ulimit -v 65536 && exec \"$0\" \"$@\""});
    EXPECT_EQ(r.signal, SIGABRT) << "status " << r.status;
    EXPECT_EQ(r.err, "ipblocks-cli: out of memory.\n");
    EXPECT_EQ(r.out, "");
}

TEST(Cli, BlockModeDescribesEachBlockAndGoesOnPastBadOnes) {
    const Result r =
        RunCli({"--block", "--json"},
               "10.0.0.200/26\n10.0.0.0/33\n2001:db8::1/64\n10.0.0.1 255.255.255.192\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    std::istringstream lines(r.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    const std::vector<std::string> want = {
        R"({"input":"10.0.0.200/26","outcome":"block","network":"10.0.0.192","prefixLength":26,)"
        R"("mask":"255.255.255.192","wildcard":"0.0.0.63","broadcast":"10.0.0.255",)"
        R"("addresses":"64","firstUsable":"10.0.0.193","lastUsable":"10.0.0.254",)"
        R"("isNetwork":false,"type":"Private-Use","reverseZone":"0.0.10.in-addr.arpa"})",
        R"({"input":"10.0.0.0/33","outcome":"error",)"
        R"j("message":"'33' is no prefix length for IPv4 (0 to 32)"})j",
        R"({"input":"2001:db8::1/64","outcome":"block","network":"2001:db8::","prefixLength":64,)"
        R"("mask":"ffff:ffff:ffff:ffff::","addresses":"18446744073709551616",)"
        R"("firstUsable":"2001:db8::","lastUsable":"2001:db8::ffff:ffff:ffff:ffff",)"
        R"("isNetwork":false,"type":"Documentation",)"
        R"("reverseZone":"0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa"})",
        R"({"input":"10.0.0.1 255.255.255.192","outcome":"block","network":"10.0.0.0",)"
        R"("prefixLength":26,"mask":"255.255.255.192","wildcard":"0.0.0.63",)"
        R"("broadcast":"10.0.0.63","addresses":"64","firstUsable":"10.0.0.1",)"
        R"("lastUsable":"10.0.0.62","isNetwork":false,"type":"Private-Use",)"
        R"("reverseZone":"0.0.10.in-addr.arpa"})",
    };
    EXPECT_EQ(got, want);

    // TSV keeps each row tied to its text: the input first, and a row for an
    // error too. A /31 has no broadcast address (RFC 3021).
    const Result tsv = RunCli({"--block", "--tsv", "10.0.0.0/24", "x/24", "192.0.2.1/31"});
    EXPECT_EQ(tsv.status, 1);
    EXPECT_EQ(tsv.out,
              "10.0.0.0/24\t10.0.0.0\t24\t255.255.255.0\t0.0.0.255\t10.0.0.255\t256\t10.0.0.1\t"
              "10.0.0.254\tyes\tPrivate-Use\t0.0.10.in-addr.arpa\n"
              "x/24\terror\t'x' is not an IPv4 or IPv6 address\n"
              "192.0.2.1/31\t192.0.2.0\t31\t255.255.255.254\t0.0.0.1\t\t2\t192.0.2.0\t192.0.2.1\t"
              "no\tDocumentation (TEST-NET-1)\t2.0.192.in-addr.arpa\n");
    EXPECT_EQ(tsv.err, "ipblocks-cli: argument 2: 'x' is not an IPv4 or IPv6 address.\n");

    const Result table = RunCli({"--block", "10.0.0.200/26"});
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.out,
              "Network         10.0.0.192/26\n"
              "Netmask         255.255.255.192\n"
              "Wildcard        0.0.0.63\n"
              "Broadcast       10.0.0.255\n"
              "Addresses       64\n"
              "First usable    10.0.0.193\n"
              "Last usable     10.0.0.254\n"
              "Is the network  no\n"
              "Type            Private-Use\n"
              "Reverse zone    0.0.10.in-addr.arpa\n");
}

// The type and reverse zone columns of --tsv: the last two.
std::pair<std::string, std::string> TypeAndZone(const std::string& block) {
    const Result r = RunCli({"--block", "--tsv", "--", block});
    std::vector<std::string> cells;
    std::istringstream line(FirstLine(r.out));
    for (std::string cell; std::getline(line, cell, '\t');) cells.push_back(cell);
    if (cells.size() < 3) return {"no answer: " + r.out + r.err, ""};
    return {cells[cells.size() - 2], cells.back()};
}

TEST(Cli, BlockModeNamesTheTypeAndReverseZone) {
    const struct {
        const char* block;
        const char* type;
        const char* zone;
    } cases[] = {
        {"10.1.2.0/24", "Private-Use", "2.1.10.in-addr.arpa"},
        {"100.64.0.0/10", "Shared Address Space", "100.in-addr.arpa"},
        {"127.0.0.1/32", "Loopback", "1.0.0.127.in-addr.arpa"},
        {"169.254.7.0/24", "Link Local", "7.254.169.in-addr.arpa"},
        {"198.18.0.0/15", "Benchmarking", "198.in-addr.arpa"},
        {"224.0.0.0/4", "Multicast", "in-addr.arpa"},
        {"8.8.8.0/24", "Global", "8.8.8.in-addr.arpa"},
        {"10.0.0.0/7", "Global", "in-addr.arpa"},                // spills out of 10/8
        {"10.1.2.64/26", "Private-Use", "2.1.10.in-addr.arpa"},  // not on an octet
        {"fd00:1::/48", "Unique-Local", "0.0.0.0.1.0.0.0.0.0.d.f.ip6.arpa"},
        {"64:ff9b::/96", "IPv4-IPv6 Translation",
         "0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.b.9.f.f.4.6.0.0.ip6.arpa"},
        {"ff02::1/128", "Multicast",
         "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.2.0.f.f.ip6.arpa"},
        {"2001:db8::/33", "Documentation", "8.b.d.0.1.0.0.2.ip6.arpa"},  // not on a nibble
        {"2606:4700::/32", "Global", "0.0.7.4.6.0.6.2.ip6.arpa"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeAndZone(c.block), std::make_pair(std::string(c.type), std::string(c.zone)))
            << c.block;
    }
}

TEST(Cli, AggregateWritesTheFewestBlocksOfTheUnion) {
    const Result r = RunCli({"--aggregate"},
                            "10.0.1.0/24\n"
                            "2001:db8::1\n"
                            "10.0.0.0 255.255.255.0\n"
                            "nonsense\n"
                            "2001:db8::/127\n"
                            "\n"
                            "10.0.2.0 - 10.0.2.9\n"
                            "10.0.0.7\n"
                            "192.168.0.1-192.168.0.1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "10.0.0.0/23\n10.0.2.0/29\n10.0.2.8/31\n192.168.0.1/32\n2001:db8::/127\n");
    EXPECT_EQ(r.err, "ipblocks-cli: line 4: 'nonsense' is not an address, block or range.\n");

    const Result json = RunCli({"--aggregate", "--json", "10.0.0.0/25", "10.0.0.128/25"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, R"({"cidr":"10.0.0.0/24","network":"10.0.0.0","prefixLength":24})"
                        "\n");
    // The whole space, from both ends of it.
    const Result all = RunCli(
        {"--aggregate", "--tsv", "0.0.0.0/1", "128.0.0.0-255.255.255.255", "::/1", "8000::/1"});
    EXPECT_EQ(all.out, "0.0.0.0/0\n::/0\n");

    // Each zone id (RFC 4007) names a network of its own: merged apart, after
    // the IPv6 without one, zones in byte order.
    const Result zoned = RunCli({"--aggregate"},
                                "fe80::%eth1/64\n"
                                "fe80::8000:0:0:0%eth0/65\n"
                                "fe80::1\n"
                                "fe80::%eth0 65\n"
                                "2001:db8::/32\n"
                                "fe80::%br-lan - fe80::1%br-lan\n"
                                "fe80::2%br-lan/127\n"
                                "fe80::1%eth0 - fe80::2%eth1\n"
                                "10.0.0.1\n");
    EXPECT_EQ(zoned.status, 1);
    EXPECT_EQ(zoned.out,
              "10.0.0.1/32\n2001:db8::/32\nfe80::1/128\nfe80::%br-lan/126\nfe80::%eth0/64\n"
              "fe80::%eth1/64\n");
    EXPECT_EQ(zoned.err,
              "ipblocks-cli: line 8: the range's ends are in different zones: "
              "'fe80::1%eth0 - fe80::2%eth1'.\n");
    EXPECT_EQ(RunCli({"--aggregate", "--json", "fe80::1%eth0"}).out,
              R"({"cidr":"fe80::1%eth0/128","network":"fe80::1%eth0","prefixLength":128})"
              "\n");
}

// A bad text takes one route in every mode: an error record in JSON (and
// nothing on standard error), a message with its line elsewhere; the other
// texts go on and the status is 1. --aggregate's record comes as the line
// does, before the union it writes at the end.
TEST(Cli, ABadTextIsAnErrorRecordInEveryMode) {
    const std::string input = "10.0.0.0/25\nnonsense\n10.0.0.128/25\n";
    const std::string record = R"({"input":"nonsense","outcome":"error","message":"'nonsense' )";
    const struct {
        std::vector<std::string> options;
        std::string firstLine;  // of standard output
        std::string err;
    } cases[] = {
        {{"--aggregate", "--json"}, record + R"(is not an address, block or range"})", ""},
        {{"--block", "--json"}, R"({"input":"10.0.0.0/25","outcome":"block",)", ""},
        {{"--aggregate"},
         "10.0.0.0/24",
         "ipblocks-cli: line 2: 'nonsense' is not an address, block or range.\n"},
        {{"--aggregate", "--tsv"},
         "10.0.0.0/24",
         "ipblocks-cli: line 2: 'nonsense' is not an address, block or range.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        const Result r = RunCli(c.options, input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')).substr(0, c.firstLine.size()), c.firstLine);
        EXPECT_EQ(r.err, c.err);
    }
    // Block's bad line is a record in its place, the same three members.
    const Result block = RunCli({"--block", "--json"}, input);
    EXPECT_NE(block.out.find("\n" + record + R"(is not an IPv4 or IPv6 address"})" + "\n"),
              std::string::npos);
    const Result aggregate = RunCli({"--aggregate", "--json"}, input);
    EXPECT_EQ(aggregate.out, record + R"(is not an address, block or range"})" +
                                 "\n"
                                 R"({"cidr":"10.0.0.0/24","network":"10.0.0.0","prefixLength":24})"
                                 "\n");
}

TEST(Cli, SplitWritesEachSubnetAndRefusesTooMany) {
    const Result r = RunCli({"--split", "26", "10.0.0.77/24", "10.0.0.0/27"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "10.0.0.0/26\n10.0.0.64/26\n10.0.0.128/26\n10.0.0.192/26\n");
    EXPECT_EQ(r.err, "ipblocks-cli: argument 2: /26 is shorter than the block's own /27.\n");

    const Result json = RunCli({"--split=65", "--json", "2001:db8::/64"});
    EXPECT_EQ(json.out, R"({"input":"2001:db8::/64","outcome":"split","subnets":)"
                        R"(["2001:db8::/65","2001:db8:0:0:8000::/65"]})"
                        "\n");
    // A /0 into /0, whose one subnet is the block (no shift past 64 bits).
    EXPECT_EQ(RunCli({"--split", "0", "::/0", "0.0.0.0/0"}).out, "::/0\n\n0.0.0.0/0\n");
    const Result tsv = RunCli({"--split", "32", "--tsv", "192.0.2.0/31"});
    EXPECT_EQ(tsv.out, "192.0.2.0/31\t192.0.2.0/32\n192.0.2.0/31\t192.0.2.1/32\n");

    const std::pair<std::vector<std::string>, std::string> errors[] = {
        {{"--split", "33", "10.0.0.0/8"}, "/33 is longer than IPv4 allows (32)."},
        {{"--split", "128", "10.0.0.0/32"}, "/128 is longer than IPv4 allows (32)."},
        {{"--split", "128", "::/32"},
         "splitting ::/32 into /128 makes 79228162514264337593543950336 subnets, more than "
         "the 1048576 this tool writes."},
        {{"--split", "29", "10.0.0.0/8"},
         "splitting 10.0.0.0/8 into /29 makes 2097152 subnets, more than the 1048576 this "
         "tool writes."},
    };
    for (const auto& [args, message] : errors) {
        const Result error = RunCli(args);
        EXPECT_EQ(error.status, 1) << args[1];
        EXPECT_EQ(error.out, "");
        EXPECT_EQ(error.err, "ipblocks-cli: argument 1: " + message + "\n");
    }
    EXPECT_EQ(RunCli({"--split", "/24", "10.0.0.0/8"}).status, 2);
    EXPECT_EQ(RunCli({"--split"}).status, 2);
    // The limit itself is written.
    EXPECT_EQ(CountLines(RunCli({"--split", "28", "10.0.0.0/8"}).out), 1048576u);
}

TEST(Cli, SplitEndsQuietlyWhenItsReaderGoesAway) {
    if (IsWindowsBuild()) GTEST_SKIP() << "no SIGPIPE on Windows";
    const Result r = RunCli({"--split", "28", "10.0.0.0/8"}, "", Streams::Apart,
                            {"sh", "-c", "\"$0\" \"$@\" | head -n 2; exit $?"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "10.0.0.0/28\n10.0.0.16/28\n");
    EXPECT_EQ(r.err, "");
}

// --list and --hosts.

// What a run is given and what it writes.
struct Run {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out, err;
};

void ExpectRuns(const std::vector<Run>& runs) {
    for (const Run& c : runs) {
        const Result r = RunCli(c.args, c.input);
        const std::string named = c.args[0] + " " + c.args.back();
        EXPECT_EQ(r.status, c.status) << named;
        EXPECT_EQ(r.out, c.out) << named;
        EXPECT_EQ(r.err, c.err) << named;
    }
}

TEST(Cli, ListWritesEveryAddressInOrderAndRefusesTooMany) {
    const std::string top6 = "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff";
    ExpectRuns({
        // Each text in turn, across an octet, no blank line between texts.
        {{"--list", "10.0.0.254", "-", "10.0.1.1", "192.0.2.7"},
         "",
         0,
         "10.0.0.254\n10.0.0.255\n10.0.1.0\n10.0.1.1\n192.0.2.7\n",
         ""},
        // The top of each family ends the listing: no wrap to the bottom.
        {{"--list", "255.255.255.254/31", top6.substr(0, 35) + "fffe - " + top6},
         "",
         0,
         "255.255.255.254\n255.255.255.255\n" + top6.substr(0, 35) + "fffe\n" + top6 + "\n",
         ""},
        // Standard input, a bad line named and passed; a zone on every address.
        {{"--list"},
         "::fffe/127\nnonsense\nfe80::9%eth0 - fe80::a\n",
         1,
         "::fffe\n::ffff\nfe80::9%eth0\nfe80::a%eth0\n",
         "ipblocks-cli: line 2: 'nonsense' is not an address, block or range.\n"},
        {{"--list", "--json", "192.0.2.0/31"},
         "",
         0,
         R"({"input":"192.0.2.0/31","outcome":"list","addresses":["192.0.2.0","192.0.2.1"]})"
         "\n",
         ""},
        {{"--list", "--tsv", "2001:db8::/127"},
         "",
         0,
         "2001:db8::/127\t2001:db8::\n2001:db8::/127\t2001:db8::1\n",
         ""},
        // One past the bound, by a block and by a range; /0 of each family.
        {{"--list", "10.0.0.0/7"},
         "",
         1,
         "",
         "ipblocks-cli: argument 1: listing 10.0.0.0/7 makes 33554432 addresses, more than the "
         "16777216 this tool writes.\n"},
        {{"--list", "10.0.0.0 - 11.0.0.0"},
         "",
         1,
         "",
         "ipblocks-cli: argument 1: listing 10.0.0.0 - 11.0.0.0 makes 16777217 addresses, more "
         "than the 16777216 this tool writes.\n"},
        {{"--list", "0.0.0.0/0", "::/0"},
         "",
         1,
         "",
         "ipblocks-cli: argument 1: listing 0.0.0.0/0 makes 4294967296 addresses, more than the "
         "16777216 this tool writes.\n"
         "ipblocks-cli: argument 2: listing ::/0 makes 340282366920938463463374607431768211456 "
         "addresses, more than the 16777216 this tool writes.\n"},
        // --ranges: the union, merged as --aggregate merges it, unbounded.
        {{"--list", "--ranges"},
         "10.0.1.0 - 10.0.1.5\nfe80::1%eth0\n2001:db8::/127\n10.0.0.0/24\nbad\n10.0.0.7\n",
         1,
         "10.0.0.0 - 10.0.1.5\n2001:db8:: - 2001:db8::1\nfe80::1%eth0 - fe80::1%eth0\n",
         "ipblocks-cli: line 5: 'bad' is not an address, block or range.\n"},
        {{"--list", "--ranges", "--tsv", "0.0.0.0/1", "128.0.0.0/1", "::/0"},
         "",
         0,
         "0.0.0.0\t255.255.255.255\n::\t" + top6 + "\n",
         ""},
        {{"--list", "--ranges", "--json", "192.0.2.9", "192.0.2.8"},
         "",
         0,
         R"({"first":"192.0.2.8","last":"192.0.2.9"})"
         "\n",
         ""},
        {{"--ranges", "10.0.0.0/8"},
         "",
         2,
         "",
         "ipblocks-cli: '--ranges' goes with --list only; see 'ipblocks-cli --help'.\n"},
    });
    // The bound itself is listed, to its last address.
    const Result whole = RunCli({"--list", "10.0.0.0/8"}, "", Streams::Apart,
                                {"sh", "-c", "\"$0\" \"$@\" | tail -n 1; exit $?"});
    EXPECT_EQ(whole.out, "10.255.255.255\n");
}

TEST(Cli, ListEndsQuietlyWhenItsReaderGoesAway) {
    if (IsWindowsBuild()) GTEST_SKIP() << "no SIGPIPE on Windows";
    const Result r = RunCli({"--list", "10.0.0.0/8"}, "", Streams::Apart,
                            {"sh", "-c", "\"$0\" \"$@\" | head -n 2; exit $?"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "10.0.0.0\n10.0.0.1\n");
    EXPECT_EQ(r.err, "");
}

// The first `count` tab-separated cells of each line.
std::string Cells(const std::string& tsv, std::size_t count) {
    std::istringstream lines(tsv);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        std::size_t end = 0;
        for (std::size_t i = 0; i < count && end != std::string::npos; ++i)
            end = line.find('\t', end + (i > 0));
        kept += line.substr(0, end) + "\n";
    }
    return kept;
}

TEST(Cli, HostsPlansSubnetsLargestFirstAsBlockRecords) {
    // The input, the count and the subnet's network and prefix length.
    const struct {
        std::vector<std::string> args;
        std::string rows;
    } plans[] = {
        {{"--hosts", "20,100,50", "192.168.0.0/24"},
         "192.168.0.0/24\t100\t192.168.0.0\t25\n192.168.0.0/24\t50\t192.168.0.128\t26\n"
         "192.168.0.0/24\t20\t192.168.0.192\t27\n192.168.0.0/24\t\t192.168.0.224\t27\n"},
        // RFC 3021: 2 hosts take a /31, 1 a /32; 3 a /29, 2 beside the /30's two.
        {{"--hosts", "1,2,3", "10.0.0.0/28"},
         "10.0.0.0/28\t3\t10.0.0.0\t29\n10.0.0.0/28\t2\t10.0.0.8\t31\n"
         "10.0.0.0/28\t1\t10.0.0.10\t32\n10.0.0.0/28\t\t10.0.0.11\t32\n"
         "10.0.0.0/28\t\t10.0.0.12\t30\n"},
        // Typed unquoted, the counts are one argument; IPv6 uses every address.
        {{"--hosts", "1000,", "1000", "2001:db8::/117"},
         "2001:db8::/117\t1000\t2001:db8::\t118\n2001:db8::/117\t1000\t2001:db8::400\t118\n"},
        {{"--hosts", "2", "fe80::%eth0/126"},
         "fe80::%eth0/126\t2\tfe80::%eth0\t127\nfe80::%eth0/126\t\tfe80::2%eth0\t127\n"},
        {{"--hosts", "126,126", "255.255.255.0/24"},
         "255.255.255.0/24\t126\t255.255.255.0\t25\n255.255.255.0/24\t126\t255.255.255.128\t25\n"},
    };
    for (const auto& plan : plans) {
        std::vector<std::string> args = plan.args;
        args.insert(args.begin(), "--tsv");
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, 0) << plan.args.back() << r.err;
        EXPECT_EQ(Cells(r.out, 4), plan.rows) << plan.args.back();
    }

    // Each subnet is --block's record after its count, in every format.
    const Result table = RunCli({"--hosts", "100,50", "192.168.0.0/24"});
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.out, "Hosts           100\n" + RunCli({"--block", "192.168.0.0/25"}).out +
                             "\nHosts           50\n" +
                             RunCli({"--block", "192.168.0.128/26"}).out +
                             "\nHosts           none, left over\n" +
                             RunCli({"--block", "192.168.0.192/26"}).out);
    const Result json = RunCli({"--hosts", "100", "--json", "192.168.0.0/24"});
    std::string subnet = RunCli({"--block", "--json", "192.168.0.0/25"}).out;
    std::string leftover = RunCli({"--block", "--json", "192.168.0.128/25"}).out;
    subnet.replace(0, subnet.find(",\"network\""),
                   R"({"input":"192.168.0.0/24","outcome":"subnet","hosts":"100")");
    leftover.replace(0, leftover.find(",\"network\""),
                     R"({"input":"192.168.0.0/24","outcome":"leftover")");
    EXPECT_EQ(json.out, subnet + leftover);

    ExpectRuns({
        {{"--hosts", "100,100,100", "10.0.0.0/24"},
         "",
         1,
         "",
         "ipblocks-cli: argument 1: no room for 100 hosts (a /25): the subnets take 384 "
         "addresses, and 10.0.0.0/24 holds 256.\n"},
        {{"--hosts", "20,300", "10.0.0.0/24"},
         "",
         1,
         "",
         "ipblocks-cli: argument 1: 300 hosts need a /23 (512 addresses), more than "
         "10.0.0.0/24 holds.\n"},
        {{"--hosts", "100,50", "--tsv"},
         "10.0.0.0/33\n",
         1,
         "10.0.0.0/33\terror\t'33' is no prefix length for IPv4 (0 to 32)\n",
         "ipblocks-cli: line 1: '33' is no prefix length for IPv4 (0 to 32).\n"},
        {{"--hosts", "100,0", "10.0.0.0/24"},
         "",
         2,
         "",
         "ipblocks-cli: --hosts: '0' is no count of hosts: give whole numbers from 1, such as "
         "100,50,20.\n"},
        {{"--hosts"},
         "",
         2,
         "",
         "ipblocks-cli: --hosts needs host counts, 100,50,20; see 'ipblocks-cli --help'.\n"},
    });
}

TEST(Cli, InPrintsTheLinesWithAnAddressInsideTheBlocks) {
    const std::string log =
        "Dec 16 sshd: Failed password from 10.1.2.3 port 22\n"
        "Dec 16 sshd: Failed password from 192.0.2.77 port 22\n"
        "GET / from [2001:db8::5]:443\n"
        "version 1.2.3, no address\n"
        "10.9.9.9:8080 accepted\n";
    const Result r = RunCli({"--in", "10.0.0.0/8,2001:db8::/32"}, log);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Dec 16 sshd: Failed password from 10.1.2.3 port 22\n"
              "GET / from [2001:db8::5]:443\n"
              "10.9.9.9:8080 accepted\n");

    // JSON gives each line its outcome and the longest block that holds it.
    const Result json = RunCli({"--in", "10.0.0.0/8,10.1.0.0/16,10.1.2.3", "--json"},
                               "a 10.1.2.3 b\nc 10.1.9.9\nd 11.0.0.1\n");
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, R"({"input":"a 10.1.2.3 b","outcome":"matched","address":"10.1.2.3",)"
                        R"("block":"10.1.2.3/32"})"
                        "\n"
                        R"({"input":"c 10.1.9.9","outcome":"matched","address":"10.1.9.9",)"
                        R"("block":"10.1.0.0/16"})"
                        "\n"
                        R"({"input":"d 11.0.0.1","outcome":"unmatched"})"
                        "\n");

    // Each form a log writes an address in, and the edges of reading one:
    // the line, LIST, and the address and block --json reports ("" for a
    // line that does not match, which the filter then does not print).
    const std::string zone64(64, 'z');
    struct Form {
        std::string line, list, address, block;
    };
    const Form forms[] = {
        {"10.0.0.1:80 accepted", "10.0.0.0/8", "10.0.0.1", "10.0.0.0/8"},
        {"GET / from [2001:db8::5]:443", "2001:db8::/32", "2001:db8::5", "2001:db8::/32"},
        {"client_ip:2001:db8::2 user:bob", "2001:db8::/32", "2001:db8::2", "2001:db8::/32"},
        {"IP:2001:db8::3", "2001:db8::/32", "2001:db8::3", "2001:db8::/32"},
        {"addr:fe80::1 up", "fe80::/10", "fe80::1", "fe80::/10"},
        {"relay=[IPv6:2001:db8::5], mailer", "2001:db8::/32", "2001:db8::5", "2001:db8::/32"},
        {"2001:db8::5: connection reset", "2001:db8::/32", "2001:db8::5", "2001:db8::/32"},
        {"refused 2001:db8::6.", "2001:db8::/32", "2001:db8::6", "2001:db8::/32"},
        {"refused 10.0.0.7.", "10.0.0.0/8", "10.0.0.7", "10.0.0.0/8"},
        {"UP 2001:DB8::A", "2001:db8::/32", "2001:db8::a", "2001:db8::/32"},
        // IPv4-mapped: the IPv6 address, and the IPv4 one it stands for.
        {"from ::ffff:10.0.0.1:8080", "10.0.0.0/8", "::ffff:10.0.0.1", "10.0.0.0/8"},
        {"from ::ffff:10.0.0.1", "::ffff:0:0/96", "::ffff:10.0.0.1", "::ffff:0.0.0.0/96"},
        // 40 and 45 bytes, before a port and a full stop.
        {"x 2001:0db8:0000:0000:0000:0000:10.10.10.1:443", "2001:db8::/32", "2001:db8::a0a:a01",
         "2001:db8::/32"},
        {"x 2001:0db8:0000:0000:0000:ffff:192.168.100.200.", "2001:db8::/32",
         "2001:db8::ffff:c0a8:64c8", "2001:db8::/32"},
        // Every address of a family, and none of the other.
        {"any 192.0.2.1 line", "0.0.0.0/0", "192.0.2.1", "0.0.0.0/0"},
        {"only 2001:db8::1 here", "0.0.0.0/0", "", ""},
        {"only 2001:db8::1 here", "::/0", "2001:db8::1", "::/0"},
        {"only 192.0.2.1 here", "::/0", "", ""},
        {"listening on :: port 22", "::/0", "::", "::/0"},
        // A netfilter line's MAC address and an OID are no addresses.
        {"IN=eth0 MAC=00:16:3e:12:34:56:00:16:3e:65:43:21:08:00 SRC=10.0.0.1", "::/0", "", ""},
        {"snmpd: 1.3.6.1.4.1.2021.10.1.3.1 = 0.05", "0.0.0.0/0", "", ""},
        // A zone id of 64 bytes is one; of 65 it is none, and the address
        // is read without it.
        {"fe80::1%" + zone64 + " up", "fe80::%" + zone64 + "/64", "fe80::1%" + zone64,
         "fe80::%" + zone64 + "/64"},
        {"fe80::1%" + zone64 + "z up", "fe80::%" + zone64 + "/64", "", ""},
        {"fe80::1%" + zone64 + "z up", "fe80::/10", "fe80::1", "fe80::/10"},
        // Every address of a line counts; one glued to a word, or to more
        // digits, is none.
        {"SRC=10.0.0.1 DST=192.0.2.1", "192.0.2.0/24", "192.0.2.1", "192.0.2.0/24"},
        {"v10.0.0.1 10.0.0.2abc 10.0.0.256 10.0.0.3_", "10.0.0.0/8", "", ""},
    };
    for (const Form& form : forms) {
        const Result filtered = RunCli({"--in", form.list}, form.line + "\n");
        EXPECT_EQ(filtered.out, form.address.empty() ? "" : form.line + "\n") << form.line;
        EXPECT_EQ(filtered.status, form.address.empty() ? 1 : 0) << form.line;
        const std::string matched = form.address.empty()
                                        ? R"("outcome":"unmatched"})"
                                        : R"("outcome":"matched","address":")" + form.address +
                                              R"(","block":")" + form.block + R"("})";
        EXPECT_EQ(RunCli({"--in", form.list, "--json"}, form.line + "\n").out,
                  R"({"input":")" + form.line + R"(",)" + matched + "\n")
            << form.line;
    }
    // Every address of a line counts, or with --first only the first (a log
    // whose first field is the client).
    const std::string clients =
        "10.0.0.1 - GET /?next=192.0.2.1\n192.0.2.9 - GET /?next=10.0.0.2\nno address\n";
    EXPECT_EQ(RunCli({"--in", "10.0.0.0/8"}, clients).out,
              "10.0.0.1 - GET /?next=192.0.2.1\n192.0.2.9 - GET /?next=10.0.0.2\n");
    EXPECT_EQ(RunCli({"--in", "10.0.0.0/8", "--first"}, clients).out,
              "10.0.0.1 - GET /?next=192.0.2.1\n");
    const Result first = RunCli({"--first", "--in=192.0.2.0/24", "--tsv"}, clients);
    EXPECT_EQ(first.out, "192.0.2.9 - GET /?next=10.0.0.2\t192.0.2.9\t192.0.2.0/24\n");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(RunCli({"--in", "10.0.0.0/8", "--first"}, "192.0.2.9 10.0.0.1\n").status, 1);
    const Result alone = RunCli({"--first", "10.0.0.1"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("--first"), std::string::npos) << alone.err;

    // A line is printed byte for byte: the CR of a CRLF line too.
    const Result crlf = RunCli({"--in", "10.0.0.0/8"}, "a 10.0.0.1\r\nb 11.0.0.1\r\nc 10.0.0.2\n");
    EXPECT_EQ(crlf.out, "a 10.0.0.1\r\nc 10.0.0.2\n");
    EXPECT_EQ(RunCli({"--in", "10.0.0.0/8", "--tsv"}, "a 10.0.0.1\r\n").out,
              "a 10.0.0.1\\r\t10.0.0.1\t10.0.0.0/8\n");

    const Result none = RunCli({"--in", "172.16.0.0/12"}, log);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");

    const std::string list = testing::TempDir() + "/ipblocks_in_" + std::to_string(getpid());
    std::ofstream(list) << "192.0.2.0/24\r\n\n2001:db8::/32\n";
    const Result file = RunCli({"--in", "@" + list, "--tsv"}, log);
    std::remove(list.c_str());
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.out,
              "Dec 16 sshd: Failed password from 192.0.2.77 port 22\t192.0.2.77\t192.0.2.0/24\n"
              "GET / from [2001:db8::5]:443\t2001:db8::5\t2001:db8::/32\n");

    // A block with a zone id (RFC 4007) holds only the addresses in its zone,
    // one without holds an address in any zone; the longest block wins, and
    // of two as long the zone's. A zone in a line ends where a zone's
    // characters do.
    const Result zoned = RunCli({"--in", "fe80::%eth0/64,fe80::/112,fe80::%eth1/112", "--tsv"},
                                "from [fe80::1:2%eth0]:22\n"
                                "fe80::1:2 without a zone\n"
                                "fe80::1:2%eth1 in another zone\n"
                                "a fe80::1%eth1, b\n"
                                "fe80::2%eth0.\n"
                                "fe80::1:3%eth0x\n"
                                "route fe80::1:4%eth0/64 up\n");
    EXPECT_EQ(zoned.status, 0);
    EXPECT_EQ(zoned.out,
              "from [fe80::1:2%eth0]:22\tfe80::1:2%eth0\tfe80::%eth0/64\n"
              "a fe80::1%eth1, b\tfe80::1%eth1\tfe80::%eth1/112\n"
              "fe80::2%eth0.\tfe80::2%eth0\tfe80::/112\n"
              "route fe80::1:4%eth0/64 up\tfe80::1:4%eth0\tfe80::%eth0/64\n");
    EXPECT_EQ(RunCli({"--in", "fe80::1%eth0", "--json"}, "x fe80::1%eth0\n").out,
              R"({"input":"x fe80::1%eth0","outcome":"matched","address":"fe80::1%eth0",)"
              R"("block":"fe80::1%eth0/128"})"
              "\n");

    for (const char* bad : {"10.0.0.0/33", "", "@/nonexistent/list", "10.0.0.0/8,x",
                            "10.0.0.0/8%eth0", "fe80::%/64"}) {
        const Result usage = RunCli({"--in", bad}, log);
        EXPECT_EQ(usage.status, 2) << bad;
        EXPECT_EQ(usage.out, "") << bad;
    }
}

// A file of the test's own, removed when it goes out of scope.
class TempFile {
public:
    TempFile(const std::string& name, const std::string& content)
        : path_(testing::TempDir() + "/ipblocks_" + name + "_" + std::to_string(getpid())) {
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct InCase {
    std::vector<std::string> args;
    std::string input;  // standard input
    std::string out;
    std::string err;
    int status;
};

void ExpectRuns(const InCase& c) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    const Result r = RunCli(c.args, c.input);
    EXPECT_EQ(r.out, c.out) << shown;
    EXPECT_EQ(r.err, c.err) << shown;
    EXPECT_EQ(r.status, c.status) << shown;
}

// As grep and grepcidr do: FILEs after LIST, "-" and none for standard
// input; one that cannot be read is named, the others are read, and the
// status is 2 at the end.
TEST(Cli, InReadsTheFilesAfterList) {
    const TempFile first("in_first", "a 10.0.0.1\nb 11.0.0.1\n");
    // A byte-order mark is no part of the first line, printed or read.
    const TempFile second("in_second",
                          "\xEF\xBB\xBF"
                          "10.0.0.2 c\n");
    const std::string missing = testing::TempDir() + "/ipblocks_in_missing";
    const std::string a = first.path(), b = second.path();
    const std::string noFile = ": No such file or directory.\n";
    const InCase cases[] = {
        {{"--in", "10.0.0.0/8", a}, "", "a 10.0.0.1\n", "", 0},
        {{"--in", "10.0.0.0/8", a, "-", b},
         "d 10.0.0.3\n",
         "a 10.0.0.1\nd 10.0.0.3\n10.0.0.2 c\n",
         "",
         0},
        {{"--in", "10.0.0.0/8"}, "d 10.0.0.3\ne 9.9.9.9\n", "d 10.0.0.3\n", "", 0},
        {{"--in", "10.0.0.0/8", "--", "-"}, "d 10.0.0.3\n", "d 10.0.0.3\n", "", 0},
        {{"--in", "10.0.0.0/8", a, missing, b},
         "",
         "a 10.0.0.1\n10.0.0.2 c\n",
         "ipblocks-cli: " + missing + noFile,
         2},
        {{"--in", "172.16.0.0/12", a}, "", "", "", 1},
        {{"--in", "172.16.0.0/12", missing}, "", "", "ipblocks-cli: " + missing + noFile, 2},
        {{"--in", "10.0.0.0/8", "-c", missing, a},
         "",
         "1\n",
         "ipblocks-cli: " + missing + noFile,
         2},
        // A block typed after LIST without its comma is no file: say so.
        {{"--in", "10.0.0.0/8", "192.168.0.0/16", a},
         "",
         "a 10.0.0.1\n",
         "ipblocks-cli: 192.168.0.0/16: No such file or directory; a block to look for belongs "
         "in LIST, after a comma: --in LIST,192.168.0.0/16.\n",
         2},
        // The other modes' arguments are texts still.
        {{"--aggregate", a},
         "",
         "",
         "ipblocks-cli: argument 1: '" + a + "' is not an address, block or range.\n",
         1},
    };
    for (const InCase& c : cases) ExpectRuns(c);

    // A directory: read() fails on Linux, opening it on Windows.
    const Result directory = RunCli({"--in", "10.0.0.0/8", testing::TempDir(), a});
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.out, "a 10.0.0.1\n");
    EXPECT_TRUE(StartsWith(directory.err, "ipblocks-cli: " + testing::TempDir() + ": "))
        << directory.err;
    EXPECT_EQ(directory.err.substr(directory.err.size() - 2), ".\n");

    // Standard input too is named when it fails, and the rest is read.
    const Result input = RunCli({"--in", "10.0.0.0/8", "-", a}, "", Streams::UnreadableInput);
    EXPECT_EQ(input.status, 2);
    EXPECT_EQ(input.out, "a 10.0.0.1\n");
    EXPECT_TRUE(StartsWith(input.err, "ipblocks-cli: standard input: ")) << input.err;
}

// -v and -c pick and count the lines as grep's do, in every format.
TEST(Cli, InInvertsAndCounts) {
    const std::string log = "a 10.0.0.1\nb 11.0.0.1\nc\tno address\nd [10.2.3.4]:22\n";
    const std::string in = "10.0.0.0/8";
    const std::string inverted = "b 11.0.0.1\nc\tno address\n";
    const InCase cases[] = {
        {{"--in", in, "-v"}, log, inverted, "", 0},
        {{"--in", in, "--invert"}, log, inverted, "", 0},
        {{"-v", "--in", in}, log, inverted, "", 0},
        {{"--in", in, "-c"}, log, "2\n", "", 0},
        {{"--in", in, "--count"}, log, "2\n", "", 0},
        {{"--in", "172.16.0.0/12", "-c"}, log, "0\n", "", 1},
        {{"--in", in, "-v", "-c"}, log + "e\n", "3\n", "", 0},
        {{"--in", in, "-vc"}, log, "2\n", "", 0},
        {{"--in", in, "-cv"}, log, "2\n", "", 0},
        {{"--in", in, "--count", "--invert"}, log, "2\n", "", 0},
        // Every line holds one: -v prints none and finds none.
        {{"--in", "0.0.0.0/0", "-v"}, "a 10.0.0.1\nb 1.1.1.1\n", "", "", 1},
        {{"--in", "0.0.0.0/0", "-vc"}, "a 10.0.0.1\n", "0\n", "", 1},
        // TSV: with -v the line alone, a cell escaped as every TSV cell is.
        {{"--in", in, "--tsv", "-v"}, log, "b 11.0.0.1\nc\\tno address\n", "", 0},
        {{"--in", in, "--tsv", "-c"}, log, "2\n", "", 0},
        // JSON: every line's outcome without -v, the lines -v picks with it.
        {{"--in", in, "--json", "-v"},
         log,
         R"({"input":"b 11.0.0.1","outcome":"unmatched"})"
         "\n"
         R"({"input":"c\tno address","outcome":"unmatched"})"
         "\n",
         "",
         0},
        {{"--in", in, "--json", "-c"}, log, "{\"count\":2}\n", "", 0},
        {{"--in", in, "--json", "-vc"}, log, "{\"count\":2}\n", "", 0},
        {{"--in", "172.16.0.0/12", "--json", "-c"}, log, "{\"count\":0}\n", "", 1},
        // -v and -c are --in's.
        {{"-v", "10.0.0.1"},
         "",
         "",
         "ipblocks-cli: '-v' goes with --in only; see 'ipblocks-cli --help'.\n",
         2},
        {{"--block", "--count", "10.0.0.0/8"},
         "",
         "",
         "ipblocks-cli: '--count' goes with --in, --aggregate, --except or --common only; see "
         "'ipblocks-cli --help'.\n",
         2},
        {{"--in", in, "-vx"},
         "",
         "",
         "ipblocks-cli: unknown option '-vx'; see 'ipblocks-cli --help'.\n",
         2},
    };
    for (const InCase& c : cases) ExpectRuns(c);
}

// LIST as people write it: ranges, blanks after commas, the shell's two
// words, and blocklist files with comments.
TEST(Cli, InListTakesRangesBlanksAndCommentedFiles) {
    const std::string log =
        "a 10.0.0.1\nb 10.0.0.9\nc 10.0.0.10\nd 192.168.4.4\ne 172.16.0.1\nf 2001:db8::5\n";
    const TempFile drop("in_drop",
                        "\xEF\xBB\xBF; Spamhaus DROP List\r\n"
                        "10.0.0.1 - 10.0.0.9 ; SBL1\r\n"
                        "\r\n"
                        "   # an office\n"
                        "192.168.0.0/16#office\n"
                        "2001:db8::/32 ; v6\n");
    const TempFile logFile("in_log", log);
    const std::string file = "@" + drop.path();
    const InCase cases[] = {
        {{"--in", "10.0.0.1-10.0.0.9"}, log, "a 10.0.0.1\nb 10.0.0.9\n", "", 0},
        {{"--in", "10.0.0.1 - 10.0.0.9"}, log, "a 10.0.0.1\nb 10.0.0.9\n", "", 0},
        {{"--in", "10.0.0.10/32, 192.168.0.0/16 ,\t172.16.0.0/12"},
         log,
         "c 10.0.0.10\nd 192.168.4.4\ne 172.16.0.1\n",
         "",
         0},
        // Typed unquoted: the comma that ends one argument joins the next.
        {{"--in", "10.0.0.10,", "192.168.0.0/16", logFile.path()},
         "",
         "c 10.0.0.10\nd 192.168.4.4\n",
         "",
         0},
        {{"--in=10.0.0.10,", "192.168.0.0/16,", "172.16.0.0/12"},
         log,
         "c 10.0.0.10\nd 192.168.4.4\ne 172.16.0.1\n",
         "",
         0},
        // ...but never an option or standard input.
        {{"--in", "10.0.0.10,", "-c"}, log, "1\n", "", 0},
        {{"--in", file}, log, "a 10.0.0.1\nb 10.0.0.9\nd 192.168.4.4\nf 2001:db8::5\n", "", 0},
        {{"--in", "172.16.0.0/12," + file, "-c"}, log, "5\n", "", 0},
        // A range is held as the fewest blocks that cover it: the block
        // written is the one of them that holds the address.
        {{"--in", "10.0.0.1 - 10.0.0.9", "--tsv"},
         log,
         "a 10.0.0.1\t10.0.0.1\t10.0.0.1/32\nb 10.0.0.9\t10.0.0.9\t10.0.0.8/31\n",
         "",
         0},
        {{"--in", "0.0.0.0-255.255.255.255", "-c"}, log, "5\n", "", 0},
    };
    for (const InCase& c : cases) ExpectRuns(c);
}

// --except and --common: the input's union against LIST's, in --aggregate's
// order and form. Expected blocks are Python's ipaddress's (address_exclude,
// collapse_addresses).
TEST(Cli, ExceptAndCommonWriteTheFewestBlocksOfTheirSets) {
    const std::string input =
        "10.0.0.0/8\n192.168.0.0/16\n2001:db8::/32\nfe80::1%eth0\nfe80::1%eth1\n";
    const TempFile empty("except_empty", "# nothing to take out\n");
    const TempFile allow("except_allow", "10.1.0.0/16 ; the lab\n192.168.0.0-192.168.255.255\n");
    const std::string zones = "fe80::1%eth0/128\nfe80::1%eth1/128\n";
    const InCase cases[] = {
        {{"--except", "@" + allow.path() + ", 2001:db8:8000::/33"},
         input,
         "10.0.0.0/16\n10.2.0.0/15\n10.4.0.0/14\n10.8.0.0/13\n10.16.0.0/12\n10.32.0.0/11\n"
         "10.64.0.0/10\n10.128.0.0/9\n2001:db8::/33\n" +
             zones,
         "",
         0},
        {{"--except", "@" + empty.path()},
         input,
         "10.0.0.0/8\n192.168.0.0/16\n2001:db8::/32\n" + zones,
         "",
         0},
        {{"--except", "0.0.0.0/0, ::/0"}, "10.0.0.0/8\n2001:db8::/32\n", "", "", 0},
        // The top address, after which +1 wraps.
        {{"--except", "255.255.255.255"},
         "255.255.255.0/24\n",
         "255.255.255.0/25\n255.255.255.128/26\n255.255.255.192/27\n255.255.255.224/28\n"
         "255.255.255.240/29\n255.255.255.248/30\n255.255.255.252/31\n255.255.255.254/32\n",
         "",
         0},
        {{"--except", "10.0.0.0/9", "--json"},
         "10.0.0.0/8\n",
         R"({"cidr":"10.128.0.0/9","network":"10.128.0.0","prefixLength":9})"
         "\n",
         "",
         0},
        {{"--except", "10.0.0.0/9", "--tsv"}, "10.0.0.0/8\n::/0\n", "10.128.0.0/9\n::/0\n", "", 0},
        {{"--common", "10.1.0.0/16, ::/0"}, input, "10.1.0.0/16\n2001:db8::/32\n" + zones, "", 0},
        {{"--common", "172.16.0.0/12"}, input, "", "", 0},
        {{"--common", "10.0.0.0/9", "--json"},
         "10.0.0.0/8\n",
         R"({"cidr":"10.0.0.0/9","network":"10.0.0.0","prefixLength":9})"
         "\n",
         "",
         0},
        // A LIST block without a zone holds the address in every zone; one
        // with a zone, only in that zone.
        {{"--except", "fe80::/10"}, input, "10.0.0.0/8\n192.168.0.0/16\n2001:db8::/32\n", "", 0},
        {{"--except", "fe80::1%eth0"},
         input,
         "10.0.0.0/8\n192.168.0.0/16\n2001:db8::/32\nfe80::1%eth1/128\n",
         "",
         0},
        {{"--common", "fe80::%eth1/64"}, input + "fe80::1\n", "fe80::1%eth1/128\n", "", 0},
        {{"--common", "fe80::/64"}, input + "fe80::1\n", "fe80::1/128\n" + zones, "", 0},
        // A bad line is named and the rest still goes in; a bad LIST stops.
        {{"--common", "10.0.0.0/9"},
         "10.0.0.0/8\nnonsense\n",
         "10.0.0.0/9\n",
         "ipblocks-cli: line 2: 'nonsense' is not an address, block or range.\n",
         1},
        {{"--except", "10.0.0.0/8,bogus"},
         input,
         "",
         "ipblocks-cli: --except: item 2: 'bogus' is not an address, block or range.\n",
         2},
        {{"--common", "@/nonexistent/allow.txt"},
         input,
         "",
         "ipblocks-cli: --common: /nonexistent/allow.txt: No such file or directory.\n",
         2},
        {{"--except"},
         "",
         "",
         "ipblocks-cli: --except needs a LIST; see 'ipblocks-cli --help'.\n",
         2},
    };
    for (const InCase& c : cases) ExpectRuns(c);
}

// --count of a set: every address it covers, exactly (Python's ipaddress's
// num_addresses), per family and in all.
TEST(Cli, CountGivesTheAddressesASetCoversExactly) {
    const std::string all6 = "340282366920938463463374607431768211456";  // 2^128
    const std::string input = "10.0.0.0/8\n10.0.0.0/9\n::/0\n";
    const InCase cases[] = {
        {{"-c"},
         input,
         "IPv4            16777216\nIPv6            " + all6 +
             "\nTotal           340282366920938463463374607431784988672\n",
         "",
         0},
        {{"--aggregate", "--count", "--tsv"},
         input,
         "16777216\t" + all6 + "\t340282366920938463463374607431784988672\n",
         "",
         0},
        {{"--count", "--json", "0.0.0.0/0", "255.255.255.255"},
         "",
         R"({"ipv4":"4294967296","ipv6":"0","total":"4294967296"})"
         "\n",
         "",
         0},
        {{"-c", "--json"},
         "",
         R"({"ipv4":"0","ipv6":"0","total":"0"})"
         "\n",
         "",
         0},
        // Zones are networks apart: ::/0 in two of them is 2^129 addresses.
        {{"-c", "--tsv", "::/0", "::%eth0/0", "fe80::1%eth0"},
         "",
         "0\t680564733841876926926749214863536422912\t680564733841876926926749214863536422912\n",
         "",
         0},
        {{"--except", "10.0.0.0/9", "-c", "--tsv"}, "10.0.0.0/8\n", "8388608\t0\t8388608\n", "", 0},
        {{"--common", "10.0.0.0/9, 2001:db8::/127", "-c", "--tsv"},
         input,
         "8388608\t2\t8388610\n",
         "",
         0},
        {{"-c", "--tsv"},
         "10.0.0.0/8\nnonsense\n",
         "16777216\t0\t16777216\n",
         "ipblocks-cli: line 2: 'nonsense' is not an address, block or range.\n",
         1},
        {{"--block", "-c", "10.0.0.0/8"},
         "",
         "",
         "ipblocks-cli: '-c' goes with --in, --aggregate, --except or --common only; see "
         "'ipblocks-cli --help'.\n",
         2},
    };
    for (const InCase& c : cases) ExpectRuns(c);
}

// Every message names what was typed, where it was, and ends with a full
// stop; a byte-order mark that starts an input is skipped.
TEST(Cli, MessagesNameWhatWasTypedWhereItWas) {
    const TempFile list("in_list", "10.0.0.0/8\n# fine\n10.0.0.0/33 ; typo\n");
    const TempFile comments("in_comments", "# nothing yet\n\n; really\n");
    const std::string missing = testing::TempDir() + "/ipblocks_list_missing";
    const std::string help = "; see 'ipblocks-cli --help'.\n";
    const std::string bom = "\xEF\xBB\xBF";
    const InCase cases[] = {
        // A text with a dash and no address beside it is named whole.
        {{"--aggregate"},
         "not-an-address\n",
         "",
         "ipblocks-cli: line 1: 'not-an-address' is not an address, block or range.\n",
         1},
        {{"--range"},
         "not-an-address\n",
         "",
         "ipblocks-cli: line 1: no range in 'not-an-address': give FIRST-LAST.\n",
         1},
        // A range with one end at fault names that end.
        {{"--range"},
         "10.0.0.1 - x\n",
         "",
         "ipblocks-cli: line 1: 'x' is not an IPv4 or IPv6 address.\n",
         1},
        {{"--in", "10.0.0.0/8,x"},
         "",
         "",
         "ipblocks-cli: --in: item 2: 'x' is not an address, block or range.\n",
         2},
        {{"--in", "10.0.0.0/8,, not-an-address"},
         "",
         "",
         "ipblocks-cli: --in: item 3: 'not-an-address' is not an address, block or range.\n",
         2},
        {{"--in", "@" + list.path()},
         "",
         "",
         "ipblocks-cli: --in: " + list.path() +
             ":3: '33' is no prefix length for IPv4 (0 to 32).\n",
         2},
        {{"--in", "@" + missing},
         "",
         "",
         "ipblocks-cli: --in: " + missing + ": No such file or directory.\n",
         2},
        {{"--in", "@" + comments.path()}, "", "", "ipblocks-cli: --in names no block.\n", 2},
        {{"--in", " , "}, "", "", "ipblocks-cli: --in names no block.\n", 2},
        {{"--in"}, "", "", "ipblocks-cli: --in needs a LIST" + help, 2},
        {{"--split", "x"},
         "",
         "",
         "ipblocks-cli: --split needs a prefix length from 0 to 128, not 'x'" + help,
         2},
        {{"--block", "--range"},
         "",
         "",
         "ipblocks-cli: --block and --range cannot be used together" + help,
         2},
        // A byte-order mark that starts the input is no part of its first line.
        {{"--aggregate"}, bom + "10.0.0.0/25\n10.0.0.128/25\n", "10.0.0.0/24\n", "", 0},
        {{"--range"}, bom + "10.0.0.0-10.0.0.1\n", "10.0.0.0/31\n", "", 0},
        {{"--tsv", "--cidr"},
         bom + "10.0.0.1\n",
         "1\t10.0.0.1\t10.0.0.1\t255.255.255.255\t10.0.0.1\t32\t10.0.0.1/32\n",
         "",
         0},
        {{"--in", "10.0.0.0/8", "-v"}, bom + "x\n", "x\n", "", 0},
        // Elsewhere it is a character of the line, printed as it came.
        {{"--in", "10.0.0.0/8", "-v"}, bom + "x\n" + bom + "y\n", "x\n" + bom + "y\n", "", 0},
    };
    for (const InCase& c : cases) {
        if (c.args[0] == "--tsv") {
            const Result r = RunCli(c.args, c.input);
            EXPECT_EQ(FirstLine(r.out) + "\n", c.out);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.status, c.status) << "signal " << r.signal;
            continue;
        }
        ExpectRuns(c);
    }
}

// What the field found: forms typed unquoted, where each text belongs, and
// messages that all end the same way.
TEST(Cli, ReadsWhatTheFieldTypes) {
    const Result mask = RunCli({"--block", "--tsv", "10.0.0.1", "255.255.255.0"});
    EXPECT_EQ(mask.status, 0) << mask.err;
    EXPECT_TRUE(StartsWith(mask.out, "10.0.0.1 255.255.255.0\t10.0.0.0\t24\t")) << mask.out;
    const Result range = RunCli({"--range", "10.0.0.0", "-", "10.0.0.255"});
    EXPECT_EQ(range.status, 0) << range.err;
    EXPECT_EQ(range.out, "10.0.0.0/24\n");

    const std::pair<std::string, std::string> blocks[] = {
        // A 45-character IPv6 text with an embedded IPv4 address.
        {"ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255/127",
         "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe"},
        {"10.0.0.1\t255.255.255.0", "10.0.0.0"},
        {"fe80::1%eth0/64", "fe80::%eth0"},
        {"fe80::1%2/10", "fe80::%2"},
    };
    for (const auto& [text, network] : blocks) {
        const Result r = RunCli({"--block", "--json"}, text + "\n");
        EXPECT_EQ(r.status, 0) << text << ": " << r.out;
        EXPECT_NE(r.out.find("\"network\":\"" + network + "\""), std::string::npos) << r.out;
    }
    const Result zoned = RunCli({"--block", "fe80::1%eth0/64"});
    EXPECT_NE(zoned.out.find("Network         fe80::%eth0/64\n"), std::string::npos) << zoned.out;
    EXPECT_EQ(zoned.out.find("Broadcast"), std::string::npos) << zoned.out;

    const std::pair<std::string, std::string> refused[] = {
        {"::1/255.255.255.0", "'255.255.255.0' is no prefix length for IPv6 (0 to 128)."},
        {std::string("10.0.0.1/2\0"
                     "4",
                     12),
         "'2\\x004' is no prefix length or IPv4 netmask."},
        {"10.0.0.1 0.0.0.255",
         "'0.0.0.255' is a wildcard mask, not a netmask: 255.255.255.0 is the netmask it "
         "stands for."},
        {"10.0.0.0/33", "'33' is no prefix length for IPv4 (0 to 32)."},
        // Exactly as long as a message quotes: shown whole.
        {std::string(64, 'a'), "'" + std::string(64, 'a') + "' is not an IPv4 or IPv6 address."},
        {std::string(65, 'a'), "'" + std::string(64, 'a') + "...' is not an IPv4 or IPv6 address."},
        {"10.0.0.1%eth0/8", "a zone id ('%eth0') goes with an IPv6 address only."},
    };
    for (const auto& [text, message] : refused) {
        const Result r = RunCli({"--block"}, text + "\n");
        EXPECT_EQ(r.status, 1) << text;
        EXPECT_EQ(r.err, "ipblocks-cli: line 1: " + message + "\n");
    }

    // The nine rows keep their answer, and name the mode for what they are not.
    const Result hints =
        RunCli({"--tsv"}, "10.0.0.0/24\n10.0.0.1-10.0.0.9\n2001:db8::1\n10.0.0.1\n");
    EXPECT_EQ(hints.err,
              "ipblocks-cli: line 1: '0/24' is not a valid integer value.\n"
              "ipblocks-cli: line 1: '10.0.0.0/24' is a block: --block answers it.\n"
              "ipblocks-cli: line 2: '1-10.0.0.9' is not a valid integer value.\n"
              "ipblocks-cli: line 2: '10.0.0.1-10.0.0.9' is a range: --range answers it.\n"
              "ipblocks-cli: line 3: '2001:db8::1' is an IPv6 address: --block answers it as "
              "'2001:db8::1/128'.\n");
    EXPECT_EQ(CountLines(hints.out), 9u);
    // Named whole even past the 64 bytes a fault is cut to: it is what to give.
    const std::string longRange =
        "2001:db8:1234:5678:9abc:def0:1234:5678-2001:db8:1234:5678:9abc:def0:1234:ffff";
    EXPECT_EQ(RunCli({"--tsv"}, longRange + "\n").err,
              "ipblocks-cli: line 1: '" + longRange + "' is a range: --range answers it.\n");
}

TEST(Cli, RangeModeGivesTheFewestCoveringBlocks) {
    const Result json = RunCli({"--range", "--json", "10.0.0.1 - 10.0.0.20", "10.0.0.9-10.0.0.8"});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.out,
              R"({"input":"10.0.0.1 - 10.0.0.20","outcome":"range","blocks":["10.0.0.1/32",)"
              R"("10.0.0.2/31","10.0.0.4/30","10.0.0.8/29","10.0.0.16/30","10.0.0.20/32"]})"
              "\n"
              R"({"input":"10.0.0.9-10.0.0.8","outcome":"error",)"
              R"("message":"the range ends before it begins: '10.0.0.9-10.0.0.8'"})"
              "\n");

    const Result table = RunCli({"--range"}, "::1-::4\n10.0.0.0-10.0.0.255\n");
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.out, "::1/128\n::2/127\n::4/128\n\n10.0.0.0/24\n");
    const Result bad = RunCli({"--range"}, "1.2.3.4\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "ipblocks-cli: line 1: no range in '1.2.3.4': give FIRST-LAST.\n");

    // A zone id (RFC 4007) on either end, or the same on both, goes with
    // every block; two zones, or one on IPv4, are errors.
    const std::pair<std::string, std::string> zoned[] = {
        {"fe80::1%eth0 - fe80::4", "fe80::1%eth0/128\nfe80::2%eth0/127\nfe80::4%eth0/128\n"},
        {"fe80::-fe80::ffff%br-lan", "fe80::%br-lan/112\n"},
        {"fe80::%br-x - fe80::1%br-x", "fe80::%br-x/127\n"},
        {"fe80::1%eth0-fe80::2%eth1",
         "the range's ends are in different zones: 'fe80::1%eth0-fe80::2%eth1'.\n"},
        {"10.0.0.1%eth0-10.0.0.2", "a zone id ('%eth0') goes with an IPv6 address only.\n"},
        {"fe80::1%-fe80::2", "'%' is followed by no zone id.\n"},
    };
    for (const auto& [text, want] : zoned) {
        const Result r = RunCli({"--range"}, text + "\n");
        EXPECT_EQ(r.status == 0 ? r.out : r.err.substr(r.err.find(": line 1: ") + 10), want)
            << text;
    }
    const Result zonedJson = RunCli({"--range", "--json", "fe80::%eth0-fe80::1"});
    EXPECT_EQ(zonedJson.out, R"({"input":"fe80::%eth0-fe80::1","outcome":"range",)"
                             R"("blocks":["fe80::%eth0/127"]})"
                             "\n");
    const Result zonedTsv = RunCli({"--range", "--tsv", "fe80::", "-", "fe80::1%eth0"});
    EXPECT_EQ(zonedTsv.out, "fe80:: - fe80::1%eth0\tfe80::%eth0/127\n");
}

// The prefix length and CIDR text of each row, where the row's start is a
// real address; the other columns stay as they were.
TEST(Cli, CidrColumnsWhereTheRowIsARealBlock) {
    const Result tsv = RunCli({"--cidr", "--tsv", "192.168.1.10", "網.路.一.10"});
    EXPECT_EQ(tsv.status, 0);
    std::istringstream lines(tsv.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[3],
              "8\t192.168.1.8\t192.168.1.15\t255.255.255.248\t192.168.1.15\t29\t192.168.1.8/29");
    EXPECT_EQ(rows[12], "8\t網.路.一.8\t網.路.一.15\t255.255.255.248\t網.路.一.15\t\t");

    const Result json = RunCli({"--json", "網.路.一.10", "1.2.3.300"});
    EXPECT_EQ(json.out.find("cidr"), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("prefixLength"), std::string::npos) << json.out;

    // Without --cidr, the table and TSV are as they always were.
    EXPECT_EQ(FirstLine(RunCli({"--tsv", "1.2.3.4"}).out),
              "1\t1.2.3.4\t1.2.3.4\t255.255.255.255\t1.2.3.4");
    EXPECT_EQ(FirstLine(RunCli({"--cidr", "1.2.3.4"}).out),
              " IP  Start IP  End IP     Subnet Mask      Brocase IP  Prefix  CIDR");
}

}  // namespace
