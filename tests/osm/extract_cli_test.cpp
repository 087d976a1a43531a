/*
 * Runs the command line on OpenStreetMap extracts and compares its files, messages and exit status
 * with fixed texts. One hand-written fixture is turned into four formats by FixtureFormats, and
 * kCameraLines and kCameraReport say what is expected of it, so a change to the fixture has to be
 * carried into both. The tests then cover the import, its report and type changes, the other jobs
 * reading an extract directly, options that do not fit the source, and broken files. Each test
 * works in its own temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run_cli.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;
using test::RunCli;
using test::RunProcess;
using test::WriteFile;

// The build passes the folder in as a macro. Tests read or copy from it and write their results to
// their temporary folders.
const fs::path kFixtures = TARVELIN_OSM_FIXTURES;

// cameras.osm as a point list: OSM id order, ids from 1, the café left out.
constexpr const char* kCameraLines =
    "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n"
    "1,11.5,48.1,1,50,1,90\r\n"         // degrees
    "2,11.5,48.2,1,48,1,124\r\n"        // 30 mph; 123.6 degrees
    "3,11.5,48.3,1,80,1,23\r\n"         // 80 km/h; NNE
    "4,-11.5,48.4,1,0,1,225\r\n"        // camera:direction SW
    "5,11.5,-48.5,1,0,1,90\r\n"         // 45-135
    "6,11.5,48.6,1,0,1,0\r\n"           // DE:urban; 315-45
    "7,11.5,48.7,1,0,0,0\r\n"           // none; "up"
    "8,11.5,48.8,1,0,0,0\r\n"           // "fast"
    "9,13,52,1,0,1,0\r\n"               // forward at the start of a road north
    "10,13,52.001,1,0,2,0\r\n"          // forward;backward on it
    "11,13,52.002,1,0,1,180\r\n"        // backward at its end
    "12,13.1,52,1,60,1,270\r\n"         // backward at the start of a road east, its maxspeed
    "13,13.102,52,1,60,1,90\r\n"        // forward at its end
    "14,13.2,52.1,1,0,0,0\r\n"          // forward on no road; signals
    "15,13.2,52.2,1,0,0,0\r\n"          // both on two roads; walk
    "16,8.0001,50.005,3,80,1,0\r\n"     // the device of a section, the relation's tags
    "17,8.1,50.1,2,50,0,0\r\n"          // traffic_signals, its own maxspeed first
    "18,8.2,50.2,6,0,0,0\r\n"           // a kind of the others
    "19,8.3,50.3,1,48,1,270\r\n"        // an untagged device, backward on its road
    "20,-0.5,0.0000001,1,100,0,0\r\n";  // OSM id 4294967296

constexpr const char* kCameraReport =
    "read 26 nodes, 6 ways, 4 relations (4 enforcement)\n"
    "cameras found: 20 (\"average_speed\" 1, \"maxspeed\" 17, \"toll\" 1, \"traffic_signals\" 1)\n"
    "speeds without a number, given as 0: \"DE:urban\" 1, \"none\" 1, \"signals\" 1, \"walk\" 1\n"
    "speeds not understood, given as 0: \"fast\" 1\n"
    "directions not understood, all round: \"up\" 1\n"
    "forward, backward or both without one way, all round: on several ways 1, on no way 1\n"
    "relation devices not in the extract: 1\n";

// The fixture in every format the reader takes, made from the one hand-written file.
std::vector<fs::path> FixtureFormats(const fs::path& dir) {
    const fs::path xml = dir / "cameras.osm";
    fs::copy_file(kFixtures / "cameras.osm", xml);
    const fs::path pbf = dir / "cameras.osm.pbf";
    // The function returns a value, so GoogleTest's ASSERT macros cannot be used here. A failed
    // conversion is recorded and the test goes on.
    EXPECT_EQ(RunProcess({TARVELIN_OSM_TO_PBF, xml, pbf}).exitStatus, 0);
    const fs::path gz = dir / "cameras.osm.gz";
    const fs::path bz2 = dir / "cameras.osm.bz2";
    // The arguments after the script are numbered from $0, so $0 is the XML file, $1 the gzip and
    // $2 the bzip2 output. The quotes keep paths with spaces whole, and && lets a failing gzip
    // show in the exit status.
    EXPECT_EQ(RunProcess({"/bin/sh", "-c", "gzip -c \"$0\" >\"$1\" && bzip2 -c \"$0\" >\"$2\"", xml,
                          gz, bz2})
                  .exitStatus,
              0);
    // Other tests take the PBF file as element 1, so the order must stay.
    return {xml, pbf, gz, bz2};
}

TEST(OsmCameras, EveryTagFormGivesItsLineInEveryFormat) {
    const test::TempDir dir;
    for (const fs::path& extract : FixtureFormats(dir.Path())) {
        // The whole file name goes into the output's name, as in "cameras.osm.gz.txt", so each
        // format gets its own file and cannot pass on the output of the one before.
        const fs::path points = dir / (extract.filename().string() + ".txt");
        const auto run = RunCli({"import", extract, points, "--osm-cameras"});
        ASSERT_EQ(run.exitStatus, 0) << extract << ": " << run.err;
        EXPECT_EQ(ReadFile(points), kCameraLines) << extract;
        // The error stream has to equal the report exactly, so one extra warning fails the test.
        // The closing message goes to the output stream and is compared apart from it.
        EXPECT_EQ(run.err, kCameraReport) << extract;
        EXPECT_EQ(run.out, "20 points from OpenStreetMap extract \"" + extract.string() +
                               "\" written to " + points.string() + "\n");
    }
}

TEST(OsmCameras, TheReportSaysWhatEachTagGaveAndTypesCanBeChanged) {
    const test::TempDir dir;
    const fs::path points = dir / "points.txt";
    const fs::path report = dir / "report.csv";
    // "average_speed" is not in the list and keeps its 3, while "toll" has no entry here and takes
    // the 0 of "others".
    const auto run =
        RunCli({"import", kFixtures / "cameras.osm", points, "--osm-cameras", "--report", report,
                "--map-types", "maxspeed=7,traffic_signals=8,others=0", "--quiet"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string rows = ReadFile(report);
    // Pieces of the report, not all of it. The first holds the header and the last the end of the
    // file, while those between start with the line break before their row, so that "6,node,6"
    // matches only at the start of a line. The values name the object they came from: camera 12
    // has its direction from its node and its speed from way 101.
    const char* expected[] = {
        "line,osm_type,osm_id,relation,kind,type,maxspeed,speed,direction,dir_type,heading,note\r\n"
        "1,node,1,,maxspeed,7,node: 50,50,node: 90,1,90,\r\n"
        "2,node,2,,maxspeed,7,node: 30 mph,48,node: 123.6,1,124,\r\n",
        "\r\n6,node,6,,maxspeed,7,node: DE:urban,0,node: 315-45,1,0,\"speed without a number, "
        "0\"\r\n",
        "\r\n7,node,7,,maxspeed,7,node: none,0,node: up,0,0,\"speed without a number, 0; "
        "direction not understood, all round\"\r\n",
        "\r\n12,node,21,,maxspeed,7,way 101: 60,60,node: backward,1,270,\r\n",
        "\r\n15,node,25,,maxspeed,7,node: walk,0,node: both,0,0,\"speed without a number, 0; on "
        "2 ways, all round\"\r\n",
        "\r\n16,node,33,900,average_speed,3,relation 900: 80,80,relation 900: 0,1,0,\r\n"
        "17,node,34,901,traffic_signals,8,node: 50,50,,0,0,\r\n"
        "18,node,35,902,toll,0,,0,,0,0,\r\n"
        "19,node,36,903,maxspeed,7,way 105: 30 mph,48,relation 903: backward,1,270,\r\n"
        "20,node,4294967296,,maxspeed,7,node: 100,100,,0,0,\r\n",
    };
    EXPECT_TRUE(rows.starts_with(expected[0])) << rows;
    // Ending with the last piece shows that no row follows camera 20.
    EXPECT_TRUE(rows.ends_with(expected[std::size(expected) - 1])) << rows;
    for (const char* row : expected) {
        EXPECT_NE(rows.find(row), std::string::npos) << row;
    }
    EXPECT_NE(ReadFile(points).find("\r\n17,8.1,50.1,8,50,0,0\r\n"), std::string::npos);
}

// The same source reaches every job as its import would write it.
TEST(OsmCameras, EveryJobReadsAnExtractAsImportWritesIt) {
    const test::TempDir dir;
    const fs::path pbf = FixtureFormats(dir.Path())[1];
    const fs::path points = dir / "points.txt";
    // The expected list is written from the constant rather than by an import, so this test does
    // not lean on the import being right. Each job that follows, up to the map, is run on the
    // extract, and its output is compared with the one from this list where there is a file to
    // compare.
    WriteFile(points, kCameraLines);
    ASSERT_EQ(RunCli({"earth", points, dir / "expected.txt"}).exitStatus, 0);
    const auto earth = RunCli({"earth", pbf, dir / "earth.txt", "--osm-cameras"});
    ASSERT_EQ(earth.exitStatus, 0) << earth.err;
    EXPECT_EQ(ReadFile(dir / "earth.txt"), ReadFile(dir / "expected.txt"));
    // The job prints the camera report too, but its error stream may hold more than that, so the
    // report is only searched for.
    EXPECT_NE(earth.err.find(kCameraReport), std::string::npos) << earth.err;

    // Both package runs share this database and the same date, so the source is the only input
    // that differs between them and the two files can be compared byte by byte.
    ASSERT_EQ(RunCli({"init-db", dir / "GpsData.mdb"}).exitStatus, 0);
    const auto package = RunCli({"package", pbf, dir / "dog.bin", "--osm-cameras", "--date",
                                 "20240229", "--db", dir / "GpsData.mdb"});
    ASSERT_EQ(package.exitStatus, 0) << package.err;
    ASSERT_EQ(RunCli({"package", points, dir / "cat.bin", "--date", "20240229", "--db",
                      dir / "GpsData.mdb"})
                  .exitStatus,
              0);
    EXPECT_EQ(ReadFile(dir / "dog.bin"), ReadFile(dir / "cat.bin"));
    // Named alike, as GeoJSON holds the name.
    fs::create_directory(dir / "expected");
    ASSERT_EQ(RunCli({"export", points, dir / "expected" / "cameras.geojson"}).exitStatus, 0);
    const auto exported = RunCli({"export", pbf, dir / "cameras.geojson", "--osm-cameras"});
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    EXPECT_EQ(ReadFile(dir / "cameras.geojson"), ReadFile(dir / "expected" / "cameras.geojson"));
    EXPECT_EQ(RunCli({"map", pbf, dir / "map.png", "--osm-cameras", "-q"}).exitStatus, 0);

    // The list's three cameras west or south of the device's range are found.
    const auto check = RunCli({"check", pbf, "--osm-cameras"});
    // Findings give exit status 1 although the extract was read. The 21 lines are the header and
    // the 20 cameras, and the cameras found are 4 and 20 with a negative X and 5 with a negative
    // Y. Both streams are searched together, so the test does not fix which one carries the
    // summary.
    EXPECT_EQ(check.exitStatus, 1);
    EXPECT_NE((check.out + check.err).find(pbf.string() + ": 21 lines, 3 findings"),
              std::string::npos)
        << check.out << check.err;
}

TEST(OsmCameras, AnExtractIsReadOnlyWithTheOptionAndTheOptionOnlyOnAnExtract) {
    const test::TempDir dir;
    const fs::path pbf = FixtureFormats(dir.Path())[1];
    const fs::path points = dir / "points.txt";
    // The second and third cases also lack --osm-cameras on an extract, yet the error expected is
    // the one about the option that depends on it. The last case does give --osm-cameras, so that
    // the value of --map-types itself is what gets refused.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"import", pbf, points},
         "\"" + pbf.string() +
             "\" is an OpenStreetMap extract: its cameras are read with "
             "--osm-cameras"},
        {{"import", kFixtures / "cameras.osm", points, "--map-types", "check=2"},
         "--map-types is for --osm-cameras"},
        {{"import", kFixtures / "cameras.osm", points, "--report", dir / "r.csv"},
         "--report is for --osm-cameras"},
        {{"import", pbf, points, "--osm-cameras", "--where", "a = 1"},
         "--osm-cameras reads the cameras' own tags: no layer, field or filter can be chosen"},
        {{"import", dir / "cameras.osm.gz", points, "--osm-cameras", "--map-types", "check"},
         "--map-types: \"check\" is not KIND=N with N from 0 to 255"},
    };
    for (const auto& c : cases) {
        const auto run = RunCli(c.args);
        // Wrong use of the options gives status 2. The cases share one output path, so a file
        // written by an earlier case would make the later ones fail as well.
        EXPECT_EQ(run.exitStatus, 2) << c.args[1];
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(points));
    }
    WriteFile(dir / "list.txt", "1,2,3,4,5,6,7\r\n");
    const auto run = RunCli({"earth", dir / "list.txt", dir / "earth.txt", "--osm-cameras"});
    // An ordinary point list given with the option ends with 1, not with the 2 of the cases above.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("is not an OpenStreetMap extract (.osm.pbf, .osm, .osm.gz, .osm.bz2)"),
              std::string::npos)
        << run.err;
}

// A hostile or broken extract fails naming the file, in the reader's process, and nothing is
// written.
TEST(OsmCameras, ABrokenExtractFailsNamingTheFileAndWritesNothing) {
    const test::TempDir dir;
    const std::string pbf = ReadFile(FixtureFormats(dir.Path())[1]);
    std::string corrupt = pbf;
    // Sixteen bytes in the middle are changed and the length is kept, so this case differs from
    // the truncated one. XOR with a value other than zero changes every byte it touches.
    for (std::size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 16; ++i) {
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    }
    // A blob header that declares 2 GB of data.
    std::string huge = pbf;
    // The length is given because the text starts with zero bytes, at which a string made from the
    // bare literal would end.
    const std::string header("\x00\x00\x00\x0f\x0a\x07OSMData\x18\xff\xff\xff\xff\x07", 19);
    // In the header above, six bytes stand before "OSMData". Stepping back as many from the first
    // such name in the file puts the new header in front of that whole blob and not inside it, so
    // the reader meets it where it expects a header.
    huge.insert(huge.find("OSMData") - 6, header);
    // Apart from the entity the node is a complete speed camera, so the entity is what makes the
    // reader fail. It expands to only ten characters: entities are refused whatever their size.
    const std::string entity =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE osm [<!ENTITY a \"aaaaaaaaaa\">]>\n"
        "<osm version=\"0.6\"><node id=\"1\" lat=\"1\" lon=\"1\"><tag k=\"highway\" "
        "v=\"speed_camera\"/><tag k=\"name\" v=\"&a;\"/></node></osm>\n";
    const struct {
        const char* name;
        std::string bytes;
        std::string reason = {};  // libosmium's, where it is to the point
    } cases[] = {
        {"truncated.osm.pbf", pbf.substr(0, pbf.size() - 40), "unexpected EOF"},
        {"corrupt.osm.pbf", corrupt},
        {"huge.osm.pbf", huge, "invalid blob size"},
        {"empty.osm.pbf", ""},
        {"text.osm.pbf", "<osm version=\"0.6\"></osm>"},
        {"entity.osm", entity, "XML entities are not supported"},
        {"unclosed.osm", "<osm version=\"0.6\"><node id=\"1\" lat=\"1\" lon=\"1\">"},
        {"garbage.osm.gz", "not gzip at all"},
        {"garbage.osm.bz2", "not bzip2 at all"},
    };
    for (const auto& c : cases) {
        const fs::path source = dir / c.name;
        WriteFile(source, c.bytes);
        const fs::path points = dir / "points.txt";
        const auto run = RunCli({"import", source, points, "--osm-cameras"});
        // Status 1 together with the message shows that the program ended in its own way and
        // reported the error, rather than being stopped by a signal.
        EXPECT_EQ(run.exitStatus, 1) << c.name << ": " << run.err;
        EXPECT_TRUE(
            run.err.starts_with("cannot read OpenStreetMap extract \"" + source.string() + "\": "))
            << c.name << ": " << run.err;
        // For the cases that give no reason this searches for an empty string, which is found at
        // position 0, so only the start of the message counts for them.
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        // The output path is the same for all cases, so this also holds for what earlier cases may
        // have left.
        EXPECT_FALSE(fs::exists(points)) << c.name;
    }
}

}  // namespace
}  // namespace tarvelin
