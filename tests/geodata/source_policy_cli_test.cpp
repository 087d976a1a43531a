// Hostile and awkward GIS sources through the built tool: what import and a map's basemap may
// open, what they must refuse, and that they never reach a server, another file or a program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/loopback_listener.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

using test::RunCli;

constexpr std::chrono::seconds kPatience{20};

using Listener = test::LoopbackListener;

// A virtual dataset whose one layer takes its rows from `source` and makes points of its lon and
// lat columns, so reading it means opening whatever `source` names. The text goes in unescaped: a
// source with & or < in it would only give malformed XML.
std::string Vrt(const std::string& source) {
    return "<OGRVRTDataSource><OGRVRTLayer name=\"x\"><SrcDataSource>" + source +
           "</SrcDataSource><GeometryType>wkbPoint</GeometryType>"
           "<GeometryField encoding=\"PointFromColumns\" x=\"lon\" y=\"lat\"/>"
           "</OGRVRTLayer></OGRVRTDataSource>\n";
}

// Import and a map with the file as basemap: both must fail, naming the file, within bounds.
void ExpectBothRefuse(const test::TempDir& dir, const fs::path& source, const std::string& secret) {
    // A good one-point list, so that the map run has only its basemap to fail on.
    test::WriteFile(dir / "points.txt", "1,113.5,22.5,1,0,0,0\n");
    const auto imported = RunCli({"import", source, dir / "o.txt"}, {}, kPatience);
    EXPECT_EQ(imported.exitStatus, 1) << source << ": " << imported.err;
    EXPECT_NE(imported.err.find(source.string()), std::string::npos) << imported.err;
    EXPECT_FALSE(fs::exists(dir / "o.txt")) << source;
    const auto mapped =
        RunCli({"map", dir / "points.txt", dir / "m.png", "--basemap", source}, {}, kPatience);
    EXPECT_EQ(mapped.exitStatus, 1) << source << ": " << mapped.err;
    EXPECT_NE(mapped.err.find(source.string()), std::string::npos) << mapped.err;
    EXPECT_FALSE(fs::exists(dir / "m.png")) << source;
    // Both streams of both runs are searched, since a driver's error text could quote a line of
    // the file it was led to.
    for (const auto* output : {&imported, &mapped}) {
        EXPECT_EQ(output->out.find(secret), std::string::npos);
        EXPECT_EQ(output->err.find(secret), std::string::npos);
    }
}

// All five names carry the same XML, so no extension may let it through. secret.txt has the lon
// and lat columns the layer asks for: if it were followed, it would give a usable point at 1,2, so
// bad data is no reason for the refusal.
TEST(SourcePolicyTest, AVrtUnderAnyNameReadsNoOtherFile) {
    test::TempDir dir;
    test::WriteFile(dir / "secret.txt", "lon,lat,name\n1,2,SECRET-LINE\n");
    for (const char* name :
         {"innocent.gpx", "innocent.kml", "innocent.geojson", "innocent.csv", "innocent.txt"}) {
        test::WriteFile(dir / name, Vrt("CSV:" + (dir / "secret.txt").string()));
        ExpectBothRefuse(dir, dir / name, "SECRET-LINE");
    }
}

TEST(SourcePolicyTest, NoSourceReachesTheNetwork) {
    test::TempDir dir;
    // One listener serves the whole test and is asked at the end, so a connection from any of the
    // runs fails it.
    Listener listener;
    test::WriteFile(dir / "remote.gpx", Vrt("/vsicurl/" + listener.Url("/x.geojson")));
    ExpectBothRefuse(dir, dir / "remote.gpx", "never");
    for (const std::string& name : std::vector<std::string>{
             listener.Url("/x.geojson"), "/vsicurl/" + listener.Url("/x.geojson"),
             "PG:host=127.0.0.1 port=" + listener.Port() + " dbname=x", "CSV:/etc/passwd",
             "GPKG:" + (dir / "x.gpkg").string() + ":t", "/vsizip/" + (dir / "x.zip").string(),
             "ftp://127.0.0.1:" + listener.Port() + "/x.gpx"}) {
        const auto imported = RunCli({"import", name, dir / "o.txt"}, {}, kPatience);
        EXPECT_EQ(imported.exitStatus, 1) << name;
        // rfind with position 0 matches only at the start, so the message must open with the name
        // exactly as it was given.
        EXPECT_EQ(imported.err.rfind("Cannot open \"" + name + "\": ", 0), 0u) << imported.err;
        EXPECT_FALSE(fs::exists(dir / "o.txt"));
    }
    EXPECT_FALSE(listener.Connected());
}

