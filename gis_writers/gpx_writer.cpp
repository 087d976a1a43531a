/*
 * Sorts the fields once into GPX's own elements and extensions, then turns each point into one
 * <wpt> block. Write() goes by the lists that Start() fills, and widens a running box of the
 * coordinates as it goes. When the target is not a stream, Start() leaves a line of spaces below
 * the opening tag, and Finish() goes back to put the box there.
 */
#include "gis_writers/gpx_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "gis_writers/gis_numbers.h"
#include "gis_writers/xml_text.h"
#include "io/output_file.h"

namespace tarvelin {

namespace {

// GPX's own elements of a waypoint that the program's fields can be, in the order GPX has them.
constexpr std::array<std::string_view, 3> kOwnElements = {"name", "desc", "type"};

// The width of the room kept for <metadata>, which always fits in it.
constexpr std::size_t kMetadataRoom = 160;

// This also sets the length of the bounds: one more decimal adds four bytes to what must fit in
// kMetadataRoom.
constexpr int kDecimals = 15;

}  // namespace

void GpxWriter::Start() {
    own_.clear();
    extensions_.clear();
    extensionNames_.clear();
    // Going by element first gives own_ GPX's order whatever the order of the fields: "type",
    // "name" gives {1, 0}. The break takes the first of two equal names, and the second becomes an
    // extension.
    for (const std::string_view element : kOwnElements) {
        for (std::size_t field = 0; field < Fields().size(); ++field) {
            if (Fields()[field].name == element) {
                own_.push_back(field);
                break;
            }
        }
    }
    for (std::size_t field = 0; field < Fields().size(); ++field) {
        if (std::find(own_.begin(), own_.end(), field) != own_.end()) {
            continue;
        }
        std::string name = Fields()[field].name;
        // The prefix gives way to the namespace, so "ogr_speed" becomes "ogr:speed".
        if (name.starts_with("ogr_")) {
            name.erase(0, 4);
        }
        std::replace(name.begin(), name.end(), ' ', '_');
        extensions_.push_back(field);
        extensionNames_.push_back("ogr:" + name);
    }
    std::string header =
        "<?xml version=\"1.0\"?>\n"
        "<gpx version=\"1.1\" creator=\"";
    AppendXmlText(header, creator_);
    header +=
        "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:ogr=\"http://osgeo.org/gdal\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
        "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";
    Out().Write(header);
    bounded_ = !Out().Target().IsStream();
    if (bounded_) {
        // Taken before the spaces are written, so that it is the offset of the first one. The line
        // feed after them is not part of the room.
        boundsAt_ = Out().Size();
        Out().Write(std::string(kMetadataRoom, ' ') + "\n");
    }
}

void GpxWriter::AppendText(std::size_t field) {
    if (Fields()[field].type == FieldType::kReal) {
        AppendTrimmedFixed(feature_, ValueOf(field).real, kDecimals);
    } else {
        AppendXmlText(feature_, TextOf(field));
    }
}

Status GpxWriter::Write(double lon, double lat) {
    // The first point sets both ends of the box; starting from 0 would draw the origin into it.
    if (!anyPoint_) {
        minLon_ = maxLon_ = lon;
        minLat_ = maxLat_ = lat;
        anyPoint_ = true;
    }
    minLon_ = std::min(minLon_, lon);
    maxLon_ = std::max(maxLon_, lon);
    minLat_ = std::min(minLat_, lat);
    maxLat_ = std::max(maxLat_, lat);
    feature_.assign("<wpt lat=\"");
    AppendTrimmedFixed(feature_, lat, kDecimals);
    feature_.append("\" lon=\"");
    AppendTrimmedFixed(feature_, lon, kDecimals);
    feature_.append("\">\n");
    for (const std::size_t field : own_) {
        if (ValueOf(field).set) {
            const char* name = Fields()[field].name;
            feature_.append("  <").append(name).append(">");
            AppendText(field);
            feature_.append("</").append(name).append(">\n");
        }
    }
    // This depends on the fields, not their values: a point with every extension unset still gets
    // an empty <extensions>.
    if (!extensions_.empty()) {
        feature_.append("  <extensions>\n");
        for (std::size_t i = 0; i < extensions_.size(); ++i) {
            if (ValueOf(extensions_[i]).set) {
                feature_.append("    <").append(extensionNames_[i]).append(">");
                AppendText(extensions_[i]);
                feature_.append("</").append(extensionNames_[i]).append(">\n");
            }
        }
        feature_.append("  </extensions>\n");
    }
    feature_.append("</wpt>\n");
    Out().Write(feature_);
    return {};
}

void GpxWriter::Finish() {
    Out().Write("</gpx>\n");
    // Without a point there is no box to write, and the kept room stays blank.
    if (!bounded_ || !anyPoint_) {
        return;
    }
    std::string metadata = "<metadata><bounds minlat=\"";
    AppendFixed(metadata, minLat_, kDecimals);
    metadata.append("\" minlon=\"");
    AppendFixed(metadata, minLon_, kDecimals);
    metadata.append("\" maxlat=\"");
    AppendFixed(metadata, maxLat_, kDecimals);
    metadata.append("\" maxlon=\"");
    AppendFixed(metadata, maxLon_, kDecimals);
    metadata.append("\"/></metadata>");
    // For coordinates in degrees the text has at most 148 bytes: 70 of markup, 19 for each
    // latitude ("-90.000000000000000") and 20 for each longitude. The spaces left over are plain
    // white space between elements.
    Out().Overwrite(boundsAt_, metadata);
}

}  // namespace tarvelin
