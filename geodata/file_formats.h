#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin::geodata {

// Who reads a format's files.
enum class FormatReader {
    kPointList,   // the jobs' own reader of point lists
    kGdal,        // the GDAL driver `FileFormat::driver`, in the GIS reader's process
    kOsmCameras,  // only the camera reader (osm/, with --osm-cameras), in the GIS reader's process
};

// How export asks a driver to keep every digit and to show a name and a description.
struct DriverStyle {
    std::vector<const char*> datasetOptions = {};
    std::vector<const char*> layerOptions = {};
    const char* nameField = nullptr;         // null: none
    const char* descriptionField = nullptr;  // null: none
    bool geographicOnly = false;  // longitudes within -180..180, latitudes within -90..90
    bool xml = false;
    bool fixedWidth = false;  // text fields as wide as their longest text, as a DBF has them
    // Fields other than the driver's own whose type the reader guesses from the values: a
    // field whose texts all look like numbers comes back as numbers ("00" as 0).
    bool typedExtensions = false;
    // The reader takes a carriage return inside a field for a line break (GDAL's CSV reader).
    bool carriageReturnBreaks = false;
};

// One format of the files the programs read or write: everything told of it anywhere, so that
// a format is added, or changed, in one place.
struct FileFormat {
    std::string_view name = {};  // as help and messages name it: "GeoPackage", "shapefile"
    FormatReader reader = FormatReader::kGdal;
    // The endings its files are told by, in any case, the usual one first. Each may hold more
    // than one dot (".osm.pbf"); a name must be longer than the ending.
    std::vector<std::string_view> extensions = {};
    const char* driver = nullptr;  // GDAL's short name of the driver that reads and writes it
    bool writable = false;         // export writes it where the output has one of `extensions`
    bool streams = false;          // the driver can write it to a stream from start to end
    // The files beside one of it that its driver reads or writes with it, by the ending that
    // takes the place of the extension: ".dbf" beside a ".shp".
    std::vector<std::string_view> sidecars = {};
    // The options `driver` opens a source of it with, besides any it needs from the file.
    std::vector<const char*> openOptions = {};
    DriverStyle style = {};  // how export writes it with `driver`
    // The group the dialog offers it in ("GPS and GIS files"); empty: only under "All files".
    std::string_view dialogGroup = {};
    // What a file of it must hold to be read, for import's help: "with coordinate columns".
    std::string_view readCondition = {};
    // An OpenStreetMap extract, whose speed cameras --osm-cameras reads (see osm/).
    bool osmExtract = false;
};

// Every format, the point list first, then the GIS formats in the order GDAL's drivers are
// tried and named.
const std::vector<FileFormat>& FileFormats();

// The format whose extension `path`'s name ends with; null when none.
const FileFormat* FormatOfName(const std::filesystem::path& path);

// The format `driver` (GDAL's short name, in any case) reads and writes; null when none.
const FileFormat* FormatOfDriver(std::string_view driver);

// The formats' texts for help and messages, in the table's order.
// "GPX, KML, KMZ, ..." of the formats GDAL reads.
std::string ReadFormatNames();
// ".gpx .kml .kmz .geojson .json ..." of the formats GDAL reads.
std::string ReadExtensions();
// ".gpx, .kml, .geojson or .json, ..." of the formats export tells by extension; `except`
// leaves one out by its driver.
std::string WrittenExtensions(std::string_view except = {});
// "GPX, KML, GeoJSON, GeoJSONSeq and CSV": the drivers that write a stream.
std::string StreamingDrivers();

// The file dialog's filter of sources: a group for each `dialogGroup`, in the table's order,
// with the patterns of its formats, then "All files". Each description is shown alone, without
// the pattern after it, as Qt takes "Description (patterns)".
std::string DialogSourceFilter();

}  // namespace tarvelin::geodata
