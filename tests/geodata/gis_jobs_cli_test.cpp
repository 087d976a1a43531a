#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/geodata/gis_fixtures.h"
#include "tests/mapping/picture.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;
using test::RunCli;
using test::WriteFile;

using Args = std::vector<std::string>;

// Fields by their usual names and by names only options find; a line among the points.
constexpr const char* kGeoJson = R"({"type": "FeatureCollection", "features": [
{"type": "Feature", "geometry": {"type": "Point", "coordinates": [113.98765, 22.5]},
 "properties": {"id": 1, "type": 3, "limit": 60, "dirtype": "2", "bearing": 90, "state": "live"}},
{"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[0, 0], [1, 1]]},
 "properties": {"id": 2}},
{"type": "Feature", "geometry": {"type": "Point", "coordinates": [-74.73885999999999, 40.5]},
 "properties": {"id": 3, "type": 5, "limit": 90, "dirtype": "0", "bearing": 45, "state": "off"}},
{"type": "Feature", "geometry": {"type": "Point", "coordinates": [114.1, -22.25]},
 "properties": {"id": 4, "type": 7, "limit": 30, "bearing": 180, "state": "live"}}
]}
)";

constexpr const char* kCsv =
    "LON,LAT,NAME,SPEED\n"
    "113.5,22.5,41,60\n"
    "2.3522,48.8566,42,\n"
    "151.2093,-33.86785,43,120\n";

constexpr const char* kList =
    "IDX,X,Y,TYPE,SPEED,DirType,Direction\n"
    "5,113.12345,22.54321,2,40,1,270\n"
    "6,-0.1278,51.5074,4,0,0,0\n";

// The sources of the table: each written into `dir`, a GeoPackage by the tool's own export.
fs::path MakeSource(const test::TempDir& dir, const std::string& name) {
    const fs::path source = dir / name;
    std::string extension = source.extension().string();
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (extension == ".gpx") {
        WriteFile(source, test::kPhoneGpx);
    } else if (extension == ".geojson") {
        WriteFile(source, kGeoJson);
    } else if (extension == ".csv") {
        WriteFile(source, kCsv);
    } else {
        WriteFile(dir / "list.txt", kList);
        const auto exported = RunCli({"export", dir / "list.txt", source});
        EXPECT_EQ(exported.exitStatus, 0) << exported.err;
    }
    return source;
}

// A folder of its own for each run, with its own store: the companion lands beside the package.
fs::path RunFolder(const test::TempDir& dir, const std::string& name) {
    const fs::path folder = dir / name;
    fs::create_directory(folder);
    EXPECT_EQ(RunCli({"init-db", folder / "GpsData.mdb"}).exitStatus, 0);
    return folder;
}

Args With(Args args, const Args& options) {
    args.insert(args.end(), options.begin(), options.end());
    return args;
}

struct Case {
    std::string source;
    Args options;  // source options, given to import and to each job alike
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.source; }

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name = info.param.source + (info.param.options.empty() ? "" : "_options");
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

// A source of the table and the list import writes of it with the case's options.
class ImportedSourceTest : public testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        source = MakeSource(dir, GetParam().source);
        imported = RunCli(With({"import", source, list}, options));
        ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    }

    // What a job prints to standard error before its own texts: import's warnings and report,
    // its count without the list it wrote.
    std::string ImportReport() const {
        return imported.err + imported.out.substr(0, imported.out.find(" written to ")) + "\n";
    }

    test::TempDir dir;
    const Args& options = GetParam().options;
    fs::path source;
    const fs::path list = dir / "imported.txt";
    test::ProcessResult imported;
};

class GisJobsTest : public ImportedSourceTest {};

