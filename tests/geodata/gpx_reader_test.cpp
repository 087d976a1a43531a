/*
 * Compares a dedicated GPX reader with GDAL's driver, case by case. Small helpers build the GPX
 * texts of a table; each text is written to a temporary file, read by ReadGpxPoints, and read
 * again by ReadPoints with the own readers switched off. Both results become one text and must be
 * equal. When the reader sets handedOver instead, its sink must still be unopened, and ReadPoints
 * has to give GDAL's result for the same file. A second test covers progress and a requested stop.
 */
#include "geodata/gpx_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "geodata/list_lines.h"
#include "geodata/point_import.h"
#include "tests/geodata/gis_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::geodata {
namespace {

namespace fs = std::filesystem;

// Everything a read gives, as one text, so that a difference shows where it lies.
std::string Outcome(const Status& status, const KeptLines& sink, const ImportReport& report) {
    std::string text = status ? "ok\n" : "failed: " + status.Message() + "\n";
    // After a failure only the message counts: lines already in the sink and a half-filled report
    // are left out, so two reads may fail at different points and still compare equal.
    if (!status) {
        return text;
    }
    text += sink.text + "crs: " + report.crs + "\npoints: " + std::to_string(report.points) + "\n";
    for (const LayerPoints& layer : report.layers) {
        text += "layer " + layer.name + ": " + std::to_string(layer.points) + "\n";
    }
    // The three lists run together in a fixed order under the same mark, so a changed, missing or
    // reordered message alters the text.
    for (const auto* list : {&report.defaults, &report.warnings, &report.changes}) {
        for (const std::string& line : *list) {
            text += "- " + line + "\n";
        }
    }
    return text + "skipped: " + std::to_string(report.skipped.Total()) + "\n";
}

// The options are taken by value because the next line changes them; the caller's fixture keeps
// its own setting for the other read.
std::string ThroughGdal(const fs::path& source, ImportOptions options) {
    options.drivers.ownReaders = false;
    KeptLines sink;
    ImportReport report;
    const Status status = ReadPoints(source, sink, options, report);
    return Outcome(status, sink, report);
}

// The root argument is the attribute text of the gpx element, so a caller that passes one must
// repeat the version. The XML declaration is exactly 21 characters long, and one fixture cuts it
// off with substr(21) to put a long XML comment before the root; changing this prefix breaks that
// case.
std::string Gpx(const std::string& body, const std::string& root = R"(version="1.1")") {
    return "<?xml version=\"1.0\"?>\n<gpx " + root + " creator=\"t\">\n" + body + "</gpx>\n";
}

// Both arguments go in as raw markup without escaping, which lets fixtures nest elements, leave
// out an attribute or give a position that is no number.
std::string Waypoint(const std::string& inside,
                     const std::string& position = R"(lat="1" lon="2")") {
    return "<wpt " + position + ">" + inside + "</wpt>\n";
}

// Replaces the default root attributes of Gpx, hence the version again beside the namespace.
const std::string kOgr = R"(version="1.1" xmlns:ogr="http://osgeo.org/gdal")";

struct Fixture {
    const char* what;
    std::string gpx;
    bool own;  // the own reader reads it; else it leaves it to GDAL
    ImportOptions options = {};
};

// The role's numeric value is the index into the fields array, so one named field is set and the
// others keep their defaults.
ImportOptions Field(PointField role, const std::string& name) {
    ImportOptions options;
    options.fields[static_cast<std::size_t>(role)] = name;
    return options;
}

ImportOptions Layer(const std::string& name) {
    ImportOptions options;
    options.layer = name;
    return options;
}

std::vector<Fixture> Fixtures() {
    // Numbers here are spelled unlike their plain form (050, 90.50, 2.0 beside lon="2"), so a
    // reader that reformats them differently from GDAL shows up in the comparison. The second
    // waypoint has SPEED alone, which leaves the other extension fields unset for it.
    const std::string exported =
        Waypoint(
            "<name>7</name><extensions><ogr:TYPE>2</ogr:TYPE><ogr:SPEED>050</ogr:SPEED>"
            "<ogr:DirType>1</ogr:DirType><ogr:Direction>90.50</ogr:Direction>"
            "<ogr:lon_text>2.0</ogr:lon_text><ogr:lat_text>1.00</ogr:lat_text>"
            "</extensions>") +
        Waypoint("<name>8</name><extensions><ogr:SPEED>60</ogr:SPEED></extensions>",
                 R"(lat="-33.86785" lon="151.2093")");
    std::string deep;
    // Each pass wraps the text so far in one more element, giving 300 balanced levels.
    for (int i = 0; i < 300; ++i) {
        deep = "<x>" + deep + "</x>";
    }
    std::string filler;
    // One waypoint is 42 bytes, so the loop stops after 28,572 of them at 1,200,024 bytes. That is
    // past 1,048,576, so the extension appended after the filler first appears beyond the first
    // megabyte.
    while (filler.size() < 1200000) {
        filler += Waypoint("<name>f</name>");
    }
    // Three points in two segments, two and then one, so the segment number differs within one
    // track.
    const std::string track =
        "<trk><trkseg><trkpt lat=\"3\" lon=\"4\"><name>t1</name></trkpt>"
        "<trkpt lat=\"5.5\" lon=\"6\"/></trkseg>"
        "<trkseg><trkpt lat=\"7\" lon=\"8\"/></trkseg></trk>\n";
    // Two routes of two points and one, so point numbering has to cope with a second route.
    const std::string route =
        "<rte><rtept lat=\"9\" lon=\"10\"/><rtept lat=\"11\" lon=\"12\">"
        "<type>3</type></rtept></rte><rte><rtept lat=\"1\" lon=\"1\"/></rte>\n";
    // Entries whose own flag is true come first, then those left to GDAL. True does not promise a
    // successful read: if both reads fail, their messages must match. Some entries share a text
    // and differ in options alone, so the choice may depend on what is asked as well as on the
    // file.
    return {
        {"a phone's file", test::kPhoneGpx, true},
        {"an export with the program's extensions", Gpx(exported, kOgr), true},
        {"extension types guessed from the whole file",
         Gpx(exported + Waypoint("<extensions><ogr:SPEED>abc</ogr:SPEED></extensions>"), kOgr),
         true},
        {"numbers as the driver reads them",
         Gpx(Waypoint("<extensions><ogr:SPEED>1e5</ogr:SPEED><ogr:TYPE> 7</ogr:TYPE>"
                      "<ogr:Direction>0x10</ogr:Direction></extensions>") +
                 Waypoint("<extensions><ogr:SPEED>50 x</ogr:SPEED><ogr:TYPE>inf</ogr:TYPE>"
                          "</extensions>"),
             kOgr),
         true},
        {"extensions over lines and under a prefix of _",
         Gpx(Waypoint("<extensions><ogr:SPEED>\n  5\n</ogr:SPEED></extensions>") +
                 Waypoint("<extensions><ogr_SPEED>6</ogr_SPEED><a:b:c>x</a:b:c></extensions>"),
             kOgr),
         true},
        {"extensions found without the ogr namespace",
         Gpx(Waypoint("<extensions><speed>30</speed></extensions>")), true},
        {"extensions first met past the driver's first megabyte",
         Gpx(filler + Waypoint("<extensions><speed>5</speed></extensions>")), true},
        {"routes and tracks, counted", Gpx(Waypoint("") + route + track), true},
        {"a route point's number as its id", Gpx(route), true,
         Field(PointField::kId, "route_point_id")},
        {"a track's segment as its type", Gpx(track), true,
         Field(PointField::kType, "track_seg_id")},
        {"one layer named", Gpx(Waypoint("") + route + track), true, Layer("track_points")},
        {"GPX 1.0 with its course and speed",
         Gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><speed>12.50</speed><course>3</course>"
             "</trkpt></trkseg></trk>",
             R"(version="1.0")"),
         true, Field(PointField::kDirection, "course")},
        {"a Garmin extension of nested elements",
         Gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><extensions><gpxtpx:TrackPointExtension>"
             "<gpxtpx:hr>80</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>"
             "</trkseg></trk>"),
         true},
        {"a carriage return, a comma and escapes in names",
         Gpx(Waypoint("<name>a&#13;b</name>") + Waypoint("<name>c,d &amp; e</name>")), true},
        {"a name spelled twice",
         Gpx(Waypoint("<name>A</name><extensions><ogr:name>B</ogr:name>"
                      "</extensions>"),
             kOgr),
         true},
        {"a header line's id", Gpx(Waypoint("<name>IDX</name>")), true},
        {"a missing field named", Gpx(exported, kOgr), true, Field(PointField::kType, "nosuch")},
        {"a position beyond the globe", Gpx(Waypoint("", R"(lat="91" lon="2")")), true},
        {"a byte-order mark", "\xEF\xBB\xBF" + Gpx(Waypoint("<name>b</name>")), true},
        {"fields the driver warns about",
         Gpx(Waypoint("<time>bad</time><ele>1x</ele><sat>3.5</sat><name>x<q>y</q>z</name>"
                      "<extensions><ogr:w><a>\n5</a></ogr:w><ogr:u><a k=\"v\" j=\"w\"><b/>7</a>"
                      "\n</ogr:u></extensions>") +
                 Waypoint("<extensions><ogr:u>12345678901</ogr:u><ogr:v> 7 </ogr:v><ogr:s> </ogr:s>"
                          "<ogr:t> 8</ogr:t><ogr:r>\t9</ogr:r><ogr:q>+1</ogr:q><ogr:p>7 </ogr:p>"
                          "</extensions>"),
             kOgr),
         true, Field(PointField::kType, "u")},
        {"odd prefixes beside the plain names", Gpx(Waypoint("<x:name>n</x:name><name>m</name>")),
         true},
        // What only GDAL reads as it does.
        {"a latitude that is no number", Gpx(Waypoint("", R"(lat="abc" lon="2")")), false},
        {"a latitude of NaN", Gpx(Waypoint("", R"(lat="nan" lon="2")")), false},
        {"an empty latitude", Gpx(Waypoint("") + Waypoint("", R"(lat="" lon="2")")), false},
        {"a point without a longitude", Gpx(Waypoint("", R"(lat="1")") + Waypoint("")), false},
        {"an overflowing latitude", Gpx(Waypoint("", R"(lat="1e400" lon="2")")), false},
        {"entities declared",
         "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY n \"named\">]><gpx version=\"1.1\">" +
             Waypoint("<name>&n;</name>") + "</gpx>",
         false},
        {"deep nesting",
         Gpx(Waypoint("<extensions><ogr:x>" + deep + "</ogr:x></extensions>"), kOgr), false},
        {"a prefixed root",
         R"(<g:gpx xmlns:g="http://www.topografix.com/GPX/1/1" version="1.1">)" + Waypoint("") +
             "</g:gpx>",
         false},
        {"prefixed points", Gpx(R"(<g:wpt xmlns:g="x" lat="1" lon="2"/>)" + Waypoint("")), false},
        {"a waypoint after a track", Gpx(track + Waypoint("")), false},
        {"a track point outside a segment", Gpx("<trk><trkpt lat=\"1\" lon=\"2\"/></trk>"), false},
        {"a waypoint inside a waypoint", Gpx(Waypoint(Waypoint(""))), false},
        {"no version", Gpx(Waypoint(""), "creator=\"x\""), false},
        {"the root past the bytes GDAL looks at first",
         "<?xml version=\"1.0\"?><!--" + std::string(1100, ' ') + "-->" +
             Gpx(Waypoint("")).substr(21),
         false},
        {"a version of its own", Gpx(Waypoint(""), R"(version="2.0")"), false},
        {"no points", Gpx(""), false},
        {"not well-formed at its end", Gpx(Waypoint("")) + "<", false},
        {"a point of more elements than any GPX has",
         [] {
             std::string many;
             // The elements are empty siblings, so this case is about their number, while the
             // nesting stays shallow.
             for (int i = 0; i < 10001; ++i) {
                 many += "<x/>";
             }
             return Gpx(Waypoint(many));
         }(),
         false},
        {"three links", Gpx(Waypoint("<link href=\"a\"/><link href=\"b\"/><link href=\"c\"/>")),
         false},
        {"a time as the id", Gpx(Waypoint("<time>yesterday</time>")), false,
         Field(PointField::kId, "time")},
        {"a filter", Gpx(Waypoint("<name>a</name>")), false,
         [] {
             ImportOptions options;
             // The filter matches the only waypoint, so the hand-over is not owed to an empty
             // selection.
             options.where = "name = 'a'";
             return options;
         }()},
        {"a line layer named", Gpx(track), false, Layer("tracks")},
        {"an extension named like a field of the driver's",
         Gpx(Waypoint("<extensions><name>x</name></extensions>"), kOgr), false},
        {"a loose element named like an extension",
         Gpx(Waypoint("<ogr:SPEED>4</ogr:SPEED>") +
                 Waypoint("<extensions><ogr:SPEED>5</ogr:SPEED></extensions>"),
             kOgr),
         false},
    };
}