// Files of the allowed formats that point at servers: read for their own points, with nothing
// fetched and nothing written beside them.
TEST(SourcePolicyTest, LinksInsideAllowedFormatsAreNotFollowed) {
    test::TempDir dir;
    Listener listener;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"linked.kml",
         "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
         "<Style id=\"s\"><IconStyle><Icon><href>" +
             listener.Url("/i.png") +
             "</href></Icon></IconStyle></Style>"
             "<NetworkLink><Link><href>" +
             listener.Url("/more.kml") +
             "</href></Link></NetworkLink>"
             "<Placemark><name>7</name><styleUrl>" +
             listener.Url("/style.kml#s") +
             "</styleUrl><Point><coordinates>113.5,22.5</coordinates></Point></Placemark>"
             "</Document></kml>\n"},
        {"schema.gml",
         "<?xml version=\"1.0\"?><ogr:FeatureCollection xmlns:ogr=\"http://ogr.maptools.org/\" "
         "xmlns:gml=\"http://www.opengis.net/gml\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"http://ogr.maptools.org/ " +
             listener.Url("/p.xsd") +
             "\"><gml:featureMember><ogr:p fid=\"p.0\"><ogr:geometryProperty><gml:Point>"
             "<gml:coordinates>113.5,22.5</gml:coordinates></gml:Point></ogr:geometryProperty>"
             "<ogr:name xlink:href=\"" +
             listener.Url("/n.gml#x") +
             "\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">7</ogr:name></ogr:p>"
             "</gml:featureMember></ogr:FeatureCollection>\n"},
    };
    for (const auto& [name, content] : files) {
        test::TempDir folder;
        test::WriteFile(folder / name, content);
        const auto imported = RunCli({"import", folder / name, dir / "o.txt"}, {}, kPatience);
        EXPECT_EQ(imported.exitStatus, 0) << name << ": " << imported.err;
        // The header row IDX,X,Y,TYPE,SPEED,DirType,Direction with its line end is 36 + 2 = 38
        // characters, so what follows must be the one point. Its id 7 is the placemark's name in
        // the KML and the name field in the GML.
        EXPECT_EQ(test::ReadFile(dir / "o.txt").substr(38), "7,113.5,22.5,1,0,0,0\r\n") << name;
        // GDAL's GML driver can save a .gfs schema file next to its source; the source must remain
        // the only entry.
        EXPECT_EQ(test::FolderListing(folder.Path()), std::set<std::string>{name});
    }
    EXPECT_FALSE(listener.Connected());
}

TEST(SourcePolicyTest, NoExternalProgramRunsForFilesGdalWouldHandToOne) {
    test::TempDir dir;
    fs::create_directory(dir / "bin");
    test::WriteFile(dir / "bin" / "gpsbabel",
                    "#!/bin/sh\ntouch \"" + (dir / "gpsbabel-ran").string() + "\"\n");
    // Without the execute bit a search of PATH would pass the script over, and the missing
    // gpsbabel-ran would prove nothing.
    fs::permissions(dir / "bin" / "gpsbabel", fs::perms::owner_all);
    // Copied into a string before setenv, which may invalidate the pointer getenv returned, and
    // kept to put the old value back at the end.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", ((dir / "bin").string() + ":" + path).c_str(), 1);
    // GDAL's GPSBabel driver goes by the first bytes and not by the extension: an NMEA sentence
    // here, a MapSource signature below.
    test::WriteFile(dir / "nmea.gpx",
                    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    // The length is given because the bytes include nulls: 5 letters, 3 nulls and 2 more bytes
    // make 10, where a plain C string would end after MsRcf.
    test::WriteFile(dir / "mapsource.gpx", std::string("MsRcf\0\0\0\x01\x02", 10));
    for (const char* name : {"nmea.gpx", "mapsource.gpx"}) {
        ExpectBothRefuse(dir, dir / name, "never");
    }
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(fs::exists(dir / "gpsbabel-ran"));
}

}  // namespace
}  // namespace tarvelin
