/*
 * Pins down the bytes of a package and its companion, from a text row through EncodeRecord to both
 * record layouts and then to whole files. The first tests take single steps: field conversion,
 * record bytes, the header block and the companion's path. The fixture tests drive PackageWriter
 * through Open, WriteHeaders, Write and Commit in a temporary folder and rebuild the expected
 * files from the same record helpers. The failure tests reuse that path and check that an earlier
 * package and companion survive.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "device/companion.h"
#include "device/package_writer.h"
#include "device/record_encoding.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

template <std::size_t N>
std::string AsString(const std::array<std::uint8_t, N>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(EncodeRecordTest, ComputesEveryField) {
    const PointRow plain{"7", "22.54321", "113.12345", "60", "90", "3"};
    auto with = [&](std::string_view PointRow::*column, std::string_view value) {
        PointRow row = plain;
        row.*column = value;
        return row;
    };
    auto record = [](std::int32_t id, std::int32_t lat, std::int32_t lon, std::uint8_t half,
                     std::uint8_t speed,
                     std::uint8_t type) { return PackageRecord{id, lat, lon, half, speed, type}; };
    // The angle wraps to a signed 16-bit number, is halved toward zero and keeps its low byte.
    // 70000 wraps to 4464, halves to 2232 (0x8B8) and leaves 0xB8; 65535 wraps to -1 and halves to
    // 0, while -3 gives -1, stored as 0xFF. Speed is divided by 10 and cut likewise: 2600 gives
    // 260 (0x104) and keeps 0x04. The type is not scaled, so 300 becomes 0x2C.
    const struct {
        PointRow row;
        PackageRecord expected;
    } cases[] = {
        {plain, record(7, 2254321, 11312345, 45, 6, 3)},
        {{}, record(0, 0, 0, 0, 0, 0)},
        {with(&PointRow::Id, "-7.9"), record(-7, 2254321, 11312345, 45, 6, 3)},
        {with(&PointRow::Id, "1e400"), record(kMax, 2254321, 11312345, 45, 6, 3)},
        {with(&PointRow::Latit, "-33.86785"), record(7, -3386784, 11312345, 45, 6, 3)},
        {with(&PointRow::Latit, " 22.5x"), record(7, 2250000, 11312345, 45, 6, 3)},
        {with(&PointRow::Latit, "-0.000019"), record(7, -1, 11312345, 45, 6, 3)},
        {with(&PointRow::Latit, "30000"), record(7, kMax, 11312345, 45, 6, 3)},
        {with(&PointRow::Latit, "-1e400"), record(7, kMin, 11312345, 45, 6, 3)},
        {with(&PointRow::Lonit, "167.77216"), record(7, 2254321, 16777216, 45, 6, 3)},
        {with(&PointRow::Angle, "359"), record(7, 2254321, 11312345, 0xB3, 6, 3)},
        {with(&PointRow::Angle, "359.9"), record(7, 2254321, 11312345, 0xB3, 6, 3)},
        {with(&PointRow::Angle, "-90"), record(7, 2254321, 11312345, 0xD3, 6, 3)},
        {with(&PointRow::Angle, "70000"), record(7, 2254321, 11312345, 0xB8, 6, 3)},
        {with(&PointRow::Angle, "-1"), record(7, 2254321, 11312345, 0x00, 6, 3)},
        {with(&PointRow::Angle, "-3"), record(7, 2254321, 11312345, 0xFF, 6, 3)},
        {with(&PointRow::Angle, "32768"), record(7, 2254321, 11312345, 0x00, 6, 3)},
        {with(&PointRow::Angle, "32769"), record(7, 2254321, 11312345, 0x01, 6, 3)},
        {with(&PointRow::Angle, "65535"), record(7, 2254321, 11312345, 0x00, 6, 3)},
        {with(&PointRow::Speet, "65"), record(7, 2254321, 11312345, 45, 6, 3)},
        {with(&PointRow::Speet, "5"), record(7, 2254321, 11312345, 45, 0, 3)},
        {with(&PointRow::Speet, "2600"), record(7, 2254321, 11312345, 45, 0x04, 3)},
        {with(&PointRow::Speet, "-15"), record(7, 2254321, 11312345, 45, 0xFF, 3)},
        {with(&PointRow::Type, "300"), record(7, 2254321, 11312345, 45, 6, 0x2C)},
        {with(&PointRow::Type, "-1"), record(7, 2254321, 11312345, 45, 6, 0xFF)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeRecord(c.row), c.expected)
            << c.row.Id << '|' << c.row.Latit << '|' << c.row.Lonit << '|' << c.row.Speet << '|'
            << c.row.Angle << '|' << c.row.Type;
    }
}

// The main record has 9 bytes: 3 for latitude, 3 for longitude, then half heading, speed and type.
// The companion's 16 bytes keep both coordinates at 32 bits, put a zero before the half heading
// and end with the identifier, which the main record lacks. Longitude 16777216 is 0x01000000, so
// the main record holds three zeros for it.
TEST(RecordBytesTest, BigEndianWithTheMainFileCutTo24Bits) {
    // Texts that contain zero bytes need an explicit length, since a string built from a plain
    // literal stops at the first zero.
    const struct {
        PackageRecord record;
        std::string main;
        std::string companion;
    } cases[] = {
        {{7, 2254321, 11312345, 0x2D, 6, 3},
         "\x22\x65\xF1\xAC\x9C\xD9\x2D\x06\x03",
         {"\x00\x22\x65\xF1\x00\xAC\x9C\xD9\x00\x2D\x06\x03\x00\x00\x00\x07", 16}},
        {{-1, -3386784, 16777216, 0xD3, 0xFF, 0x80},
         {"\xCC\x52\x60\x00\x00\x00\xD3\xFF\x80", 9},
         {"\xFF\xCC\x52\x60\x01\x00\x00\x00\x00\xD3\xFF\x80\xFF\xFF\xFF\xFF", 16}},
        {{kMin, kMax, -1, 0xB8, 0, 0},
         {"\xFF\xFF\xFF\xFF\xFF\xFF\xB8\x00\x00", 9},
         {"\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\xB8\x00\x00\x80\x00\x00\x00", 16}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsString(MainRecordBytes(c.record)), c.main);
        EXPECT_EQ(AsString(CompanionRecordBytes(c.record)), c.companion);
    }
}

// A block is 512 bytes, 8 digits and 504 filler bytes. Years below 1000 are padded with a zero, so
// the filler starts at byte 8.
TEST(HeaderBlockTest, DateDigitsThenFiller) {
    const struct {
        PackageDate date;
        std::string digits;
    } cases[] = {
        {{2024, 3, 7}, "20240307"},
        {{1999, 12, 31}, "19991231"},
        {{987, 1, 10}, "09870110"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsString(HeaderBlock(c.date)), c.digits + std::string(504, '\xFF'));
    }
}

// The last path component is replaced and the folder part stays as spelled, so packages in one
// folder share a single companion.
TEST(CompanionPathTest, IsGpsData16BitInThePackagesFolder) {
    const struct {
        std::string package;
        std::string companion;
    } cases[] = {
        {"dog.bin", "GpsData16Bit.bin"},
        {"mypackage.bin", "GpsData16Bit.bin"},
        {"ab.bin", "GpsData16Bit.bin"},
        {"", "GpsData16Bit.bin"},
        {"sub/x.bin", "sub/GpsData16Bit.bin"},
        {"a/b/c.bin", "a/b/GpsData16Bit.bin"},
        {"./x.bin", "./GpsData16Bit.bin"},
        {"/data/dog.bin", "/data/GpsData16Bit.bin"},
        {"/data/mypoints.bin", "/data/GpsData16Bit.bin"},
        {"/x.bin", "/GpsData16Bit.bin"},
        {"数据/点位表.bin", "数据/GpsData16Bit.bin"},
        {"/d/x\xF0\x9F\x98\x80.bin\xC3\xA9", "/d/GpsData16Bit.bin"},
        // A backslash is a character of the name on Linux, not a folder separator.
        {"C:\\data\\dog.bin", "GpsData16Bit.bin"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompanionPath(c.package).string(), c.companion) << c.package;
    }
}

// The name is matched without regard to case, and the last component decides, so a folder called
// GpsData16Bit.bin is accepted. link.bin has an unrelated name but resolves to the companion, so
// comparing text is not enough and the link has to be followed.
TEST(CheckCompanionTest, RefusesAPackageThatWouldBeItsOwnCompanion) {
    test::TempDir dir;
    test::WriteFile(dir / kCompanionName, "companion");
    fs::create_symlink(kCompanionName, dir / "link.bin");
    const struct {
        fs::path package;
        bool refused;
    } cases[] = {
        {kCompanionName, true},          {"sub/GpsData16Bit.bin", true},
        {"/abs/gpsdata16bit.bin", true}, {"GPSDATA16BIT.BIN", true},
        {dir / "link.bin", true},        {"GpsData16Bit.bin.bin", false},
        {"GpsData16Bit.bi", false},      {"GpsData16Bit.bin/x.bin", false},
        {dir / "dog.bin", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!CheckCompanion(c.package), c.refused) << c.package;
    }
    EXPECT_EQ(CheckCompanion("sub/GpsData16Bit.bin").Message(),
              "Cannot create \"sub/GpsData16Bit.bin\": the package and its companion "
              "\"sub/GpsData16Bit.bin\" would be the same file; give the package another name");

    // Open must refuse with the same message before it changes anything: the existing file keeps
    // its content and no new file appears.
    PackageWriter writer;
    const Status opened = writer.Open(dir / kCompanionName);
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.Message(), CheckCompanion(dir / kCompanionName).Message());
    EXPECT_EQ(test::ReadFile(dir / kCompanionName), "companion");
    EXPECT_EQ(test::FolderListing(dir.Path()), (std::set<std::string>{kCompanionName, "link.bin"}));
}

// A record per index with every field different, so order and grouping show in the bytes.
PackageRecord Numbered(std::size_t i) {
    // Index 300, for example, gives id 900, latitude 300 and longitude -300, then 44, 1 and 52
    // once the last three are cut to bytes.
    const auto n = static_cast<std::int32_t>(i);
    return {n * 3,
            n,
            -n,
            static_cast<std::uint8_t>(i),
            static_cast<std::uint8_t>(i >> 8),
            static_cast<std::uint8_t>(i * 7)};
}

const PackageDate kDate{2024, 3, 7};
const std::string kHeader = "20240307" + std::string(504, '\xFF');
const std::string kBlock(512, '\xFF');

class PackageWriterTest : public ::testing::Test {
  protected:
    // Stops if Open fails. The calls after it are not checked here, so trouble while writing has
    // to surface in the status of Commit.
    Status WritePackage(const fs::path& package, std::size_t records) {
        PackageWriter writer;
        if (Status opened = writer.Open(package); !opened) return opened;
        writer.WriteHeaders(kDate);
        for (std::size_t i = 0; i < records; ++i) writer.Write(Numbered(i));
        return writer.Commit();
    }

    test::TempDir dir_;
};

TEST_F(PackageWriterTest, LaysOutGroupsTrailersAndFiller) {
    const fs::path package = dir_ / "mypoints.bin";
    const fs::path companion = dir_ / kCompanionName;
    // The main size is 1024 for header and trailer, 9 per record, 4 zeros after each full group of
    // 28, and 1048576 of filler if the sum so far is below 2097152. 100 records give 1024 + 900 +
    // 3 * 4 + 1048576 = 1050512. 229'264 records give 1024 + 2063376 + 8188 * 4 = 2097152, so the
    // filler is left out and the file is smaller than with one record fewer.
    const struct {
        std::size_t records;
        std::size_t mainSize;
    } cases[] = {
        {0, 1'049'600},
        {1, 1'049'609},
        {27, 1'049'843},
        {28, 1'049'856},
        {100, 1'050'512},
        {229'263, 3'145'715},  // 2 097 139 bytes before the filler: just
                               // below the threshold
        {229'264, 2'097'152},  // exactly at the threshold: no filler
        {233'000, 2'131'308},
    };
    for (const auto& c : cases) {
        std::string main = kHeader;
        std::string side = kHeader;
        for (std::size_t i = 0; i < c.records; ++i) {
            main += AsString(MainRecordBytes(Numbered(i)));
            side += AsString(CompanionRecordBytes(Numbered(i)));
            if ((i + 1) % 28 == 0) main += std::string(4, '\0');
        }
        main += kBlock;
        if (main.size() < 0x200000) main += std::string(2048 * 512, '\xFF');
        side += kBlock;

        ASSERT_TRUE(test::Succeeded(WritePackage(package, c.records)));
        EXPECT_EQ(main.size(), c.mainSize);
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
        EXPECT_TRUE(test::ReadFile(package) == main) << c.records << " records";
        EXPECT_TRUE(test::ReadFile(companion) == side) << c.records << " records";
        EXPECT_EQ(fs::file_size(companion), 1024 + 16 * c.records);
    }
    EXPECT_EQ(test::FolderListing(dir_.Path()),
              (std::set<std::string>{"mypoints.bin", kCompanionName}));
}

// Nothing reaches the targets before Commit(): dropping a writer, on purpose or not, leaves
// the previous package and companion exactly as they were.
TEST_F(PackageWriterTest, UncommittedPackageLeavesThePreviousOne) {
    const fs::path package = dir_ / "dog.bin";
    const fs::path companion = dir_ / kCompanionName;
    test::WriteFile(package, "old package");
    test::WriteFile(companion, "old companion");
    // The first pass calls Abandon; the second leaves the cleanup to the destructor, which runs at
    // the end of the loop body and so before the checks.
    for (bool abandon : {true, false}) {
        PackageWriter writer;
        ASSERT_TRUE(test::Succeeded(writer.Open(package)));
        writer.WriteHeaders(kDate);
        for (std::size_t i = 0; i < 100'000; ++i) writer.Write(Numbered(i));
        if (abandon) writer.Abandon();
    }
    EXPECT_EQ(test::ReadFile(package), "old package");
    EXPECT_EQ(test::ReadFile(companion), "old companion");
    EXPECT_EQ(test::FolderListing(dir_.Path()), (std::set<std::string>{"dog.bin", kCompanionName}));
}

class PackageWriterFailureTest : public PackageWriterTest {
  protected:
    void SetUp() override {
        test::WriteFile(package_, "old package");
        test::WriteFile(companion_, "old companion");
    }

    void ExpectPreviousPackage() {
        EXPECT_EQ(test::ReadFile(package_), "old package");
        EXPECT_EQ(test::ReadFile(companion_), "old companion");
    }

    const fs::path package_ = dir_ / "dog.bin";
    const fs::path companion_ = dir_ / kCompanionName;
};

TEST_F(PackageWriterFailureTest, FolderDoesNotExist) {
    const fs::path package = dir_ / "nowhere" / "dog.bin";
    const Status written = WritePackage(package, 3);
    EXPECT_FALSE(written);
    EXPECT_NE(written.Message().find(package.string()), std::string::npos) << written.Message();
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

TEST_F(PackageWriterFailureTest, FolderIsReadOnly) {
    fs::permissions(dir_.Path(), test::kReadOnlyForAll);
    // Root ignores folder permissions, so the write runs as another user. The callback returns 1
    // if the write succeeded, 2 if the message lacks the package path and 0 if it failed as
    // expected.
    const auto run = test::RunAsUnprivilegedUser(dir_.Path(), [&] {
        const Status written = WritePackage(package_, 3);
        if (written) return 1;
        return written.Message().find(package_.string()) == std::string::npos ? 2 : 0;
    });
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.status, 0);
    ExpectPreviousPackage();
}

// Either file failing keeps both targets as they were: the main file is larger for few rows
// (its filler), the companion for many.
TEST_F(PackageWriterFailureTest, WriteBeyondTheFileSizeLimit) {
    // With 0 records the main file needs 1049600 bytes against a limit of 65536, while the
    // companion's 1024 fit. With 233'000 the main file's 2131308 fit under 3000000, but the
    // companion needs 1024 + 16 * 233000 = 3729024.
    const struct {
        std::size_t records;
        std::uint64_t limit;
        fs::path failing;
    } cases[] = {
        {0, 65536, package_},
        {233'000, 3'000'000, companion_},
    };
    for (const auto& c : cases) {
        const int status = test::RunUnderFileSizeLimit(c.limit, [&] {
            const Status written = WritePackage(package_, c.records);
            if (written) return 1;
            return written.Message().find(c.failing.string()) == std::string::npos ? 2 : 0;
        });
        EXPECT_EQ(status, 0) << c.records << " records";
        ExpectPreviousPackage();
        EXPECT_EQ(test::FolderListing(dir_.Path()),
                  (std::set<std::string>{"dog.bin", kCompanionName}));
    }
}

}  // namespace
}  // namespace tarvelin
