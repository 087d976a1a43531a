/*
 * Holds one table of the file formats the program knows and answers questions about it: which
 * format a file name or a GDAL driver belongs to, and how lists of names, extensions and dialog
 * patterns read. The lookups walk the table and return a pointer into it, or null. The text
 * builders pass it through Gathered, which filters the rows and collects strings, and then mostly
 * through Listed, which joins them. A format added to the table therefore reaches lookups,
 * messages and the file dialog without further code.
 */
#include "geodata/file_formats.h"

#include <algorithm>

#include "core/ascii.h"

namespace tarvelin::geodata {

namespace {

constexpr std::string_view kGisGroup = "GPS and GIS files";
constexpr std::string_view kOsmGroup = "OpenStreetMap extracts";

// Whether the name `name` ends with `extension` and holds more than it.
bool EndsWithExtension(std::string_view name, std::string_view extension) {
    // The size test comes first because the subtraction after it would wrap for a name shorter
    // than the extension. It also rejects a file called just ".gpx". For "tour.GPX" the last 4 of
    // 8 characters are compared, and case does not matter.
    return name.size() > extension.size() &&
           EqualIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension);
}

// `items` as a list: "a, b and c" with `last` " and ", or "a b c" with both " ".
std::string Listed(const std::vector<std::string>& items, std::string_view between,
                   std::string_view last) {
    // A separator goes before every item but the first, and the last item gets `last` instead of
    // `between`. Two items are thus joined by `last` alone ("a and b"), one item stands bare, and
    // no items give an empty text.
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += i + 1 == items.size() ? last : between;
        }
        text += items[i];
    }
    return text;
}

bool ReadByGdal(const FileFormat& format) { return format.reader == FormatReader::kGdal; }

// Copies into strings of their own, so that a caller may change them, as the dialog filter does
// when it puts "*" in front.
std::vector<std::string> ExtensionsOf(const FileFormat& format) {
    return {format.extensions.begin(), format.extensions.end()};
}

// What `take` gives of each format that is `wanted`, in the table's order.
template <typename Wanted, typename Take>
std::vector<std::string> Gathered(const Wanted& wanted, const Take& take) {
    // `take` returns a vector because one format may give several texts: GeoJSON adds both
    // ".geojson" and ".json" as separate items. Nothing is sorted or made unique here.
    std::vector<std::string> gathered;
    for (const FileFormat& format : FileFormats()) {
        if (wanted(format)) {
            const std::vector<std::string> taken = take(format);
            gathered.insert(gathered.end(), taken.begin(), taken.end());
        }
    }
    return gathered;
}

}  // namespace