TEST(GpxReaderTest, GivesWhatGdalsDriverGivesOrLeavesTheFileToIt) {
    test::TempDir dir;
    for (const Fixture& fixture : Fixtures()) {
        SCOPED_TRACE(fixture.what);
        // Every fixture overwrites the same path, so a message that names the file reads alike in
        // both results.
        const fs::path source = dir / "source.gpx";
        test::WriteFile(source, fixture.gpx);
        KeptLines own;
        ImportReport report;
        bool handedOver = false;
        const Status status = ReadGpxPoints(source, own, fixture.options, report, handedOver);
        EXPECT_EQ(handedOver, !fixture.own);
        // Branches on what the reader did, not on what the table expects, so after a wrong flag
        // the comparison still fits the path taken.
        if (handedOver) {
            EXPECT_FALSE(own.opened) << "nothing is written before the file is left to GDAL";
            KeptLines viaImport;
            // The report already passed through the first read; the result must still equal one
            // that started from a fresh report.
            const Status imported = ReadPoints(source, viaImport, fixture.options, report);
            EXPECT_EQ(Outcome(imported, viaImport, report), ThroughGdal(source, fixture.options));
            continue;
        }
        EXPECT_EQ(Outcome(status, own, report), ThroughGdal(source, fixture.options));
    }
}

