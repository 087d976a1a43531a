/*
 * Checks the KML stream reader against GDAL's driver. Each import is flattened into one text, so a
 * single comparison covers the status, the list and the whole report. ReadPoints runs the full
 * import, while ReadKmlPoints is called directly to see whether the stream reader took a file or
 * gave no status, which leaves it to the driver. The remaining tests cover stopping, progress, the
 * bound on a text's length and the choice of reader by path and options.
 */
#include "geodata/kml_points.h"

#include <cpl_conv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "geodata/kml_document.h"
#include "geodata/list_lines.h"
#include "geodata/point_import.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::geodata {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtureFolder = TARVELIN_KML_FIXTURES;

// Everything an import gives, as one text to compare.
std::string Outcome(const Status& status, const KeptLines& sink, const ImportReport& report) {
    std::string text = status.Ok() ? "ok\n" : "failed: " + status.Message() + "\n";
    // A list that was never committed shows as a marker, so it can't pass for a committed empty
    // one.
    text += sink.committed ? sink.text : "(no list)\n";
    text += "\ncrs: " + report.crs + "\npoints: " + std::to_string(report.points) + "\nlayers:";
    for (const LayerPoints& layer : report.layers) {
        text += " [" + layer.name + "] " + std::to_string(layer.points);
    }
    const SkippedFeatures& skipped = report.skipped;
    text += "\nskipped: " + std::to_string(skipped.lines) + " " + std::to_string(skipped.polygons) +
            " " + std::to_string(skipped.empty) + " " + std::to_string(skipped.other) + " at";
    for (const std::uint64_t number : skipped.firstNumbers) {
        text += " " + std::to_string(number);
    }
    // Each group gets its "--" line even when it is empty, so a message that moves from warnings
    // to changes alters the text.
    for (const auto* texts : {&report.defaults, &report.warnings, &report.changes}) {
        text += "\n--";
        for (const std::string& line : *texts) {
            text += "\n" + line;
        }
    }
    return text;
}

std::string Read(const fs::path& source, const ImportOptions& options) {
    KeptLines sink;
    ImportReport report;
    const Status status = ReadPoints(source, sink, options, report);
    return Outcome(status, sink, report);
}

// Only ownReaders differs from the default options that the fixture test passes to Read, so a
// difference in the outcome comes from the reader.
std::string ThroughDriver(const fs::path& source) {
    ImportOptions options;
    options.drivers.ownReaders = false;
    return Read(source, options);
}

// A KMZ holding `kml` as its one document.
void WriteKmz(const fs::path& kmz, const std::string& kml) {
    void* zip = CPLCreateZip(kmz.c_str(), nullptr);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(CPLCreateFileInZip(zip, "doc.kml", nullptr), CE_None);
    ASSERT_EQ(CPLWriteFileInZip(zip, kml.data(), static_cast<int>(kml.size())), CE_None);
    ASSERT_EQ(CPLCloseFileInZip(zip), CE_None);
    ASSERT_EQ(CPLCloseZip(zip), CE_None);
}

// The stem of the name becomes the test's name, so two fixtures must not share one.
struct Fixture {
    const char* name;
    bool streamed;  // read by the stream reader itself, not handed over to the driver
};

// Files that GIS tools write, and hostile or odd ones: each gives exactly what GDAL's LIBKML
// driver gives, as a .kml and inside a KMZ.
const std::vector<Fixture> kFixtures = {
    {"export.kml", true},
    {"google_earth.kml", true},
    {"qgis_typed.kml", true},
    {"folders.kml", true},
    {"texts.kml", true},
    {"coordinates.kml", true},
    {"geometries.kml", true},
    {"late_field.kml", false},
    {"root_schema.kml", true},
    {"lone_placemark.kml", true},
    {"out_of_range.kml", false},
    {"bad_typed_value.kml", false},
    {"entities.kml", false},
    {"external_entity.kml", false},
    {"deep.kml", false},
    {"network_link.kml", false},
    {"camera_and_model.kml", false},
    {"interleaved.kml", false},
    {"no_points.kml", false},
    {"truncated.kml", false},
    {"line_break_value.kml", false},
    {"schema_found_late.kml", false},
};

class KmlFixtureTest : public testing::TestWithParam<Fixture> {};

