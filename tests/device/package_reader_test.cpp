/*
 * Writes packages with PackageWriter, reads them back with PackageReader and checks that the
 * reader returns the same records or names the byte that stopped it. SampleRecords feeds
 * WritePackage, which leaves a main file and its companion in a temporary folder; Open then takes
 * the pair and ReadAll drains Next. The fault tests alter or swap a file between writing and
 * reading. Open and Next signal failure by returning false, and the details come from ReadStatus
 * and Fault.
 */
#include "device/package_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "device/companion.h"
#include "device/package_writer.h"
#include "device/record_encoding.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

constexpr PackageDate kDate{2024, 1, 31};

// Rows that exercise every field's encoding: negative latitudes, longitudes past 24 bits,
// headings whose halving wraps, speeds and types cut to 8 bits, negative identifiers.
std::vector<PackageRecord> SampleRecords(std::size_t count) {
    static const std::vector<PointRow> kRows = {
        {"7", "22.54321", "113.12345", "60", "90", "3"},
        {"-5", "-33.86785", "151.20732", "2600", "-90", "300"},
        {"2147483647", "89.99999", "167.77216", "5", "70000", "0"},
        {"12", "0", "-0.00001", "65", "359", "255"},
    };
    std::vector<PackageRecord> records;
    for (std::size_t i = 0; i < count; ++i) {
        PointRow row = kRows[i % kRows.size()];
        // The index's last digit is appended to the id text: "7" becomes "70" at index 0 and "74"
        // at index 4, while the third row's id outgrows 32 bits and clamps. row.Id is a view, so
        // the text needs a named string that lives until EncodeRecord returns.
        const std::string id = std::string(row.Id) + std::to_string(i % 10);
        row.Id = id;
        records.push_back(EncodeRecord(row));
    }
    return records;
}

void WritePackage(const std::filesystem::path& path, const std::vector<PackageRecord>& records,
                  const PackageDate& date = kDate) {
    PackageWriter writer;
    ASSERT_TRUE(test::Succeeded(writer.Open(path)));
    writer.WriteHeaders(date);
    for (const auto& record : records) {
        writer.Write(record);
    }
    ASSERT_TRUE(test::Succeeded(writer.Commit()));
}

std::vector<PackageEntry> ReadAll(PackageReader& reader) {
    std::vector<PackageEntry> entries;
    PackageEntry entry;
    // Next returns false at the end and at a fault alike, so callers must look at ReadStatus or
    // Fault to tell them apart.
    while (reader.Next(entry)) {
        entries.push_back(entry);
    }
    return entries;
}

// Whole groups, a last partial group, none at all, and a package past the filler threshold.
class PackageReaderRoundTrip : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PackageReaderRoundTrip, YieldsTheWrittenRecordsInOrder) {
    TempDir dir;
    const auto records = SampleRecords(GetParam());
    WritePackage(dir / "dog.bin", records);
    ASSERT_EQ(std::filesystem::file_size(dir / "dog.bin"), MainFileLength(records.size()));