TEST(GpxReaderTest, ReportsProgressOverBothReadsAndStopsWhenAsked) {
    test::TempDir dir;
    const fs::path source = dir / "walk.gpx";
    std::string waypoints;
    for (int i = 0; i < 20000; ++i) {
        waypoints += Waypoint("<name>" + std::to_string(i) + "</name>");
    }
    test::WriteFile(source, Gpx(waypoints));
    std::vector<int> shown;
    ImportOptions options;
    // The callback holds a reference to the vector, and the stopped read below uses the same
    // options, so the vector must outlive both reads.
    options.progress = [&shown](int percent) { shown.push_back(percent); };
    KeptLines sink;
    ImportReport report;
    // Starts as true so that the check below proves the reader clears it.
    bool handedOver = true;
    ASSERT_TRUE(ReadGpxPoints(source, sink, options, report, handedOver));
    ASSERT_FALSE(handedOver);
    ASSERT_GT(shown.size(), 2u);
    // Equal neighbours pass, but a second read that began again at 0 after the first had climbed
    // would fail.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), 100);

    // The flag is set before the read starts, so the stop needs no second thread or timing.
    // Options keep only its address, so it must live until the read returns.
    const std::atomic<bool> stop{true};
    options.stop = &stop;
    KeptLines stopped;
    const Status status = ReadGpxPoints(source, stopped, options, report, handedOver);
    EXPECT_TRUE(status.WasStopped());
    EXPECT_FALSE(handedOver);
    // The stop has to be noticed before the sink is opened, so a stopped read leaves no partial
    // output.
    EXPECT_FALSE(stopped.opened);
}

}  // namespace
}  // namespace tarvelin::geodata