TEST_P(KmlFixtureTest, GivesWhatTheDriverGives) {
    const Fixture& fixture = GetParam();
    test::TempDir dir;
    const fs::path kml = dir / fixture.name;
    const std::string text = test::ReadFile(kFixtureFolder / fixture.name);
    test::WriteFile(kml, text);
    const fs::path kmz = dir / (kml.stem().string() + ".kmz");
    WriteKmz(kmz, text);
    for (const fs::path& source : {kml, kmz}) {
        SCOPED_TRACE(source.filename().string());
        EXPECT_EQ(Read(source, {}), ThroughDriver(source));
    }
    KeptLines sink;
    ImportReport report;
    // The comparisons above would also hold if both imports went through the driver, so this shows
    // which reader took the .kml.
    EXPECT_EQ(ReadKmlPoints(kml, sink, {}, report).has_value(), fixture.streamed);
    // The reader must decide on a hand-over before it opens the sink, or the driver would follow
    // on a list already begun.
    EXPECT_EQ(sink.opened > 0, fixture.streamed) << "a handed-over file reached the list";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, KmlFixtureTest, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<Fixture>& info) {
                             // GoogleTest accepts no dot in a test name and uses underscores as
                             // its own separators: "google_earth.kml" becomes "googleXearth".
                             std::string name = fs::path(info.param.name).stem().string();
                             for (char& c : name) {
                                 c = c == '_' ? 'X' : c;
                             }
                             return name;
                         });

TEST(KmlPointsTest, AStopEndsTheReadingWithNothingWritten) {
    // Set before the reading starts, so the outcome doesn't depend on timing.
    std::atomic<bool> stop{true};
    ImportOptions options;
    options.stop = &stop;
    KeptLines sink;
    ImportReport report;
    const std::optional<Status> read =
        ReadKmlPoints(kFixtureFolder / "google_earth.kml", sink, options, report);
    // A stop has to come back as a status; no value would mean a hand-over to the driver.
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->WasStopped());
    EXPECT_FALSE(sink.opened);
}

TEST(KmlPointsTest, ProgressFollowsTheBytesRead) {
    std::vector<int> percents;
    ImportOptions options;
    options.progress = [&](int percent) { percents.push_back(percent); };
    KeptLines sink;
    ImportReport report;
    ASSERT_TRUE(ReadKmlPoints(kFixtureFolder / "folders.kml", sink, options, report).has_value());
    ASSERT_FALSE(percents.empty());
    // Equal neighbours pass, so a percentage may be reported twice but may not fall.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
}

// Fails the test as soon as the document gives out a placemark.
class NoPlacemarks : public KmlPlacemarks {
  public:
    void Placemark(const KmlLayer& /*layer*/, const KmlPlacemark& /*placemark*/) override {
        ADD_FAILURE() << "a placemark was given";
    }
};

TEST(KmlPointsTest, ATextBeyondItsBoundGoesToTheDriver) {
    NoPlacemarks placemarks;
    KmlDocument document(placemarks, "stem", true);
    // Attributes come as expat gives them, names and values in turn up to a null, so a lone null
    // means none.
    const char* const none[] = {nullptr};
    // These elements are never closed, so the blocks below all add to one name.
    for (const char* element : {"kml", "Document", "Placemark", "name"}) {
        document.StartElement(element, none);
    }
    // A block is 1048576 bytes and 64 of them make 67108864, so 70 pass the bound. The loop stops
    // at the first reason; if none comes, it still ends and the comparison fails on an empty text.
    const std::string block(std::size_t{1} << 20, 'x');
    for (int i = 0; i < 70 && document.HandOverReason().empty(); ++i) {
        document.Text(block);
    }
    EXPECT_EQ(document.HandOverReason(), "a text is longer than 64 MB");
}

TEST(KmlPointsTest, ChosenLayersFieldsAndFiltersGoToTheDriver) {
    ImportOptions layer;
    layer.layer = "Mobile";
    ImportOptions vertices;
    vertices.vertices = true;
    // Each option is set alone, to show that either one is enough to rule out the stream reader.
    for (const ImportOptions& options : {layer, vertices}) {
        EXPECT_FALSE(ReadsKmlStream("a.kml", options));
    }
    // The extension counts in any case of letters, here with default options.
    EXPECT_TRUE(ReadsKmlStream("a.KMZ", {}));
    EXPECT_FALSE(ReadsKmlStream("a.gpx", {}));
}

}  // namespace
}  // namespace tarvelin::geodata