    PackageReader reader;
    ASSERT_TRUE(reader.Open(dir / "dog.bin", CompanionPath(dir / "dog.bin")))
        << reader.ReadStatus().Message();
    EXPECT_EQ(reader.Date(), "20240131");
    EXPECT_EQ(reader.RecordCount(), records.size());
    const auto entries = ReadAll(reader);
    EXPECT_TRUE(reader.ReadStatus().Ok()) << reader.ReadStatus().Message();
    ASSERT_EQ(entries.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(entries[i].index, i);
        ASSERT_EQ(entries[i].record, records[i]) << "record " << i;
        // lat24 and lon24 are the low 24 bits without a sign, as the main file stores them:
        // -3386784 comes back as 0xCC5260. The record holds the full signed value, which a 9-byte
        // main record cannot supply.
        ASSERT_EQ(entries[i].lat24, static_cast<std::uint32_t>(records[i].lat) & 0xFFFFFF);
        ASSERT_EQ(entries[i].lon24, static_cast<std::uint32_t>(records[i].lon) & 0xFFFFFF);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, PackageReaderRoundTrip, ::testing::Values(0, 1, 28, 57, 233000));

TEST(PackageLength, FollowsTheFillerRule) {
    EXPECT_EQ(MainFileLength(0), 1049600u);
    EXPECT_EQ(MainFileLength(100), 1050512u);
    EXPECT_EQ(MainFileLength(233000), 2131308u);
    EXPECT_EQ(CompanionFileLength(100), 2624u);
}

// A package of 30 records, then one hand-made fault.
struct BrokenCase {
    const char* name;
    bool inCompanion;  // the file the edit touches
    std::function<void(std::string&)> edit;
    bool faultInCompanion;
    // Counted from the start of the blamed file; for a shortened file it is the new length, where
    // the first missing byte would be.
    std::uint64_t offset;
    const char* says;
};

constexpr std::uint64_t kRecords = 30;
// 30 records complete one group of 28, hence one run of four zeros: 512 + 270 + 4 = 786. The
// companion has no groups, so its records end at 512 + 480 = 992.
constexpr std::uint64_t kMainRecordsEnd = 512 + 9 * kRecords + 4;
constexpr std::uint64_t kCompanionRecordsEnd = 512 + 16 * kRecords;

void PrintTo(const BrokenCase& value, std::ostream* out) { *out << value.name; }

// Record 29 follows one group gap, so it starts at 512 + 9 * 29 + 4 = 777 and its speed byte is at
// 784. Its speed 2600 was stored as 0x04, which the flipped bit turns into 0x05. Companion record
// 3 starts at 560, and its byte 8 is the zero ahead of the half heading.
const BrokenCase kBrokenCases[] = {
    {"FlippedGroupZero", false, [](std::string& b) { b[512 + 28 * 9 + 2] = 0x10; }, false,
     512 + 28 * 9 + 2, "four zero bytes"},
    {"TruncatedMainTrailer", false, [](std::string& b) { b.resize(b.size() - 100); }, false,
     MainFileLength(kRecords) - 100, "need 1049874"},
    {"TruncatedCompanionTrailer", true, [](std::string& b) { b.resize(b.size() - 1); }, true,
     kCompanionRecordsEnd + 511, "not 1024 plus 16 per record"},
    {"DateNotDigits", false, [](std::string& b) { b[5] = 'x'; }, false, 5, "not an ASCII digit"},
    {"HeaderPadding", true, [](std::string& b) { b[300] = 0; }, true, 300, "header byte 0x00"},
    {"CompanionAngleHighByte", true, [](std::string& b) { b[512 + 16 * 3 + 8] = 1; }, true,
     512 + 16 * 3 + 8, "record 3 has 0x01 where 0x00 belongs"},
    {"MainDisagrees", false, [](std::string& b) { b[512 + 9 * 29 + 4 + 7] ^= 1; }, false,
     512 + 9 * 29 + 4 + 7, "record 29 has 0x05 where record 29 of"},
    {"MainTrailer", false, [](std::string& b) { b[kMainRecordsEnd + 511] = 0; }, false,
     kMainRecordsEnd + 511, "0x00 in the trailer"},
    {"MainFiller", false, [](std::string& b) { b.back() = 0x7F; }, false,
     MainFileLength(kRecords) - 1, "0x7F in the filler"},
    {"CompanionTrailer", true, [](std::string& b) { b[kCompanionRecordsEnd] = 0; }, true,
     kCompanionRecordsEnd, "0x00 in the trailer"},
};

class PackageReaderFault : public ::testing::TestWithParam<BrokenCase> {};

// Whole files of two packages, as packaging a second one in the folder leaves them: said so.
TEST(PackageReaderTest, ACompanionOfAnotherPackageIsNamedSo) {
    // A companion of 29 records pairs with a main file of MainFileLength(29) bytes, so the longer
    // package stops matching there. With equal counts the dates decide: 20240301 and 20240131
    // first differ at digit 5, counting from 0.
    const struct {
        std::uint64_t companionRecords;
        PackageDate companionDate;
        std::uint64_t offset;
        const char* shapes;
    } cases[] = {
        {29,
         {2024, 1, 31},
         MainFileLength(29),
         "it holds 29 records dated 20240131, the package 30 dated 20240131"},
        {30, {2024, 3, 1}, 5, "it holds 30 records dated 20240301, the package 30 dated 20240131"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto main = dir / "dog.bin";
        // Both packages use the same companion path, so the first companion is saved before the
        // second write replaces it, then put back.
        WritePackage(dir / "other.bin", SampleRecords(c.companionRecords), c.companionDate);
        const std::string companion = ReadFile(CompanionPath(main));
        WritePackage(main, SampleRecords(kRecords));
        WriteFile(CompanionPath(main), companion);
        PackageReader reader;
        EXPECT_FALSE(reader.Open(main, CompanionPath(main)));
        EXPECT_EQ(reader.ReadStatus().Message(),
                  "The companion \"" + CompanionPath(main).string() + "\" does not belong to \"" +
                      main.string() + "\": " + c.shapes +
                      ". Another package written in this folder since has replaced it; package \"" +
                      main.string() + "\" again");
        ASSERT_TRUE(reader.Fault().has_value());
        EXPECT_EQ(reader.Fault()->offset, c.offset);
    }
}

TEST_P(PackageReaderFault, NamesTheFileAndOffset) {
    const BrokenCase& broken = GetParam();
    TempDir dir;
    const auto main = dir / "dog.bin";
    const auto companion = CompanionPath(main);
    WritePackage(main, SampleRecords(kRecords));
    const auto edited = broken.inCompanion ? companion : main;
    std::string bytes = ReadFile(edited);
    broken.edit(bytes);
    WriteFile(edited, bytes);

    PackageReader reader;
    // A fault may stop Open or show up later while reading, so the records are drained if Open
    // succeeds; the checks below hold either way.
    if (reader.Open(main, companion)) {
        ReadAll(reader);
    }
    ASSERT_TRUE(reader.Fault().has_value()) << reader.ReadStatus().Message();
    EXPECT_EQ(reader.Fault()->file, broken.faultInCompanion ? companion : main);
    EXPECT_EQ(reader.Fault()->offset, broken.offset);
    EXPECT_NE(
        reader.ReadStatus().Message().find(" at offset " + std::to_string(broken.offset) + ": "),
        std::string::npos)
        << reader.ReadStatus().Message();
    EXPECT_NE(reader.ReadStatus().Message().find(broken.says), std::string::npos)
        << reader.ReadStatus().Message();
}

INSTANTIATE_TEST_SUITE_P(Layout, PackageReaderFault, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackageReader, StopsAtAFaultAfterTheRecordsBeforeIt) {
    TempDir dir;
    WritePackage(dir / "dog.bin", SampleRecords(kRecords));
    std::string bytes = ReadFile(dir / "dog.bin");
    // This is the first byte of record 10, still in the first group, so no zeros shift it. Length
    // and header are intact, which lets Open succeed, and records 0 to 9 come out before the
    // mismatch with the companion is met.
    bytes[512 + 9 * 10] ^= 0x40;
    WriteFile(dir / "dog.bin", bytes);

    PackageReader reader;
    ASSERT_TRUE(reader.Open(dir / "dog.bin", CompanionPath(dir / "dog.bin")));
    EXPECT_EQ(ReadAll(reader).size(), 10u);
    EXPECT_TRUE(reader.Fault().has_value());
}

// A fault points at a byte with bad content. A file that cannot be opened has no such byte, so
// ReadStatus alone reports it.
TEST(PackageReader, MissingCompanionIsAReadErrorNotAFault) {
    TempDir dir;
    WritePackage(dir / "dog.bin", {});
    std::filesystem::remove(CompanionPath(dir / "dog.bin"));

    PackageReader reader;
    EXPECT_FALSE(reader.Open(dir / "dog.bin", CompanionPath(dir / "dog.bin")));
    EXPECT_FALSE(reader.Fault().has_value());
    EXPECT_EQ(reader.ReadStatus().Message(), "Cannot open \"" +
                                                 CompanionPath(dir / "dog.bin").string() +
                                                 "\": No such file or directory");
}

}  // namespace
}  // namespace tarvelin
