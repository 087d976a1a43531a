// The program's own GPX, KML and CSV writers against GDAL's drivers, which wrote these files
// before: the same bytes from every kind of source, and files that expat and GDAL's readers
// read back to the same features.
#include <cpl_conv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/ascii.h"
#include "core/decimal_value.h"
#include "core/number_text.h"
#include "device/package_writer.h"
#include "geodata/dataset_writer.h"
#include "geodata/feature_export.h"
#include "geodata/list_texts.h"
#include "geodata/read_budget.h"
#include "geodata/vector_source.h"
#include "geodata/xml_stream.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::geodata {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kExtensions = {"gpx", "kml", "csv"};

// Texts every format must give back as they are, or store between quotes: XML's and CSV's
// special characters, a byte order mark, other scripts, leading spaces (KML's writer drops
// them from a name), and texts a reader could take for numbers or JSON.
const char* const kTextsList =
    "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n"
    "7,113.12345,22.54321,a<b&c>\"d',x;y,\t2,\xEF\xBB\xBFz\r\n"
    " 8,-0.12755,-33.86785,\xE4\xB8\xAD\xE6\x96\x87,caf\xC3\xA9,+2,1d2\r\n"
    "9,1,2,-,.,1e+400,1e+40\r\n"
    "10,3,4,\"q\",,00,[ ]\r\n"
    "11,5,6\r\n"
    "\r\n"
    "idx,7,8,<b>x</b>,&lt;b&gt;,{},\x7F\r\n";

// Coordinates of every form: plain, long, tiny, whole, beyond 180 (wrapped in KML and GPX),
// at the poles and the date line, with exponents, negative zero.
const char* const kCoordinatesList =
    "1,113.123456789012,22.000000000000004,1,0,0,0\n"
    "2,335.54432,83.88608,1,0,0,0\n"
    "3,-0,-0,1,0,0,0\n"
    "4,0.000009999999999999999,1e-20,1,0,0,0\n"
    "5,180,-90,1,0,0,0\n"
    "6,-180,90,1,0,0,0\n"
    "7,1e2,-1.5e1,1,0,0,0\n"
    "8,-74.73885999999999,40.00001,1,0,0,0\n"
    "9,-1.2345678901234567,0.30000000000000004,1,0,0,0\n"
    "10,-2147483649,0.5,1,0,0,0\n";

// Longitudes no geographic format holds: CSV only.
const char* const kFarList =
    "1,2147483648,1,1,0,0,0\n"
    "2,-99999999999999.5,2,1,0,0,0\n"
    "3,1e16,0.1,1,0,0,0\n"
    "4,12345678.9,-1e-7,1,0,0,0\n";

// A point list of `count` points with random coordinates and texts.
std::string GeneratedList(int count) {
    std::mt19937 random(20240229);
    const std::string alphabet = "0123456789.+-eE abc<>&\"';\t[{";
    const auto text = [&] {
        std::string made;
        for (std::size_t n = random() % 6; n > 0; --n) {
            made += alphabet[random() % alphabet.size()];
        }
        if (random() % 8 == 0) {
            made += "\xC3\xA9\xEF\xBB\xBF";
        }
        return made;
    };
    const auto decimal = [&](double low, double high) {
        char made[64];
        std::snprintf(made, sizeof made, "%.*f", static_cast<int>(random() % 18),
                      std::uniform_real_distribution<double>(low, high)(random));
        return std::string(made);
    };
    std::string list;
    for (int point = 0; point < count; ++point) {
        list += text() + "," + decimal(-400, 400) + "," + decimal(-90, 90);
        for (int field = 0; field < 4; ++field) {
            list += "," + text();
        }
        list += "\n";
    }
    return list;
}

// Writes `source` to a file named `name` in `folder`, with the program's writer and with
// GDAL's driver, and gives both files' bytes.
struct Written {
    std::string own;
    std::string gdal;
};

Written WriteBoth(const fs::path& source, const fs::path& folder, const std::string& name,
                  const ExtraFields& extra = {}) {
    Written written;
    fs::create_directories(folder / "own");
    fs::create_directories(folder / "gdal");
    const fs::path own = folder / "own" / name;
    const Result<ExportTarget> target = CheckExport(source, false, own, "");
    EXPECT_TRUE(test::Succeeded(target.Failure()));
    if (!target) {
        return written;
    }
    EXPECT_TRUE(target->ownWriter) << name;
    ExportReport report;
    EXPECT_TRUE(test::Succeeded(ExportFeatures(source, *target, {}, extra, report)));
    written.own = test::ReadFile(own);

    const fs::path gdal = folder / "gdal" / name;
    ExportReport gdalReport;
    gdalReport.driver = report.driver;
    gdalReport.package = report.package;
    EXPECT_TRUE(test::Succeeded(WriteDataset(gdal.string(), gdal.stem().string(), source, gdal,
                                             *target->driver, {}, extra, gdalReport)));
    EXPECT_EQ(report.warnings, gdalReport.warnings);
    EXPECT_EQ(report.features, gdalReport.features);
    written.gdal = test::ReadFile(gdal);
    return written;
}

class OwnWritersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // As export sets them for GDAL's writers, process-wide too: GDAL reads them once.
        CPLSetConfigOption("OGR_WKT_PRECISION", "17");
        CPLSetConfigOption("OGR_WKT_ROUND", "NO");
    }
    void TearDown() override {
        CPLSetConfigOption("OGR_WKT_PRECISION", nullptr);
        CPLSetConfigOption("OGR_WKT_ROUND", nullptr);
    }

    void ExpectSameBytes(const std::string& list, const std::vector<std::string>& extensions,
                         const std::string& stem = "points", const ExtraFields& extra = {}) {
        test::WriteFile(dir_ / "list.txt", list);
        for (const std::string& extension : extensions) {
            SCOPED_TRACE(stem + "." + extension);
            const Written written =
                WriteBoth(dir_ / "list.txt", dir_ / "out", stem + "." + extension, extra);
            EXPECT_FALSE(written.own.empty());
            EXPECT_TRUE(written.own == written.gdal) << "own:\n"
                                                     << written.own << "\nGDAL:\n"
                                                     << written.gdal;
        }
    }

    test::TempDir dir_;
};

TEST_F(OwnWritersTest, PointListsGiveTheBytesGdalWrites) {
    ExpectSameBytes(kTextsList, kExtensions);
    ExpectSameBytes(kCoordinatesList, kExtensions);
    ExpectSameBytes(kFarList, {"csv"});
    ExpectSameBytes(GeneratedList(2000), kExtensions);
    // No point; a name KML must adjust, with GDAL's warning.
    ExpectSameBytes("IDX,X,Y\r\n", kExtensions);
    ExpectSameBytes(kCoordinatesList, {"kml"}, "my points-2");
    // The fields a comparison adds, some empty.
    const ExtraFields extra = {
        {"change", "changed"}, [](std::uint64_t point, auto& values) {
            values = {point % 2 ? "modified" : "added", point % 3 ? "" : "speed;type"};
        }};
    ExpectSameBytes(kCoordinatesList, kExtensions, "diff", extra);
}

TEST_F(OwnWritersTest, PackagesGiveTheBytesGdalWrites) {
    PackageWriter writer;
    ASSERT_TRUE(test::Succeeded(writer.Open(dir_ / "dog.bin")));
    writer.WriteHeaders({2024, 2, 29});
    writer.Write({7, -3386785, 11312345, 45, 6, 3});
    writer.Write({-2, 2254321, -12755, 179, 25, 255});
    writer.Write({2147483647, 8388607, -8388608, 0, 0, 0});
    ASSERT_TRUE(test::Succeeded(writer.Commit()));
    for (const std::string& extension : kExtensions) {
        SCOPED_TRACE(extension);
        const Written written = WriteBoth(dir_ / "dog.bin", dir_ / "out", "dog." + extension);
        EXPECT_TRUE(written.own == written.gdal) << written.own << "\n" << written.gdal;
    }
}

// GDAL's CSV driver makes a folder of a name without ".csv", which its driver keeps writing.
TEST_F(OwnWritersTest, WriteTheFormatsTheyKnowIntoOneFile) {
    test::WriteFile(dir_ / "list.txt", kCoordinatesList);
    const struct {
        const char* out;
        const char* format;
        bool own;
    } cases[] = {
        {"out.gpx", "", true},        {"out.KML", "", true},     {"out.csv", "", true},
        {"out.dat", "GPX", true},     {"out.dat", "CSV", false}, {"out.geojson", "", false},
        {"out.kml", "LIBKML", false},
    };
    for (const auto& [out, format, own] : cases) {
        const Result<ExportTarget> target =
            CheckExport(dir_ / "list.txt", false, dir_ / out, format);
        ASSERT_TRUE(test::Succeeded(target.Failure())) << out;
        EXPECT_EQ(target->ownWriter, own) << out << " " << format;
    }
}

// One feature as a reader gives it: the point and each field's text.
struct Feature {
    double lon = 0;
    double lat = 0;
    std::map<std::string, std::string> fields;
};