// Built on the first call and kept from then on, so the pointers that the lookups return stay
// valid between calls. The order of the rows shows in the texts and in the dialog. A row that is
// writable or streams must name a driver, because the text builders below read it without a null
// check.
const std::vector<FileFormat>& FileFormats() {
    static const std::vector<FileFormat> formats = {
        {.name = "point list",
         .reader = FormatReader::kPointList,
         .extensions = {".txt"},
         .dialogGroup = "Point lists"},
        {.name = "GPX",
         .reader = FormatReader::kGdal,
         .extensions = {".gpx"},
         .driver = "GPX",
         .writable = true,
         .streams = true,
         // Fields that are not GPX's own go into <extensions>, read back as "ogr_" + name.
         .style = {.datasetOptions = {"GPX_USE_EXTENSIONS=YES"},
                   .nameField = "name",
                   .descriptionField = "desc",
                   .geographicOnly = true,
                   .xml = true,
                   .typedExtensions = true},
         .dialogGroup = kGisGroup},
        {.name = "KML",
         .reader = FormatReader::kGdal,
         .extensions = {".kml"},
         .driver = "KML",
         .writable = true,
         .streams = true,
         .style = {.datasetOptions = {"NameField=name", "DescriptionField=description"},
                   .nameField = "name",
                   .descriptionField = "description",
                   .geographicOnly = true,
                   .xml = true},
         .dialogGroup = kGisGroup},
        {.name = "KMZ",
         .reader = FormatReader::kGdal,
         .extensions = {".kmz"},
         .driver = "LIBKML",
         .style = {.nameField = "name",
                   .descriptionField = "description",
                   .geographicOnly = true,
                   .xml = true},
         .dialogGroup = kGisGroup},
        {.name = "GeoJSON",
         .reader = FormatReader::kGdal,
         .extensions = {".geojson", ".json"},
         .driver = "GeoJSON",
         .writable = true,
         .streams = true,
         .style = {.layerOptions = {"SIGNIFICANT_FIGURES=17"}},
         .dialogGroup = kGisGroup},
        {.name = "GeoJSONSeq",
         .reader = FormatReader::kGdal,
         .extensions = {".geojsonl", ".geojsons"},
         .driver = "GeoJSONSeq",
         .streams = true},
        {.name = "GeoPackage",
         .reader = FormatReader::kGdal,
         .extensions = {".gpkg"},
         .driver = "GPKG",
         .writable = true,
         .dialogGroup = kGisGroup},
        // An old sidecar that a new set lacks would describe the old features (an old spatial
        // index makes queries miss the new ones), so an export removes it with the set.
        {.name = "shapefile",
         .reader = FormatReader::kGdal,
         .extensions = {".shp"},
         .driver = "ESRI Shapefile",
         .writable = true,
         .sidecars = {".shx", ".dbf", ".prj", ".cpg", ".qix", ".sbn", ".sbx", ".fbn", ".fbx",
                      ".ain", ".aih", ".atx", ".ixs", ".mxs", ".qpj", ".shp.xml"},
         // Texts in UTF-8, so that no character is lost to the default Latin-1.
         .style = {.layerOptions = {"ENCODING=UTF-8"}, .fixedWidth = true},
         .dialogGroup = kGisGroup},
        {.name = "CSV",
         .reader = FormatReader::kGdal,
         .extensions = {".csv"},
         .driver = "CSV",
         .writable = true,
         .streams = true,
         .sidecars = {".csvt", ".prj"},  // the columns' types, the CRS of X/Y columns
         .style = {.layerOptions = {"GEOMETRY=AS_XY"}, .carriageReturnBreaks = true},
         .dialogGroup = kGisGroup,
         .readCondition = "with coordinate columns (X/Y, LON/LAT, LONGITUDE/LATITUDE)"},
        // Its spatial index would put the features in another order than the list's.
        {.name = "FlatGeobuf",
         .reader = FormatReader::kGdal,
         .extensions = {".fgb"},
         .driver = "FlatGeobuf",
         .writable = true,
         .style = {.layerOptions = {"SPATIAL_INDEX=NO"}},
         .dialogGroup = kGisGroup},
        // Read for their cameras by libosmium, never by GDAL's driver.
        {.name = "OpenStreetMap PBF",
         .reader = FormatReader::kOsmCameras,
         .extensions = {".osm.pbf"},
         .dialogGroup = kOsmGroup,
         .osmExtract = true},
        {.name = "compressed OpenStreetMap",
         .reader = FormatReader::kOsmCameras,
         .extensions = {".osm.gz", ".osm.bz2"},
         .osmExtract = true},
        // GDAL's own node index is a little faster but refuses the largest node ids
        // (2^63 - 1), which a file may hold.
        {.name = "OpenStreetMap",
         .reader = FormatReader::kGdal,
         .extensions = {".osm"},
         .driver = "OSM",
         .openOptions = {"USE_CUSTOM_INDEXING=NO", "INTERLEAVED_READING=YES"},
         .dialogGroup = kOsmGroup,
         .osmExtract = true},
        // No schema file beside the source, none downloaded.
        {.name = "GML",
         .reader = FormatReader::kGdal,
         .extensions = {".gml"},
         .driver = "GML",
         .openOptions = {"WRITE_GFS=NO", "DOWNLOAD_SCHEMA=NO"}},
    };
    return formats;
}

