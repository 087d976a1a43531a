// A GeoPackage source through the built tool: import, a map's basemap and export leave its
// folder as it was, byte for byte, in every journal mode SQLite may have left it in, and read
// what a pending write-ahead log holds.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

using test::RunCli;

// Every entry of a folder with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::string> bytes;
    for (const auto& entry : fs::directory_iterator(folder)) {
        bytes[entry.path().filename().string()] = test::ReadFile(entry.path());
    }
    return bytes;
}

// Cameras 1 and 2 and a road, without a spatial index, whose triggers need SpatiaLite's
// functions to write with plain SQLite.
void MakeGeoPackage(const fs::path& path) {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    ASSERT_NE(driver, nullptr);
    GDALDatasetUniquePtr dataset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_TRUE(dataset);
    CPLStringList noIndex;
    noIndex.AddString("SPATIAL_INDEX=NO");
    OGRLayer* cameras = dataset->CreateLayer("cameras", nullptr, wkbPoint, noIndex.List());
    OGRFieldDefn id("id", OFTString);
    ASSERT_EQ(cameras->CreateField(&id), OGRERR_NONE);
    for (const auto& [name, lon] : {std::pair{"1", 113.5}, std::pair{"2", 113.75}}) {
        OGRFeature feature(cameras->GetLayerDefn());
        feature.SetField("id", name);
        feature.SetGeometry(std::make_unique<OGRPoint>(lon, 22.5).get());
        ASSERT_EQ(cameras->CreateFeature(&feature), OGRERR_NONE);
    }
    OGRLayer* roads = dataset->CreateLayer("roads", nullptr, wkbLineString, noIndex.List());
    OGRFeature road(roads->GetLayerDefn());
    OGRLineString line;
    line.addPoint(113.0, 22.0);
    line.addPoint(114.0, 23.0);
    road.SetGeometry(&line);
    ASSERT_EQ(roads->CreateFeature(&road), OGRERR_NONE);
}

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << error;
    sqlite3_free(error);
}

enum class Journal { kRollback, kWal, kPendingWal };

// The GeoPackage in `journal` mode; with a pending log, camera 1 is renamed 99 in the log only,
// as a writer that stopped before its checkpoint leaves it.
void SetJournal(const fs::path& path, Journal journal) {
    if (journal == Journal::kRollback) {
        return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    Exec(db, "PRAGMA journal_mode=WAL");
    if (journal == Journal::kPendingWal) {
        ASSERT_EQ(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
        Exec(db, "PRAGMA wal_autocheckpoint=0");
        Exec(db, "UPDATE cameras SET id = '99' WHERE id = '1'");
    }
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
}

TEST(UntouchedSourceTest, AGeoPackageIsReadWithoutAByteWrittenIntoOrBesideIt) {
    for (const Journal journal : {Journal::kRollback, Journal::kWal, Journal::kPendingWal}) {
        SCOPED_TRACE(static_cast<int>(journal));
        test::TempDir source;
        test::TempDir out;
        const fs::path gpkg = source / "survey.gpkg";
        MakeGeoPackage(gpkg);
        SetJournal(gpkg, journal);
        const bool pending = journal == Journal::kPendingWal;
        EXPECT_EQ(fs::exists(source / "survey.gpkg-wal"), pending);
        const auto before = FolderBytes(source.Path());

        const auto imported = RunCli({"import", gpkg, out / "p.txt"});
        ASSERT_EQ(imported.exitStatus, 0) << imported.err;
        EXPECT_EQ(test::ReadFile(out / "p.txt"),
                  std::string("IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n") + (pending ? "99" : "1") +
                      ",113.5,22.5,1,0,0,0\r\n2,113.75,22.5,1,0,0,0\r\n");
        const auto mapped = RunCli({"map", out / "p.txt", out / "m.png", "--basemap", gpkg});
        EXPECT_EQ(mapped.exitStatus, 0) << mapped.err;
        const auto exported = RunCli({"export", gpkg, out / "e.csv"});
        EXPECT_EQ(exported.exitStatus, 0) << exported.err;
        EXPECT_NE(test::ReadFile(out / "e.csv").find(pending ? "\"99\"" : "\"1\""),
                  std::string::npos);

        const auto after = FolderBytes(source.Path());
        EXPECT_EQ(test::FolderListing(source.Path()).size(), before.size());
        for (const auto& [name, bytes] : before) {
            EXPECT_TRUE(after.contains(name) && after.at(name) == bytes) << name << " changed";
        }
    }
}

}  // namespace
}  // namespace tarvelin