// Reads the waypoints of a GPX file or the placemarks of a KML file with expat.
class FeatureCollector : public XmlHandler {
  public:
    void StartElement(std::string_view name, const char* const* attributes) override {
        text_.clear();
        if (name == "wpt") {
            inFeature_ = true;
            features_.emplace_back();
            for (const char* const* at = attributes; *at != nullptr; at += 2) {
                const std::string_view attribute = at[0];
                (attribute == "lat" ? features_.back().lat : features_.back().lon) =
                    DecimalValue(at[1]);
            }
        } else if (name == "Placemark") {
            inFeature_ = true;
            features_.emplace_back();
        } else if (name == "SimpleData") {
            field_ = attributes[1];
        }
    }
    void EndElement(std::string_view name) override {
        if (name == "wpt" || name == "Placemark") {
            inFeature_ = false;
        }
        if (!inFeature_ || name == "extensions" || name == "Point" || name == "ExtendedData" ||
            name == "SchemaData") {
            return;
        }
        Feature& feature = features_.back();
        if (name == "coordinates") {
            const std::size_t comma = text_.find(',');
            feature.lon = DecimalValue(text_.substr(0, comma));
            feature.lat = DecimalValue(text_.substr(comma + 1));
        } else {
            const std::string field = name == "SimpleData" ? field_ : std::string(LocalName(name));
            feature.fields[field] = text_;
        }
    }
    void Text(std::string_view text) override { text_ += text; }

    std::vector<Feature> features_;

  private:
    bool inFeature_ = false;
    std::string text_;
    std::string field_;
};

std::vector<Feature> ReadWithExpat(const fs::path& file) {
    FeatureCollector collector;
    XmlStream stream(collector);
    EXPECT_TRUE(test::Succeeded(stream.Read(file.string(), file)));
    return collector.features_;
}

// Reads the point features with GDAL's driver. A field GDAL guesses to be of reals is given as
// the shortest text of its value.
std::vector<Feature> ReadWithGdal(const fs::path& file) {
    std::vector<Feature> features;
    Result<GDALDatasetUniquePtr> dataset = OpenVectorSource(file, kDefaultMaxMemoryMb);
    EXPECT_TRUE(test::Succeeded(dataset.Failure()));
    if (!dataset) {
        return features;
    }
    const Result<std::vector<OGRLayer*>> layers = PointLayers(**dataset, file);
    EXPECT_TRUE(test::Succeeded(layers.Failure()));
    if (!layers) {
        return features;
    }
    for (auto& read : *layers->front()) {
        Feature& feature = features.emplace_back();
        const OGRPoint* point = read->GetGeometryRef()->toPoint();
        feature.lon = point->getX();
        feature.lat = point->getY();
        for (int field = 0; field < read->GetFieldCount(); ++field) {
            if (!read->IsFieldSetAndNotNull(field)) {
                continue;
            }
            // GPX's reader names extensions "ogr_" and their name, KML's its own fields Name
            // and Description.
            std::string name = read->GetFieldDefnRef(field)->GetNameRef();
            if (name.starts_with("ogr_")) {
                name.erase(0, 4);
            }
            for (char& c : name) {
                c = AsciiLower(c);
            }
            feature.fields[name] = read->GetFieldDefnRef(field)->GetType() == OFTReal
                                       ? DecimalText(read->GetFieldAsDouble(field))
                                       : read->GetFieldAsString(field);
        }
    }
    return features;
}

// A number field's value that GDAL gives in fewer digits than the file holds.
bool SameValue(const std::string& written, const std::string& read) {
    return written == read || (!read.empty() && IsNumberText(read) && IsNumberText(written) &&
                               DecimalValue(written) == DecimalValue(read));
}

TEST_F(OwnWritersTest, ExpatAndGdalReadTheSameFeaturesBack) {
    test::WriteFile(dir_ / "list.txt", GeneratedList(500) + kTextsList + kCoordinatesList);
    for (const std::string extension : {"gpx", "kml"}) {
        SCOPED_TRACE(extension);
        const fs::path file = dir_ / ("points." + extension);
        const Result<ExportTarget> target = CheckExport(dir_ / "list.txt", false, file, "");
        ASSERT_TRUE(test::Succeeded(target.Failure()));
        ExportReport report;
        ASSERT_TRUE(test::Succeeded(ExportFeatures(dir_ / "list.txt", *target, {}, {}, report)));
        const std::vector<Feature> expat = ReadWithExpat(file);
        const std::vector<Feature> gdal = ReadWithGdal(file);
        ASSERT_EQ(expat.size(), report.features);
        ASSERT_EQ(gdal.size(), expat.size());
        for (std::size_t i = 0; i < expat.size(); ++i) {
            SCOPED_TRACE("feature " + std::to_string(i + 1));
            EXPECT_EQ(gdal[i].lon, expat[i].lon);
            EXPECT_EQ(gdal[i].lat, expat[i].lat);
            for (const auto& [name, text] : expat[i].fields) {
                const auto found = gdal[i].fields.find(name);
                const std::string read = found == gdal[i].fields.end() ? "" : found->second;
                EXPECT_TRUE(SameValue(text, read)) << name << ": [" << text << "] [" << read << "]";
            }
        }
    }
}

}  // namespace
}  // namespace tarvelin::geodata