const FileFormat* FormatOfName(const std::filesystem::path& path) {
    // The whole file name is compared, not path.extension(), which would give only ".pbf" for
    // "map.osm.pbf". The first row that matches wins. No extension in the table is the ending of
    // another, so the order of the rows does not affect the result; a new extension should keep it
    // that way.
    const std::string name = path.filename().string();
    for (const FileFormat& format : FileFormats()) {
        for (const std::string_view extension : format.extensions) {
            if (EndsWithExtension(name, extension)) {
                return &format;
            }
        }
    }
    return nullptr;
}

const FileFormat* FormatOfDriver(std::string_view driver) {
    for (const FileFormat& format : FileFormats()) {
        // Rows that GDAL does not read, such as the point list, have no driver, so the null test
        // must come before the comparison. The KMZ row is found as "LIBKML", the KML row as "KML".
        if (format.driver != nullptr && EqualIgnoringAsciiCase(format.driver, driver)) {
            return &format;
        }
    }
    return nullptr;
}

std::string ReadFormatNames() {
    return Listed(Gathered(ReadByGdal,
                           [](const FileFormat& format) {
                               return std::vector<std::string>{std::string(format.name)};
                           }),
                  ", ", ", ");
}

std::string ReadExtensions() { return Listed(Gathered(ReadByGdal, ExtensionsOf), " ", " "); }

std::string WrittenExtensions(std::string_view except) {
    const auto written = [except](const FileFormat& format) {
        // `except` is a driver's name, not an extension, and is compared with case. With "GPX" the
        // list starts at ".kml".
        return format.writable && std::string_view(format.driver) != except;
    };
    return Listed(
        Gathered(written,
                 [](const FileFormat& format) {
                     // The extensions of one format are joined first, so that they count as one
                     // item in the outer list: ".gpkg, .shp" but ".geojson or .json".
                     return std::vector<std::string>{Listed(ExtensionsOf(format), " or ", " or ")};
                 }),
        ", ", ", ");
}

std::string StreamingDrivers() {
    // Gives "GPX, KML, GeoJSON, GeoJSONSeq and CSV". Only the streaming flag counts here, so
    // GeoJSONSeq is named although its row is not marked writable.
    return Listed(
        Gathered([](const FileFormat& format) { return format.streams; },
                 [](const FileFormat& format) { return std::vector<std::string>{format.driver}; }),
        ", ", " and ");
}

std::string DialogSourceFilter() {
    std::vector<std::string_view> groups;
    for (const FileFormat& format : FileFormats()) {
        // Each group is kept once, at the place of its first row. Formats without a group, such as
        // GML, get no pattern of their own and are reached through the "All files" entry.
        if (!format.dialogGroup.empty() &&
            std::ranges::find(groups, format.dialogGroup) == groups.end()) {
            groups.push_back(format.dialogGroup);
        }
    }
    std::string filter;
    for (const std::string_view group : groups) {
        // Collects from all rows of the group, even when other rows stand between them: the
        // OpenStreetMap group joins ".osm.pbf" and ".osm" across the compressed row, which has no
        // group.
        std::vector<std::string> patterns =
            Gathered([group](const FileFormat& format) { return format.dialogGroup == group; },
                     ExtensionsOf);
        for (std::string& pattern : patterns) {
            pattern.insert(0, "*");
        }
        const std::string listed = "(" + Listed(patterns, " ", " ") + ")";
        // The patterns stand twice in each entry, and ";;" ends it, as in "Point lists (*.txt)
        // (*.txt);;".
        filter += std::string(group) + " " + listed + " " + listed + ";;";
    }
    // Comes last and without ";;", so that no empty entry follows it.
    return filter + "All files (*.*) (*)";
}

}  // namespace tarvelin::geodata
