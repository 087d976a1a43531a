#include "geodata/export_drivers.h"

#include <cpl_string.h>
#include <ogrsf_frmts.h>

#include "core/ascii.h"
#include "geodata/gdal_errors.h"
#include "geodata/vector_source.h"

namespace tarvelin::geodata {

namespace {

struct ExtensionDriver {
    std::string_view extension;
    const char* driver;
};

constexpr std::array<ExtensionDriver, 8> kExtensionDrivers = {{
    {".geojson", "GeoJSON"},
    {".json", "GeoJSON"},
    {".kml", "KML"},
    {".gpx", "GPX"},
    {".gpkg", "GPKG"},
    {".csv", "CSV"},
    {".shp", "ESRI Shapefile"},
    {".fgb", "FlatGeobuf"},
}};

}  // namespace

const DriverStyle& StyleOf(const GDALDriver& driver) {
    static const std::vector<DriverStyle> styles = {
        {"GeoJSON", {}, {"SIGNIFICANT_FIGURES=17"}, nullptr, nullptr},
        {"KML",
         {"NameField=name", "DescriptionField=description"},
         {},
         "name",
         "description",
         true,
         true},
        {"LIBKML", {}, {}, "name", "description", true, true},
        // Fields that are not GPX's own go into <extensions>, read back as "ogr_" + name.
        {"GPX", {"GPX_USE_EXTENSIONS=YES"}, {}, "name", "desc", true, true, false, true},
        {"CSV", {}, {"GEOMETRY=AS_XY"}, nullptr, nullptr, false, false, false, false, true},
        // Texts in UTF-8, so that no character is lost to the default Latin-1.
        {"ESRI Shapefile", {}, {"ENCODING=UTF-8"}, nullptr, nullptr, false, false, true},
        // Its spatial index would put the features in another order than the list's.
        {"FlatGeobuf", {}, {"SPATIAL_INDEX=NO"}, nullptr, nullptr},
    };
    static const DriverStyle plain{};
    const std::string_view name = const_cast<GDALDriver&>(driver).GetDescription();
    for (const DriverStyle& style : styles) {
        if (style.driver == name) {
            return style;
        }
    }
    return plain;
}

std::string TextTrouble(std::string_view text, const DriverStyle& style, std::string_view driver) {
    if (text.find('\0') != std::string_view::npos) {
        return "holds a NUL byte, which " + std::string(driver) + " cannot";
    }
    if (!CPLIsUTF8(text.data(), static_cast<int>(text.size()))) {
        return "is not UTF-8 text";
    }
    if (style.xml) {
        for (const char c : text) {
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                return "holds a control character, which XML cannot";
            }
        }
    }
    if (style.carriageReturnBreaks && text.find('\r') != std::string_view::npos) {
        return "holds a carriage return, which " + std::string(driver) +
               " reads back as a line break";
    }
    return {};
}

std::vector<const char*> NullTerminated(std::vector<const char*> options) {
    options.push_back(nullptr);
    return options;
}

Result<GDALDriver*> OutputDriver(const std::filesystem::path& out, const std::string& format) {
    RegisterDrivers();
    std::string name = format;
    if (name.empty()) {
        std::string extension = out.extension().string();
        for (char& c : extension) {
            c = AsciiLower(c);
        }
        for (const ExtensionDriver& known : kExtensionDrivers) {
            if (known.extension == extension) {
                name = known.driver;
            }
        }
        if (name.empty()) {
            return Status::Usage("Cannot tell the format of \"" + out.string() +
                                 "\" from its extension: name a driver with --format");
        }
    }
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
    if (driver == nullptr || driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr ||
        driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr) {
        return Status::Usage("No GDAL driver \"" + name + "\" that creates vector files");
    }
    return driver;
}

}  // namespace tarvelin::geodata
