#include "support/cli_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace busmason::test {
namespace {

/// Every line of text, each without its line end.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        from = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(CliMessages, AMissingFileReadsTheSameForEveryCommand) {
    TempDir dir;
    const std::string absent = (dir / "absent.bsm").string();
    const std::string other = (dir / "other.bsm").string();
    const std::string cmg = (dir / "network0.cmg").string();
    const std::string q = shellQuote(absent);
    const struct {
        std::string arguments;
        std::vector<std::string> files; // the files named on standard error, in order
        int status;
    } cases[] = {
        {"build " + q, {absent}, 1},
        {"check " + q, {absent}, 1},
        {"project show " + q, {absent}, 1},
        {"project save " + q, {absent}, 1},
        {"diff " + q + " " + shellQuote(other), {absent, other}, 2},
        {"transfer " + q + " --host 127.0.0.1", {absent}, 1},
        {"decode " + shellQuote(cmg), {cmg}, 1},
        {"decode " + shellQuote(cmg) + " --project " + q, {absent}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        std::vector<std::string> expected;
        for (const std::string& file : c.files) {
            expected.push_back(file + ": error: No such file or directory");
        }
        EXPECT_EQ(linesOf(run.err), expected);
    }
}

TEST(CliMessages, TheProgramsOwnErrorsAreCompilerStyleLines) {
    const struct {
        std::string arguments;
        std::string firstLine;
        int status;
    } cases[] = {
        {"frobnicate", "busmason-cli: error: unknown command 'frobnicate'", 2},
        {"build", "busmason-cli: error: build needs a project file", 2},
        {"transfer x.bsm", "busmason-cli: error: --host is required", 2},
        {"decode a.txt",
         "busmason-cli: error: 'a.txt' is named neither network*.cmg nor "
         "iomap*.cmg; say which with --as",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, c.status);
        const std::vector<std::string> lines = linesOf(run.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.firstLine);
        // What follows is the usage, never a second report of the problem.
        for (std::size_t i = 1; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].find(": error: "), std::string::npos) << lines[i];
        }
    }
}

} // namespace
} // namespace busmason::test
