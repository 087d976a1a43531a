/*
 * Drives the package and init-db commands in a new temporary folder for each test and checks the
 * exit status, the output texts and the files left on disk. A test normally runs init-db first,
 * because package does not create its staging store, then writes a point list, packages it and
 * inspects the main file and its companion. The tool resolves relative names against the folder
 * given to RunCliIn, while the tests reach the same files through dir. Completion goes to standard
 * output; status texts, notices and errors go to standard error, so many checks compare both
 * streams in full.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "staging/demo_table.h"
#include "staging/staging_database.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

// Runs the tool in `folder`, where it looks for its staging database.
test::ProcessResult RunCliIn(const fs::path& folder, const std::vector<std::string>& args) {
    return test::RunCli(args, folder);
}

// The store is not named here, so the run works only because init-db made GpsData.mdb in the same
// folder.
TEST(PackageCommandTest, PackagesThroughTheStoreInTheCurrentFolder) {
    test::TempDir dir;
    ASSERT_EQ(RunCliIn(dir.Path(), {"init-db"}).exitStatus, 0);
    ASSERT_TRUE(fs::exists(dir / "GpsData.mdb"));
    // The fixed date makes the header bytes checked below independent of the day on which the test
    // runs.
    const auto result = RunCliIn(
        dir.Path(),
        {"package", TARVELIN_TEST_DATA_DIR "/points-sample.txt", "dog.bin", "--date", "20240229"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // In English on the command line; the dialog keeps the devices' wording.
    EXPECT_EQ(result.out, "Package written.\n");
    // The whole stream is compared, so the order of the steps counts: import, write, empty the
    // table, then name the companion.
    EXPECT_EQ(result.err,
              "Importing the points into the staging table...\n"
              "Writing the package, please wait...\nEmptying the staging table...\n"
              "Companion file: GpsData16Bit.bin\n");
    const std::string main = test::ReadFile(dir / "dog.bin");
    const std::string companion = test::ReadFile(dir / "GpsData16Bit.bin");
    // The ninth byte pins what follows the date in the main file; the companion is compared on its
    // eight date digits only.
    EXPECT_EQ(main.substr(0, 9), "20240229\xff");
    EXPECT_EQ(companion.substr(0, 8), "20240229");
    // Both files hold the same records: 1024 + 16 N bytes, and 1024 + 9 N + 4 (N / 28) before
    // the filler.
    const std::size_t records = (companion.size() - 1024) / 16;
    // Guards the size check below, which header-only files could satisfy with N = 0.
    EXPECT_GT(records, 0u);
    // The division must stay an integer one, as only full groups of 28 add four bytes. With 30
    // records the companion has 1024 + 480 = 1504 bytes, and the main file 1024 + 270 + 4 = 1298
    // before the filler.
    EXPECT_EQ(main.size(), 1024 + 9 * records + 4 * (records / 28) + 1048576);
}

// A notice is no completion: it goes with the status texts, and the run still succeeds.
TEST(PackageCommandTest, AnEmptyListIsANoticeNotAFailure) {
    test::TempDir dir;
    ASSERT_EQ(RunCliIn(dir.Path(), {"init-db"}).exitStatus, 0);
    test::WriteFile(dir / "p.txt", "");
    const auto result = RunCliIn(dir.Path(), {"package", "p.txt", "dog.bin"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Package written.\n");
    // The leading line feed makes the match start at a line of its own, and the text runs on to
    // the companion line, so nothing may come between notice, warning and companion.
    EXPECT_NE(result.err.find("\nNo points were staged.\nwarning: No point was read from "
                              "\"p.txt\": it is empty or holds header lines only (a line ends at "
                              "LF: CR alone ends none)\nCompanion file: GpsData16Bit.bin\n"),
              std::string::npos)
        << result.err;
}

// Packages of one folder share the companion's name: packaging the second names the first, whose
// companion it replaced, and dump and map then say that the companion is another package's.
TEST(PackageCommandTest, ReplacingAnotherPackagesCompanionIsNamed) {
    test::TempDir dir;
    ASSERT_EQ(RunCliIn(dir.Path(), {"init-db"}).exitStatus, 0);
    std::string ten;
    std::string thirty;
    // Ids 1 to 10 go to the first string and 11 to 30 to the second, which therefore holds 20
    // lines. Direction type 1 gives one record per line, so the two packages differ in record
    // count, 10 against 20.
    for (int i = 1; i <= 30; ++i) {
        (i <= 10 ? ten : thirty) += std::to_string(i) + ",113.1,22.5,1,60,1,90\n";
    }
    test::WriteFile(dir / "ten.txt", ten);
    test::WriteFile(dir / "twenty.txt", thirty);
    ASSERT_EQ(RunCliIn(dir.Path(), {"package", "-q", "ten.txt", "dog10.bin"}).exitStatus, 0);
    // With -q the status texts are left out, but the warning still appears, which is why the
    // stream can be compared with the warning alone.
    const auto second = RunCliIn(dir.Path(), {"package", "-q", "twenty.txt", "dog20.bin"});
    EXPECT_EQ(second.exitStatus, 0);
    EXPECT_EQ(second.err,
              "warning: Replaced \"GpsData16Bit.bin\", the companion of \"dog10.bin\": that "
              "package cannot be read without it; package it again\n");
    // dog10.bin itself is untouched and still has 10 records, but the only companion in the folder
    // now has the 20 of dog20.bin.
    const auto dumped = RunCliIn(dir.Path(), {"dump", "dog10.bin"});
    EXPECT_EQ(dumped.exitStatus, 1);
    EXPECT_NE(dumped.err.find("The companion \"GpsData16Bit.bin\" does not belong to "
                              "\"dog10.bin\": it holds 20 records"),
              std::string::npos)
        << dumped.err;
    const auto mapped = RunCliIn(dir.Path(), {"map", "dog10.bin", "dog10.png"});
    EXPECT_NE(mapped.err.find("does not belong to \"dog10.bin\""), std::string::npos) << mapped.err;
    // Its own companion replaced, or one that belongs to no package of the folder: nothing said.
    EXPECT_EQ(RunCliIn(dir.Path(), {"package", "-q", "twenty.txt", "dog20.bin"}).err, "");
    // With dog20.bin gone, the 20-record companion belongs to no package: dog10.bin is still there
    // but does not match it. Replacing it therefore costs nobody anything and gives no warning.
    std::filesystem::remove(dir / "dog20.bin");
    EXPECT_EQ(RunCliIn(dir.Path(), {"package", "-q", "ten.txt", "dog10.bin"}).err, "");
}

// Devices look for the companion by name beside the main file, whatever the main file is called.
TEST(PackageCommandTest, CompanionGoesBesideThePackage) {
    test::TempDir dir;
    ASSERT_EQ(RunCliIn(dir.Path(), {"init-db"}).exitStatus, 0);
    test::WriteFile(dir / "p.txt", "1,113.0,23.0,1,60,1,0\n");
    const fs::path absolute = dir / "abs";
    // Covers a plain relative folder, a nested one with non-ASCII names and an absolute one.
    for (const fs::path& folder : {fs::path("sub"), fs::path("数据/点位"), absolute}) {
        // Joining an absolute path onto another yields the absolute path itself, so this one
        // expression serves all three folders.
        fs::create_directories(dir.Path() / folder);
        for (const char* name : {"x.bin", "mypackage.bin", "点位表.bin"}) {
            const fs::path package = folder / name;
            const auto result = RunCliIn(dir.Path(), {"package", "p.txt", package.string()});
            ASSERT_EQ(result.exitStatus, 0) << package << result.err;
            EXPECT_NE(result.err.find(
                          "\nCompanion file: " + (folder / "GpsData16Bit.bin").string() + "\n"),
                      std::string::npos)
                << result.err;
            EXPECT_EQ(test::FolderListing(dir.Path() / folder).count("GpsData16Bit.bin"), 1u)
                << package;
            // Must run before the next name is packaged, because the next run replaces the
            // companion that this package is read with.
            EXPECT_EQ(RunCliIn(dir.Path(), {"dump", package.string()}).exitStatus, 0) << package;
        }
        // Three packages and the one companion they share.
        EXPECT_EQ(test::FolderListing(dir.Path() / folder).size(), 4u) << folder;
    }
    // Nothing may land in the current folder when the package goes elsewhere; the nested folder
    // shows up here only as its top level.
    EXPECT_EQ(test::FolderListing(dir.Path()),
              (std::set<std::string>{"GpsData.mdb", "p.txt", "sub", "数据", "abs"}));
}

// Writing both files under one name would let one overwrite the other, so the command has to
// refuse before it touches either.
TEST(PackageCommandTest, RefusesAPackageNamedLikeItsCompanion) {
    test::TempDir dir;
    ASSERT_EQ(RunCliIn(dir.Path(), {"init-db"}).exitStatus, 0);
    test::WriteFile(dir / "p.txt", "1,113.0,23.0,1,60,1,0\n");
    fs::create_directory(dir / "sub");
    test::WriteFile(dir / "sub/GpsData16Bit.bin", "previous companion");
    // The last name differs from the companion's in case only; it is refused too, since on a file
    // system that ignores case both would be one file.
    for (const char* package : {"GpsData16Bit.bin", "sub/GpsData16Bit.bin", "gpsdata16bit.bin"}) {
        const auto result = RunCliIn(dir.Path(), {"package", "p.txt", package});
        EXPECT_EQ(result.exitStatus, 1) << package;
        // The message quotes the package as typed and the companion in its fixed spelling, so for
        // "gpsdata16bit.bin" the two quoted names differ.
        EXPECT_EQ(result.err, "Cannot create \"" + std::string(package) +
                                  "\": the package and its companion \"" +
                                  fs::path(package).replace_filename("GpsData16Bit.bin").string() +
                                  "\" would be the same file; give the package another name\n");
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(test::FolderListing(dir.Path()),
              (std::set<std::string>{"GpsData.mdb", "p.txt", "sub"}));
    // The file that stood under the refused name keeps its content.
    EXPECT_EQ(test::ReadFile(dir / "sub/GpsData16Bit.bin"), "previous companion");
}

// Goes through three states of the store: absent, present but not a database, and named but
// absent.
TEST(PackageCommandTest, MissingOrBadStoreFailsBeforeAnythingIsWritten) {
    test::TempDir dir;
    const std::string points = TARVELIN_TEST_DATA_DIR "/points-sample.txt";
    auto result = RunCliIn(dir.Path(), {"package", points, "dog.bin"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err,
              "There is no GpsData.mdb in the current folder: make one with "
              "\"tarvelin-cli init-db\" or name one with --db FILE.\n");
    EXPECT_EQ(result.out, "");

    // SQLite recognises its files by a fixed header, which a run of x bytes lacks.
    test::WriteFile(dir / "GpsData.mdb", std::string(2048, 'x'));
    result = RunCliIn(dir.Path(), {"package", points, "dog.bin"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "Cannot open staging database \"GpsData.mdb\": file is not a database\n");

    result = RunCliIn(dir.Path(), {"package", points, "dog.bin", "--db", "GpsData.mdb"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "Cannot open staging database \"GpsData.mdb\": file is not a database\n");
    // Opening must not create the file, or a mistyped --db name would leave an empty store behind.
    result = RunCliIn(dir.Path(), {"package", points, "dog.bin", "--db", "other.mdb"});
    EXPECT_EQ(result.err,
              "Cannot open staging database \"other.mdb\": unable to open database file\n");
    EXPECT_FALSE(fs::exists(dir / "other.mdb"));
    // Holds for all four runs above.
    EXPECT_FALSE(fs::exists(dir / "dog.bin"));
}

TEST(PackageCommandTest, DateMustBeARealDayOfEightDigits) {
    test::TempDir dir;
    // Neither p.txt nor a store exists yet, so status 2 instead of 1 shows that the date is judged
    // before any file is looked for. The list mixes wrong lengths, separators, full-width digits
    // and impossible days: 2023 has no 29 February.
    for (const char* date : {"2024022", "202402290", "2024-2-2", "20230229", "20241301", "20240100",
                             "00000101", "２０２４０２２９", ""}) {
        const auto result = RunCliIn(dir.Path(), {"package", "p.txt", "d.bin", "--date", date});
        EXPECT_EQ(result.exitStatus, 2) << date;
    }
    const auto dashed = RunCliIn(dir.Path(), {"package", "p.txt", "d.bin", "--date", "2024-01-01"});
    EXPECT_NE(dashed.err.find("not a calendar date"), std::string::npos) << dashed.err;
    EXPECT_NE(dashed.err.find("YYYYMMDD"), std::string::npos) << dashed.err;
    test::WriteFile(dir / "p.txt", "1,113.0,23.0,1,60,1,0\n");
    ASSERT_EQ(RunCliIn(dir.Path(), {"init-db"}).exitStatus, 0);
    // 2000 is a leap year although it is a century, because 400 divides it.
    const auto result = RunCliIn(dir.Path(), {"package", "p.txt", "d.bin", "--date", "20000229"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(test::ReadFile(dir / "d.bin").substr(0, 8), "20000229");
}

TEST(InitDbCommandTest, CreatesTheNamedStoreAndRefusesAnExistingFile) {
    test::TempDir dir;
    EXPECT_EQ(RunCliIn(dir.Path(), {"init-db", "mine.mdb"}).exitStatus, 0);
    EXPECT_TRUE(fs::exists(dir / "mine.mdb"));
    EXPECT_FALSE(fs::exists(dir / "GpsData.mdb"));

    // The default name is now taken by a file that is no store; init-db must fail and leave its
    // bytes alone.
    test::WriteFile(dir / "GpsData.mdb", "precious");
    const auto result = RunCliIn(dir.Path(), {"init-db"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "Cannot create \"GpsData.mdb\": File exists\n");
    EXPECT_EQ(test::ReadFile(dir / "GpsData.mdb"), "precious");
}

TEST(InitDbCommandTest, StoreReturnsToItsSizeAfterABigRun) {
    test::TempDir dir;
    // Rows well beyond SQLite's page cache, so that the store grows on disk.
    std::string points;
    // Direction type 0 expands a line into nine headings, so 5000 lines stage 45000 rows.
    for (int i = 0; i < 5000; ++i) {
        points += std::to_string(i) + ",113." + std::to_string(i) + ",22." + std::to_string(i) +
                  ",1,60,0,90\n";
    }
    test::WriteFile(dir / "points.txt", points);
    // ASSERT_EQ leaves only this lambda when it fails; the test itself goes on.
    const auto runOn = [&](const std::string& store) {
        const auto result = RunCliIn(
            dir.Path(), {"package", "points.txt", "dog.bin", "--date", "20240229", "--db", store});
        ASSERT_EQ(result.exitStatus, 0) << result.err;
    };

    ASSERT_EQ(RunCliIn(dir.Path(), {"init-db", "made.mdb"}).exitStatus, 0);
    // Measured before the run, as the size to which the emptied store has to shrink again.
    const auto made = fs::file_size(dir / "made.mdb");
    runOn("made.mdb");
    EXPECT_EQ(fs::file_size(dir / "made.mdb"), made);

    // A store its owner made without auto_vacuum is left so: it keeps the pages for the next run.
    test::WriteFile(dir / "theirs.mdb", "");
    // The temporary object is destroyed at the end of this statement, before the tool opens the
    // same file.
    staging::StagingDatabase(dir / "theirs.mdb").Execute(staging::CreateDemoTableSql());
    runOn("theirs.mdb");
    EXPECT_GT(fs::file_size(dir / "theirs.mdb"), 100 * made);
}

}  // namespace
}  // namespace tarvelin
