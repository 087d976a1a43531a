#include "geodata/file_formats.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geodata/export_drivers.h"
#include "geodata/feature_export.h"
#include "geodata/vector_source.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::geodata {
namespace {

namespace fs = std::filesystem;

// A name is told by how it ends, in any case; a bare extension is a hidden file's whole name.
TEST(FileFormatsTest, ANameIsToldByTheEndingOfItsFormat) {
    const struct {
        const char* name;
        const char* format;  // null: none
    } cases[] = {
        {"cameras.GPX", "GPX"},
        {"a.b.geojsons", "GeoJSONSeq"},
        {"points.json", "GeoJSON"},
        {"sub.shp/points.TXT", "point list"},
        {".gpx", nullptr},
        {"gpx", nullptr},
        {"cameras.gpx.bak", nullptr},
        {"dog.bin", nullptr},
    };
    for (const auto& known : cases) {
        const FileFormat* format = FormatOfName(known.name);
        EXPECT_EQ(format == nullptr ? "" : std::string(format->name),
                  known.format == nullptr ? "" : known.format)
            << known.name;
    }
}

// Every driver the table names is one GDAL has, as a vector driver, and export picks it by
// each of its format's extensions where the table says it writes them.
TEST(FileFormatsTest, EachFormatsDriverIsOneGdalHas) {
    RegisterDrivers();
    for (const FileFormat& format : FileFormats()) {
        if (format.reader != FormatReader::kGdal) {
            continue;
        }
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(format.driver);
        ASSERT_NE(driver, nullptr) << format.driver;
        EXPECT_NE(driver->GetMetadataItem(GDAL_DCAP_VECTOR), nullptr) << format.driver;
        for (const std::string_view extension : format.extensions) {
            const fs::path out = "out" + std::string(extension);
            const Result<GDALDriver*> chosen = OutputDriver(out, "");
            EXPECT_EQ(chosen.Ok(), format.writable) << out;
            if (chosen) {
                EXPECT_EQ(*chosen, driver) << out;
            }
        }
    }
}

// No sidecar of any format, in lower or upper case, can be an export's output beside its
// source.
TEST(FileFormatsTest, ASourcesSidecarsAreNoOutput) {
    test::TempDir dir;
    const fs::path source = dir / "cameras.shp";
    test::WriteFile(source, "");
    std::vector<std::string> endings = {".SHX", ".QPJ", ".SHP.XML", ".CSVT"};
    for (const FileFormat& format : FileFormats()) {
        endings.insert(endings.end(), format.sidecars.begin(), format.sidecars.end());
    }
    for (const std::string& ending : endings) {
        const fs::path out = dir / ("cameras" + ending);
        test::WriteFile(out, "");
        const Result<ExportTarget> checked = CheckExport(source, true, out, "CSV");
        ASSERT_FALSE(checked) << out;
        EXPECT_NE(checked.Failure().Message().find("the same file as"), std::string::npos) << out;
    }
}

}  // namespace
}  // namespace tarvelin::geodata
