// SPDX-License-Identifier: MIT
// The tool as scripts meet it: a process with arguments, input, output and a status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Result RunCli(std::vector<std::string> args, const std::string& input = "") {
    // CTest runs cases in parallel processes: each gets files of its own.
    const std::string base = testing::TempDir() + "/ipblocks_cli_" + std::to_string(getpid());
    const std::string inPath = base + ".in", outPath = base + ".out", errPath = base + ".err";
    std::ofstream(inPath, std::ios::binary) << input;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);

    args.insert(args.begin(), IPBLOCKS_CLI);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    Result result;
    pid_t pid = 0;
    if (posix_spawn(&pid, IPBLOCKS_CLI, &actions, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << IPBLOCKS_CLI;
        return result;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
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
    const Result r = RunCli({"網.路.一.7"});
    EXPECT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::string heading, first;
    std::getline(lines, heading);
    std::getline(lines, first);
    // Each Chinese character takes two columns: "網.路.一.7" takes ten, and
    // "End IP" is as wide as "網.路.一.255", twelve.
    EXPECT_TRUE(StartsWith(heading, " IP  Start IP    End IP        Subnet Mask")) << heading;
    EXPECT_EQ(first, "  1  網.路.一.7  網.路.一.7    255.255.255.255  網.路.一.7");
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
        "\"broadcastIp\":\"10.0.0.200\"},"))
        << rows;
    EXPECT_NE(rows.find("{\"blockSize\":\"64\",\"startIp\":\"10.0.0.192\",\"endIp\":\"10.0.0.255\","
                        "\"subnetMask\":\"255.255.255.192\",\"broadcastIp\":\"10.0.0.255\"}"),
              std::string::npos);
    EXPECT_EQ(rows.substr(rows.size() - 3), "}]}");
    EXPECT_EQ(nothing, "{\"input\":\"10.0.0\",\"outcome\":\"nothing\"}");
    EXPECT_EQ(error,
              "{\"input\":\"1.2.3.4.5\",\"outcome\":\"error\",\"message\":\"'4.5' is not a valid "
              "integer value\"}");
}

TEST(Cli, JsonStaysValidForAnyBytes) {
    const Result r =
        RunCli({"--json", "--", std::string("a\"b\\c\t\x01\xff\xe7\xb6.\xe7\xb6\xb2.x.1")});
    EXPECT_EQ(r.status, 0);
    // One U+FFFD for the lone \xff, one for the cut-short \xe7\xb6.
    EXPECT_TRUE(StartsWith(r.out,
                           "{\"input\":\"a\\\"b\\\\c\\t\\u0001\xef\xbf\xbd\xef\xbf\xbd."
                           "\xe7\xb6\xb2.x.1\",\"outcome\":\"rows\""))
        << r.out;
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

TEST(Cli, KeepsTsvColumnsWhenATextHoldsATab) {
    const Result r = RunCli({"--tsv", "a\tb.c.d.1"});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "1\ta\\tb.c.d.1\ta\\tb.c.d.1\t255.255.255.255\ta\\tb.c.d.1");
}

TEST(Cli, ReportsAConversionErrorAndGoesOn) {
    const Result r = RunCli({}, "192.168.1.x\n192.168.1.10 \n192.168.1.1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "'x' is not a valid integer value.\n"
              "'10 ' is not a valid integer value.\n");
    EXPECT_EQ(CountLines(r.out), 10u);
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

TEST(Cli, AnswersUsageErrorsHelpAndVersion) {
    const Result unknown = RunCli({"--frobnicate", "1.2.3.4"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err,
              "ipblocks-cli: unknown option '--frobnicate'; see 'ipblocks-cli --help'\n");

    EXPECT_EQ(RunCli({"--json", "--tsv"}).status, 2);

    const Result help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: ipblocks-cli [OPTIONS] [--] [TEXT ...]\n", 0), 0u);

    const Result version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("ipblocks-cli ", 0), 0u);

    // After "--" a text may begin with a dash.
    const Result dashed = RunCli({"--json", "--", "-1.2.3.4"});
    EXPECT_EQ(dashed.status, 0);
    EXPECT_NE(dashed.out.find("\"startIp\":\"-1.2.3.4\""), std::string::npos);
}

}  // namespace
