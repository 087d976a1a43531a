/*
 * Checks what the programs print about themselves: the version, the usage and the help. Each case
 * starts a program and compares its exit status and streams. The help case takes the command names
 * from one section of the help text and matches them, in the same order, with the lines of its
 * examples section.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/version.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

// With an empty environment (no display, no runtime folder) in a folder without GpsData.mdb.
TEST(ProgramTest, VersionNeedsNeitherADisplayNorAStore) {
    struct Program {
        std::string path;
        std::string name;
    };
    // The name is what the program prints before its version. The dialog joins the list in builds
    // that define its path.
    std::vector<Program> programs = {{test::CliPath(), "tarvelin-cli"}};
#ifdef TARVELIN_DIALOG_PATH
    programs.push_back({TARVELIN_DIALOG_PATH, "tarvelin"});
#endif
    test::TempDir dir;
    for (const auto& program : programs) {
        const auto result =
            test::RunProcess({"/usr/bin/env", "-i", program.path, "--version"}, dir.Path());
        EXPECT_EQ(result.exitStatus, 0) << program.name << ": " << result.err;
        EXPECT_EQ(result.out, program.name + " " + kVersion + "\n");
        EXPECT_EQ(result.err, "");
    }
    EXPECT_TRUE(test::FolderListing(dir.Path()).empty());
}

TEST(ProgramTest, NoCommandPrintsTheUsage) {
    const auto result = test::RunCli({});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    // The usage is the text of --help, sent to standard error because the call was wrong.
    EXPECT_EQ(result.err, test::RunCli({"--help"}).out);
}

// The commands are read from the help itself, so a new command cannot go without an example.
TEST(ProgramTest, HelpEndsWithAnExampleOfEveryCommand) {
    const auto result = test::RunCli({"--help"});
    ASSERT_EQ(result.exitStatus, 0);
    const std::size_t listed = result.out.find("\nSubcommands:\n");
    const std::size_t examples = result.out.find("\nExamples:\n");
    ASSERT_NE(listed, std::string::npos) << result.out;
    ASSERT_NE(examples, std::string::npos) << result.out;
    // The offset 14 is the length of "\nSubcommands:\n", and the 11 further down that of
    // "\nExamples:\n".
    std::istringstream lines(result.out.substr(listed + 14, examples - listed - 14));
    std::vector<std::string> commands;
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        // An entry is indented by two blanks and its name ends at the next one: in "  dump  ..."
        // that blank is at 6, so 4 characters are taken.
        commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    // Without this floor, a list that failed to parse would leave the loop below with nothing to
    // check.
    EXPECT_GE(commands.size(), 5u) << result.out;
    std::istringstream tail(result.out.substr(examples + 11));
    for (const std::string& command : commands) {
        std::string example;
        EXPECT_TRUE(std::getline(tail, example));
        // rfind at position 0 is a prefix test. The blank after the name keeps a longer command
        // name from matching.
        EXPECT_EQ(example.rfind("  tarvelin-cli " + command + " ", 0), 0u)
            << command << ": " << example;
    }
    std::string rest;
    // Reading up to a NUL takes the whole remainder, newlines included, so an example beyond the
    // listed commands would show up here.
    std::getline(tail, rest, '\0');
    EXPECT_EQ(rest.find_first_not_of('\n'), std::string::npos) << rest;
}

}  // namespace
}  // namespace tarvelin
