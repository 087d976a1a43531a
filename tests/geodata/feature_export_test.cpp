/*
 * Exports small point lists and packages to GDAL vector formats, then checks what lands on disk.
 * Sources are written into a temporary folder and pass through Export, which checks the target
 * before writing to it. The result is opened again with ReadBack and compared as exact coordinates
 * or as joined field texts. Folder listings show which files an export adds, clears away or leaves
 * alone. Tests share no state, since each makes its own folders.
 */
#include "geodata/feature_export.h"

#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <set>
#include <string>
#include <vector>

#include "core/decimal_value.h"
#include "device/package_writer.h"
#include "geodata/read_budget.h"
#include "geodata/vector_source.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::geodata {
namespace {

namespace fs = std::filesystem;

// What one export came to, whichever step ended it. The report keeps its defaults when the target
// is refused, as only ExportFeatures fills it.
struct Exported {
    bool ok = false;
    ExportReport report;
    std::string error;
};

// Runs the two steps in the order they need: CheckExport yields the target that ExportFeatures
// writes to. An empty format leaves the choice of driver to the extension of `out`.
Exported Export(const fs::path& source, const fs::path& out, const std::string& format = "") {
    Exported result;
    const Result<ExportTarget> target = CheckExport(source, false, out, format);
    // The target may be dereferenced only when the check passed; otherwise the check's own failure
    // becomes the status, so callers see one error text for both steps.
    const Status status =
        target ? ExportFeatures(source, *target, {}, {}, result.report) : target.Failure();
    result.ok = status.Ok();
    result.error = status.Message();
    return result;
}

// Every point feature of the first point layer as GDAL reads it back.
std::vector<OGRFeatureUniquePtr> ReadBack(const fs::path& path) {
    Result<GDALDatasetUniquePtr> dataset = OpenVectorSource(path, kDefaultMaxMemoryMb);
    EXPECT_TRUE(test::Succeeded(dataset.Failure()));
    std::vector<OGRFeatureUniquePtr> features;
    // The expectation above records a failure but does not stop, and ASSERT macros cannot be used
    // in a function that returns a value. Returning here avoids dereferencing a failed result, and
    // the empty list then fails the caller's size check.
    if (!dataset) {
        return features;
    }
    const Result<std::vector<OGRLayer*>> layers = PointLayers(**dataset, path);
    EXPECT_TRUE(test::Succeeded(layers.Failure()));
    if (!layers) {
        return features;
    }
    EXPECT_EQ(layers->size(), 1u);
    for (auto& feature : *layers->front()) {
        features.push_back(std::move(feature));
    }
    return features;
}

// The named fields as text, joined by "|". Each is copied at once: GDAL reuses the buffer.
std::string Fields(const OGRFeature& feature, const std::vector<const char*>& names) {
    std::string text;
    for (const char* name : names) {
        // A name the layer lacks has index -1 and reads as empty text, just as an unset field
        // does, so a comparison cannot tell the two apart.
        const int index = feature.GetFieldIndex(name);
        // The separator is added only once there is text: "7", "", "", "3" gives "7|||3", but an
        // empty first field would leave no mark. Callers therefore name a field that has a value
        // first.
        text += (text.empty() ? "" : "|") +
                std::string(index < 0 ? "" : feature.GetFieldAsString(index));
    }
    return text;
}

// Builds a list with ids from 1 and the same values in the other slots. Coordinates are pasted in
// as text, so every digit a test gives reaches the export unrounded.
std::string PointList(const std::vector<std::pair<std::string, std::string>>& lonLats) {
    std::string list = "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\r\n";
    int id = 0;
    for (const auto& [lon, lat] : lonLats) {
        list += std::to_string(++id) + "," + lon + "," + lat + ",1,60,1,90\r\n";
    }
    return list;
}

// Matches features to pairs by position, so the export must keep the order of the list. Equality
// is exact, without tolerance: the expected double is parsed from the same text the source held.
void ExpectSameCoordinates(const fs::path& out,
                           const std::vector<std::pair<std::string, std::string>>& lonLats) {
    const auto features = ReadBack(out);
    ASSERT_EQ(features.size(), lonLats.size()) << out;
    for (std::size_t i = 0; i < lonLats.size(); ++i) {
        const OGRPoint* point = features[i]->GetGeometryRef()->toPoint();
        EXPECT_EQ(point->getX(), DecimalValue(lonLats[i].first)) << out << " " << lonLats[i].first;
        EXPECT_EQ(point->getY(), DecimalValue(lonLats[i].second))
            << out << " " << lonLats[i].second;
    }
}

using LonLats = std::vector<std::pair<std::string, std::string>>;

TEST(FeatureExportTest, CoordinatesSurviveAsTheSameDoubles) {
    // Negative, whole, many decimals, tiny, 24-bit edges, products that round below.
    const LonLats plain = {
        {"113.12345", "22.54321"},
        {"-0.12755", "-33.86785"},
        {"167.77216", "83.88608"},
        {"-167.77215", "-83.88607"},
        {"180", "-90"},
        {"0", "0"},
        {"1.000000000000001", "9.87654321012345"},
        {"0.000001", "-0.00000999"},
        {"151.209300000000001", "22.000000000000004"},
    };
    // Seventeen digits: more than GPX's writer prints (15 decimals).
    const LonLats full = {{"-1.2345678901234567", "3.0000000000000004"},
                          {"-179.99999999999997", "89.99999999999999"}};
    // Below a tenth of a degree KML's writer keeps 17 decimals, not 17 digits.
    const LonLats tiny = {{"0.012345678901234567", "1e-20"}};
    // Appends the groups in the order given, which the comparison by position relies on.
    const auto join = [](std::vector<LonLats> parts) {
        LonLats all;
        for (const LonLats& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    struct Case {
        const char* out;
        LonLats points;
    };
    const std::vector<Case> cases = {
        {"points.geojson", join({plain, full, tiny})},
        {"points.gpkg", join({plain, full, tiny})},
        {"points.kml", join({plain, full})},
        {"points.gpx", plain},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::WriteFile(dir / "points.txt", PointList(c.points));
        const Exported result = Export(dir / "points.txt", dir / c.out);
        ASSERT_TRUE(result.ok) << c.out << ": " << result.error;
        ExpectSameCoordinates(dir / c.out, c.points);
    }
}

// Six lines give five features: only the first, behind its byte order mark, is a header. Slots
// missing at the end of a line come from the line before, and a last slot left empty after a comma
// counts as missing.
TEST(FeatureExportTest, PointListFeaturesHoldTheSlotsAsTheJobsReadThem) {
    test::TempDir dir;
    test::WriteFile(dir / "points.txt",
                    "\xEF\xBB\xBFIDX,X,Y,TYPE,SPEED,DirType,Direction\n"
                    "7,113.5,22.5,3,65.5,2,359.9\n"
                    "8,114,23\n"          // the rest from the line before
                    "idx,1,2,x,y,00,z\n"  // not a header line
                    "9,1,2,\n"
                    "10, 5,6,,\"q\",\t0,\n");
    const Exported result = Export(dir / "points.txt", dir / "points.kml");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_FALSE(result.report.package);
    EXPECT_EQ(result.report.features, 5u);
    const auto features = ReadBack(dir / "points.kml");
    ASSERT_EQ(features.size(), 5u);
    // The id comes first, as Fields needs a value there. Name repeats the id, and Description is
    // made up from the other four texts.
    const auto row = [](const OGRFeature& f) {
        return Fields(f, {"idx", "lon_text", "lat_text", "type", "speed", "dirtype", "direction",
                          "Name", "Description"});
    };
    // Coordinates the geometry gives back need no text of their own.
    EXPECT_EQ(row(*features[0]),
              "7|||3|65.5|2|359.9|7|type 3, speed 65.5, direction type 2, direction 359.9");
    EXPECT_EQ(row(*features[1]),
              "8|||3|65.5|2|359.9|8|type 3, speed 65.5, direction type 2, direction 359.9");
    EXPECT_EQ(row(*features[2]),
              "idx|||x|y|00|z|idx|type x, speed y, direction type 00, direction z");
    EXPECT_EQ(row(*features[3]), "9|||x|y|00|z|9|type x, speed y, direction type 00, direction z");
    // Empty texts, and texts a reader would trim or take as quoted, go between quotes.
    EXPECT_EQ(Fields(*features[4], {"lon_text", "type", "speed", "dirtype", "direction"}),
              "\" 5\"|\"\"|\"\"q\"\"|\"\t0\"|z");
}

TEST(FeatureExportTest, CoordinatesAFormatCannotHoldFailOrAreReported) {
    struct Case {
        const char* out;
        const char* line;
        const char* outcome;  // part of the error, or of the change reported
    };
    const std::vector<Case> cases = {
        {"points.kml", "4,1,92,1,0,1,0", "The latitude 92 of line 2 of \""},
        {"points.gpx", "4,1,-90.5,1,0,1,0", "is beyond 90 degrees, which GPX cannot hold"},
        {"points.gpkg", "4,1e400,0,1,0,1,0", "The longitude of line 2 of \""},
        {"points.geojson", "4,0,-1e999,1,0,1,0", "The latitude of line 2"},
        {"points.kml", "4,335.54432,1,1,0,1,0",
         "1 longitude outside -180..180 written within it "
         "(line 2 of"},
        {"points.gpx", "4,1,2,1,\x01,1,0", "The speed text of line 2 of"},
        {"points.geojson", "4,1,2,\xff,0,1,0", "The type text of line 2 of"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::WriteFile(dir / "points.txt", std::string("1,2,3,1,0,1,0\n") + c.line + "\n");
        const Exported result = Export(dir / "points.txt", dir / c.out);
        // Only the longitude 335.54432 is exported, wrapped by 360 to -24.45568 and reported as a
        // change; the other cases must fail, so their text is the error.
        const std::string outcome = result.ok && !result.report.changes.empty()
                                        ? result.report.changes.front()
                                        : result.error;
        EXPECT_NE(outcome.find(c.outcome), std::string::npos) << c.line << ": " << outcome;
        // Success leaves the source and one output; failure leaves the source alone, with no
        // partial file beside it.
        EXPECT_EQ(test::FolderListing(dir.Path()).size(), result.ok ? 2u : 1u) << c.line;
    }
}

TEST(FeatureExportTest, PackageRecordsAreDecoded) {
    test::TempDir dir;
    PackageWriter writer;
    ASSERT_TRUE(test::Succeeded(writer.Open(dir / "dog.bin")));
    writer.WriteHeaders({2024, 2, 29});
    // Latitudes whose plain quotient by 100000 would encode one less.
    writer.Write({7, -3386785, 11312345, 45, 6, 3});
    // The heading is stored halved and the speed in tens: 179 and 25 read back as 358 and 250. The
    // index counts records from 0, apart from the id, here -2.
    writer.Write({-2, 2254321, -12755, 179, 25, 255});
    ASSERT_TRUE(test::Succeeded(writer.Commit()));

    const Exported result = Export(dir / "dog.bin", dir / "dog.geojson");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.report.package);
    const auto features = ReadBack(dir / "dog.geojson");
    ASSERT_EQ(features.size(), 2u);
    const auto row = [](const OGRFeature& f) {
        return Fields(f, {"index", "heading", "speed", "type", "id", "dirtype"});
    };
    EXPECT_EQ(row(*features[0]), "0|90|60|3|7|1");
    // The latitude a hair beyond the plain quotient has a text; 113.12345 needs none.
    EXPECT_EQ(Fields(*features[0], {"lat_text", "lon_text"}), "-33.867850010000005|");
    EXPECT_EQ(row(*features[1]), "1|358|250|255|-2|1");
    // Pairs are latitude then longitude, the order of the record, so the first is compared with Y
    // and the second with X.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{-3386785, 11312345},
                                                                         {2254321, -12755}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const OGRPoint* point = features[i]->GetGeometryRef()->toPoint();
        // Encoding again must give the stored integer: -33.867850010000005 times 100000 is about
        // -3386785.001, which truncates to -3386785. The shift of about 1e-8 stays within the
        // tolerance below.
        EXPECT_EQ(Trunc(point->getY() * 100000.0), expected[i].first);
        EXPECT_EQ(Trunc(point->getX() * 100000.0), expected[i].second);
        EXPECT_NEAR(point->getY(), expected[i].first / 100000.0, 2e-8);
        EXPECT_EQ(features[i]->GetFieldAsDouble("latitude"), point->getY());
        EXPECT_EQ(features[i]->GetFieldAsDouble("longitude"), point->getX());
    }
}

TEST(FeatureExportTest, EveryFileOrFolderOfTheDatasetTakesTheTargetsName) {
    test::TempDir dir;
    test::WriteFile(dir / "points.txt", "1,113.5,22.5,3,60,1,90\n");
    ASSERT_TRUE(Export(dir / "points.txt", dir / "cameras.shp").ok);
    // Without an extension the driver makes a folder of shapefiles.
    const Exported folder = Export(dir / "points.txt", dir / "roads", "ESRI Shapefile");
    ASSERT_TRUE(folder.ok) << folder.error;
    // Comparing the whole listing also shows that no working file stays behind under another name.
    EXPECT_EQ(test::FolderListing(dir.Path()),
              (std::set<std::string>{"cameras.cpg", "cameras.dbf", "cameras.prj", "cameras.shp",
                                     "cameras.shx", "points.txt", "roads"}));
    EXPECT_EQ(ReadBack(dir / "cameras.shp").size(), 1u);
    EXPECT_EQ(ReadBack(dir / "roads").size(), 1u);
}

TEST(FeatureExportTest, WhatAKilledExportLeftIsRemovedNextTime) {
    test::TempDir dir;
    test::WriteFile(dir / "points.txt", "1,113.5,22.5,3,60,1,90\n");
    // A pid above any the kernel hands out is gone; pid 1 lives as long as the system.
    for (const char* name : {".out.tarvelin-999999999.shp", ".out.tarvelin-999999999.dbf",
                             ".out.tarvelin-1.shp", ".outer.tarvelin-999999999.shp"}) {
        test::WriteFile(dir / name, "left");
    }
    // A dataset that is a folder leaves a folder behind, which has to go together with its
    // contents.
    fs::create_directory(dir / ".out.tarvelin-999999999");
    test::WriteFile(dir / ".out.tarvelin-999999999" / "out.shp", "left");
    const Exported result = Export(dir / "points.txt", dir / "out.shp");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(test::FolderListing(dir.Path()),
              (std::set<std::string>{".out.tarvelin-1.shp", "out.cpg", "out.dbf", "out.prj",
                                     "out.shp", "out.shx", "points.txt"}));
}

// Source and out are relative to the test's folder, an empty format means the extension decides,
// and reason is a part of the expected error.
struct BadExport {
    const char* source;
    const char* out;
    const char* format;
    const char* reason;
};

TEST(FeatureExportTest, FailuresNameTheReasonAndLeaveTheTargetAsItWas) {
    test::TempDir dir;
    test::WriteFile(dir / "points.txt", "1,113.5,22.5,3,60,1,90\n");
    test::WriteFile(dir / "out.geojson", "previous");
    PackageWriter writer;
    ASSERT_TRUE(test::Succeeded(writer.Open(dir / "lonely.bin")));
    writer.WriteHeaders({2024, 2, 29});
    ASSERT_TRUE(test::Succeeded(writer.Commit()));
    // The writer put this companion file beside lonely.bin; without it the package cannot be read,
    // and the error must name the missing file.
    fs::remove(dir / "GpsData16Bit.bin");
    // Taken after the companion is removed, as every case below is held to this one listing and
    // they share the folder.
    const std::set<std::string> before = test::FolderListing(dir.Path());

    const std::vector<BadExport> cases = {
        {"points.txt", "out.txt", "", "Cannot tell the format of"},
        {"points.txt", "out.geojson", "NoSuchDriver", "No GDAL driver \"NoSuchDriver\""},
        {"missing.txt", "out.geojson", "", "missing.txt"},
        {"lonely.bin", "out.geojson", "", "GpsData16Bit.bin"},
        {"points.txt", "no-folder/out.geojson", "", "Cannot create \""},
    };
    for (const BadExport& bad : cases) {
        const Exported result = Export(dir / bad.source, dir / bad.out, bad.format);
        EXPECT_FALSE(result.ok) << bad.out;
        EXPECT_NE(result.error.find(bad.reason), std::string::npos)
            << bad.source << ": " << result.error;
        EXPECT_EQ(test::FolderListing(dir.Path()), before) << bad.source;
    }
    // The listing compares names only, so the old content is checked separately, after the cases
    // that aimed at this file.
    EXPECT_EQ(test::ReadFile(dir / "out.geojson"), "previous");
}

}  // namespace
}  // namespace tarvelin::geodata