// Every job on a GIS file gives what import followed by the same job on its list gives.
TEST_P(GisJobsTest, EachJobReadsTheSourceAsImportWritesIt) {
    const fs::path viaList = RunFolder(dir, "via-list");
    const fs::path direct = RunFolder(dir, "direct");
    const auto packagedList =
        RunCli({"package", list, viaList / "dog.bin", "--date", "20240229", "-q"}, viaList);
    ASSERT_EQ(packagedList.exitStatus, 0) << packagedList.err;
    const auto packaged = RunCli(
        With({"package", source, direct / "dog.bin", "--date", "20240229"}, options), direct);
    ASSERT_EQ(packaged.exitStatus, 0) << packaged.err;
    EXPECT_EQ(ReadFile(direct / "dog.bin"), ReadFile(viaList / "dog.bin"));
    EXPECT_EQ(ReadFile(direct / "GpsData16Bit.bin"), ReadFile(viaList / "GpsData16Bit.bin"));
    EXPECT_EQ(packaged.err.rfind(ImportReport(), 0), 0u) << packaged.err;

    ASSERT_EQ(RunCli(With({"earth", source, direct / "earth.txt", "-q"}, options)).exitStatus, 0);
    ASSERT_EQ(RunCli({"earth", list, viaList / "earth.txt", "-q"}).exitStatus, 0);
    EXPECT_EQ(ReadFile(direct / "earth.txt"), ReadFile(viaList / "earth.txt"));

    const auto checkedList = RunCli({"check", list});
    const auto checked = RunCli(With({"check", source, "-q"}, options));
    EXPECT_EQ(checked.exitStatus, checkedList.exitStatus);
    std::string findings = checkedList.out.substr(0, checkedList.out.rfind(list.string() + ": "));
    for (std::size_t at; (at = findings.find(list.string())) != std::string::npos;) {
        findings.replace(at, list.string().size(), source.string());
    }
    EXPECT_EQ(checked.out, findings);

    ASSERT_EQ(RunCli(With({"map", source, direct / "map.png"}, options)).exitStatus, 0);
    ASSERT_EQ(RunCli({"map", list, viaList / "map.png"}).exitStatus, 0);
    const test::Picture gis(direct / "map.png");
    const test::Picture viaImport(viaList / "map.png");
    ASSERT_TRUE(gis.Loaded() && viaImport.Loaded());
    // The titles name different files; below them the pictures are the same.
    int differing = 0;
    for (int y = 60; y < gis.Height(); ++y) {
        for (int x = 0; x < gis.Width(); ++x) {
            differing += gis.At(x, y) == viaImport.At(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, GisJobsTest,
                         testing::Values(Case{"phone.gpx", {}},
                                         Case{"phone.GPX", {"--layer", "waypoints"}},
                                         Case{"cameras.geojson", {}},
                                         Case{"cameras.geojson",
                                              {"--speed", "limit", "--direction", "bearing",
                                               "--where", "state = 'live'"}},
                                         Case{"cameras.gpkg", {}},
                                         Case{"points.csv", {"--id", "NAME"}}),
                         CaseName);

class GisExportTest : public ImportedSourceTest {};

// Each file of a dataset by name, for a shapefile's set.
std::map<std::string, std::string> FilesOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : test::FolderListing(folder)) {
        files[name] = ReadFile(folder / name);
    }
    return files;
}

// An export of a GIS file writes what an export of its import writes, under the same name: the
// same bytes, or for a GeoPackage (which holds the time it was written) the same list again.
TEST_P(GisExportTest, ExportsWhatAnExportOfTheImportWrites) {
    for (const std::string name : {"out.kml", "out.geojson", "out.shp", "out.gpkg"}) {
        SCOPED_TRACE(name);
        const fs::path viaList = dir / ("via-list-" + name);
        const fs::path direct = dir / ("direct-" + name);
        fs::create_directory(viaList);
        fs::create_directory(direct);
        const auto exportedList = RunCli({"export", list, viaList / name});
        ASSERT_EQ(exportedList.exitStatus, 0) << exportedList.err;
        const auto exported = RunCli(With({"export", source, direct / name}, options));
        ASSERT_EQ(exported.exitStatus, 0) << exported.err;
        EXPECT_EQ(exported.err, ImportReport());
        EXPECT_EQ(exported.out.substr(0, exported.out.find(" written to ")),
                  exportedList.out.substr(0, exportedList.out.find(" written to ")));
        if (name != "out.gpkg") {
            EXPECT_EQ(FilesOf(direct), FilesOf(viaList));
            continue;
        }
        ASSERT_EQ(RunCli({"import", direct / name, dir / "back.txt"}).exitStatus, 0);
        EXPECT_EQ(ReadFile(dir / "back.txt"), ReadFile(list));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, GisExportTest,
    testing::Values(Case{"phone.gpx", {}}, Case{"phone.gpx", {"--layer", "track_points"}},
                    Case{"cameras.geojson", {"--speed", "limit", "--where", "state = 'off'"}}),
    CaseName);

// The source is refused as its own output, and a format that cannot be told is a usage error,
// both before the source is read.
TEST(GisExportTest, RefusesBeforeReading) {
    test::TempDir dir;
    const fs::path source = MakeSource(dir, "phone.gpx");
    const auto itself = RunCli({"export", source, source, "--format", "GPX"});
    EXPECT_EQ(itself.exitStatus, 1);
    EXPECT_EQ(itself.err, "Cannot write \"" + source.string() + "\": it is the same file as \"" +
                              source.string() + "\", which this job reads or writes\n");
    EXPECT_EQ(ReadFile(source), test::kPhoneGpx);
    const auto unknown = RunCli({"export", source, dir / "out.xyz"});
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_EQ(unknown.err.find("crs:"), std::string::npos) << unknown.err;
    // A shapefile is read with its .dbf.
    const fs::path shapefile = MakeSource(dir, "cameras.shp");
    const std::string attributes = ReadFile(dir / "cameras.dbf");
    const auto sidecar = RunCli({"export", shapefile, dir / "cameras.dbf", "--format", "CSV"});
    EXPECT_EQ(sidecar.exitStatus, 1);
    EXPECT_NE(sidecar.err.find("it is the same file as"), std::string::npos) << sidecar.err;
    EXPECT_EQ(ReadFile(dir / "cameras.dbf"), attributes);
    // An earlier export of the same name is no part of it.
    ASSERT_EQ(RunCli({"export", shapefile, dir / "cameras.kml", "-q"}).exitStatus, 0);
    ASSERT_EQ(RunCli({"export", shapefile, dir / "cameras.kml", "-q"}).exitStatus, 0);
    EXPECT_EQ(test::FolderListing(dir.Path()),
              (std::set<std::string>{"phone.gpx", "list.txt", "cameras.shp", "cameras.shx",
                                     "cameras.dbf", "cameras.prj", "cameras.cpg", "cameras.kml"}));
}

// A GIS file has no lines of its own: a point that a format cannot hold is named by its number.
TEST(GisExportTest, NamesThePointAFormatCannotHold) {
    test::TempDir dir;
    WriteFile(dir / "control.geojson", R"({"type": "FeatureCollection", "features": [
{"type": "Feature", "geometry": {"type": "Point", "coordinates": [1, 2]}, "properties": {}},
{"type": "Feature", "geometry": {"type": "Point", "coordinates": [3, 4]},
 "properties": {"id": "b\u0001"}}]})");
    const auto refused = RunCli({"export", dir / "control.geojson", dir / "out.kml", "-q"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err, "The idx text of point 2 of \"" + (dir / "control.geojson").string() +
                               "\" holds a control character, which XML cannot\n");
    EXPECT_FALSE(fs::exists(dir / "out.kml"));
}

TEST(GisJobsTest, OptionsAreHonouredAndRefusedWhereNothingCanBeChosen) {
    test::TempDir dir;
    const fs::path source = MakeSource(dir, "cameras.geojson");
    const auto earth = RunCli({"earth", source, dir / "earth.txt", "--speed", "limit",
                               "--direction", "bearing", "--where", "state = 'live'", "-q"});
    ASSERT_EQ(earth.exitStatus, 0) << earth.err;
    EXPECT_EQ(ReadFile(dir / "earth.txt"),
              "1-113.98765-60-2-90(22.5,3)\r\n"
              "4-114.1-30-0-180(-22.25,7)\r\n");

    const auto missing = RunCli({"earth", source, dir / "other.txt", "--speed", "velocity"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("No field \"velocity\""), std::string::npos) << missing.err;
    WriteFile(dir / "list.txt", kList);
    // A package has no layers or fields either.
    WriteFile(dir / "old.bin", "20240229" + std::string(1016, '\xFF'));
    const auto before = test::FolderListing(dir.Path());
    const struct {
        std::vector<std::string> arguments;
        std::filesystem::path named;
    } cases[] = {
        {{"package", dir / "list.txt", dir / "dog.bin", "--layer", "x"}, dir / "list.txt"},
        {{"map", dir / "old.bin", dir / "x.png", "--layer", "a"}, dir / "old.bin"},
    };
    for (const auto& [arguments, named] : cases) {
        const auto chosen = RunCli(arguments);
        EXPECT_EQ(chosen.exitStatus, 1);
        EXPECT_EQ(chosen.err, "\"" + named.string() +
                                  "\" is not a GIS file: a layer, a field or a filter cannot be "
                                  "chosen in it\n");
        EXPECT_EQ(test::FolderListing(dir.Path()), before);
    }
}

// What import refuses, the jobs refuse with the same words; and no job leaves a temporary file.
TEST(GisJobsTest, RefusedAndBrokenSourcesLeaveNothingBehind) {
    test::TempDir dir;
    const test::TempDir temporaries;
    const char* const previous = std::getenv("TMPDIR");
    const std::string kept = previous == nullptr ? "" : previous;
    setenv("TMPDIR", temporaries.Path().c_str(), 1);

    WriteFile(dir / "secret.txt", "lon,lat,name\n1,2,SECRET\n");
    WriteFile(dir / "innocent.kml",
              "<OGRVRTDataSource><OGRVRTLayer name=\"x\"><SrcDataSource>CSV:" +
                  (dir / "secret.txt").string() +
                  "</SrcDataSource><GeometryType>wkbPoint</GeometryType></OGRVRTLayer>"
                  "</OGRVRTDataSource>\n");
    // The comma comes in the last feature, after lines were written.
    WriteFile(dir / "comma.geojson",
              R"({"type": "FeatureCollection", "features": [
{"type": "Feature", "geometry": {"type": "Point", "coordinates": [1, 2]}, "properties": {}},
{"type": "Feature", "geometry": {"type": "Point", "coordinates": [3, 4]},
 "properties": {"type": "a,b"}}]})");
    for (const fs::path& source :
         {dir / "innocent.kml", dir / "comma.geojson", fs::path("http://127.0.0.1:9/x.gpx")}) {
        const auto imported = RunCli({"import", source, dir / "o.txt"});
        ASSERT_EQ(imported.exitStatus, 1) << source;
        for (const Args& job :
             {Args{"earth", source, dir / "e.txt"}, Args{"check", source},
              Args{"map", source, dir / "m.png"}, Args{"export", source, dir / "x.geojson"}}) {
            const auto refused = RunCli(job);
            EXPECT_NE(refused.exitStatus, 0) << job[0] << " " << source;
            EXPECT_EQ(refused.err, imported.err) << job[0] << " " << source;
            EXPECT_EQ(refused.out.find("SECRET"), std::string::npos);
        }
    }
    EXPECT_EQ(RunCli({"earth", dir / "comma.geojson", dir / "e.txt"}).exitStatus, 1);

    // A job killed while the import runs leaves no temporary either.
    std::string many = R"({"type": "FeatureCollection", "features": [)";
    for (int i = 0; i < 50000; ++i) {
        many +=
            (i == 0 ? "" : ",") +
            std::string(R"({"type": "Feature", "geometry": {"type": "Point", "coordinates": )") +
            "[" + std::to_string(100 + i % 50) + ".5, 22.5]}, \"properties\": {}}";
    }
    WriteFile(dir / "many.geojson", many + "]}");
    RunCli({"earth", dir / "many.geojson", dir / "e.txt"}, {}, std::chrono::milliseconds(300));
    RunCli({"earth", dir / "many.geojson", dir / "e.txt", "-q"});

    EXPECT_TRUE(test::FolderListing(temporaries.Path()).empty());
    if (previous == nullptr) {
        unsetenv("TMPDIR");
    } else {
        setenv("TMPDIR", kept.c_str(), 1);
    }
    EXPECT_EQ(test::FolderListing(dir.Path()),
              (std::set<std::string>{"comma.geojson", "e.txt", "innocent.kml", "many.geojson",
                                     "secret.txt"}));
}

}  // namespace
}  // namespace tarvelin
