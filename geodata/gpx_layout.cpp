/*
 * Describes GPX point layers as GDAL's driver lays them out: element names and depths, field order
 * and guessed field types. GpxLayerDefinition builds the fields in a fixed order, counters first
 * and extensions last, and the two count functions tell where those groups end and begin. An
 * extension field's type is worked out beforehand by feeding Guessed one value after another, each
 * call taking the type the last one gave.
 */
#include "geodata/gpx_layout.h"

#include <cpl_conv.h>

#include <algorithm>

namespace tarvelin::geodata {

namespace {

// The driver reads two links of each point, as GDAL's GPX_N_MAX_LINKS has it by default.
constexpr int kLinks = 2;

// AddFieldDefn copies the definition, so a local one will do; the field's index is the number of
// fields added before it.
void Add(OGRFeatureDefn& definition, const char* name, OGRFieldType type) {
    OGRFieldDefn field(name, type);
    definition.AddFieldDefn(&field);
}

}  // namespace

const std::array<GpxPointLayer, kGpxKinds>& GpxPointLayers() {
    // Indexed by the value of GpxKind, so the rows must keep the order of that enum.
    static const std::array<GpxPointLayer, kGpxKinds> layers = {{
        {"wpt", "", "waypoints", 1},
        {"rtept", "rte", "route_points", 2},
        {"trkpt", "trkseg", "track_points", 3},
    }};
    return layers;
}

bool IsGpxStructure(std::string_view localName) {
    constexpr std::array<std::string_view, 6> kNames = {"wpt", "rte",    "rtept",
                                                        "trk", "trkseg", "trkpt"};
    return std::find(kNames.begin(), kNames.end(), localName) != kNames.end();
}

GuessedType Guessed(GuessedType before, const std::string& value) {
    // Text is final, and an empty value tells nothing about the type.
    if (before == GuessedType::kString || value.empty()) {
        return before;
    }
    // The driver's own tests, as GDAL 3.6 reads: a number is what CPLStrtod reads up to the
    // end or a space, an integer a number read to the end that holds only digits, signs and
    // spaces.
    char* rest = nullptr;
    static_cast<void>(CPLStrtod(value.c_str(), &rest));
    if (rest != nullptr && *rest != '\0' && *rest != ' ') {
        return GuessedType::kString;
    }
    const bool integer = (rest == nullptr || *rest == '\0') &&
                         value.find_first_not_of("0123456789+- ") == std::string::npos;
    // A real never goes back to integer: "12", then "1.5", then "7" ends as real. "1e3" is real
    // too, as its "e" is no integer character.
    return before == GuessedType::kInteger && !integer ? GuessedType::kReal : before;
}

std::string ExtensionFieldName(std::string_view element) {
    std::string name(element);
    std::replace(name.begin(), name.end(), ':', '_');
    return name;
}

int GpxCounterFieldCount(GpxKind kind) {
    switch (kind) {
        case GpxKind::kRoutePoint:
            return 2;
        case GpxKind::kTrackPoint:
            return 3;
        case GpxKind::kWaypoint:
            break;
    }
    return 0;
}

GpxDefinition GpxLayerDefinition(GpxKind kind, std::string_view version,
                                 const std::vector<GpxExtensionField>& extensions) {
    GpxDefinition definition(new OGRFeatureDefn(
        std::string(GpxPointLayers()[static_cast<std::size_t>(kind)].layer).c_str()));
    // A new OGRFeatureDefn has a reference count of zero, so this takes the reference that
    // ReleaseDefinition gives back.
    definition->Reference();
    OGRFeatureDefn& fields = *definition;
    // Any version but "1.0" gets the link fields in place of url and urlname.
    const bool first = version == "1.0";
    if (kind == GpxKind::kRoutePoint) {
        Add(fields, "route_fid", OFTInteger);
        Add(fields, "route_point_id", OFTInteger);
    } else if (kind == GpxKind::kTrackPoint) {
        Add(fields, "track_fid", OFTInteger);
        Add(fields, "track_seg_id", OFTInteger);
        Add(fields, "track_seg_point_id", OFTInteger);
    }
    Add(fields, "ele", OFTReal);
    Add(fields, "time", OFTDateTime);
    if (kind == GpxKind::kTrackPoint && first) {
        Add(fields, "course", OFTReal);
        Add(fields, "speed", OFTReal);
    }
    Add(fields, "magvar", OFTReal);
    Add(fields, "geoidheight", OFTReal);
    for (const char* text : {"name", "cmt", "desc", "src"}) {
        Add(fields, text, OFTString);
    }
    if (first) {
        Add(fields, "url", OFTString);
        Add(fields, "urlname", OFTString);
    } else {
        for (int link = 1; link <= kLinks; ++link) {
            for (const char* part : {"href", "text", "type"}) {
                const std::string name = "link" + std::to_string(link) + "_" + part;
                Add(fields, name.c_str(), OFTString);
            }
        }
    }
    for (const char* text : {"sym", "type", "fix"}) {
        Add(fields, text, OFTString);
    }
    Add(fields, "sat", OFTInteger);
    for (const char* real : {"hdop", "vdop", "pdop", "ageofdgpsdata"}) {
        Add(fields, real, OFTReal);
    }
    Add(fields, "dgpsid", OFTInteger);
    // Extensions go last, so that the indices of the driver's own fields do not depend on them.
    for (const GpxExtensionField& extension : extensions) {
        const OGRFieldType type = extension.type == GuessedType::kInteger ? OFTInteger
                                  : extension.type == GuessedType::kReal  ? OFTReal
                                                                          : OFTString;
        Add(fields, extension.name.c_str(), type);
    }
    return definition;
}

int GpxOwnFieldCount(GpxKind kind, std::string_view version) {
    // Also the index of the first extension field: 23 for a waypoint of "1.1", 24 for a track
    // point of "1.0".
    return GpxLayerDefinition(kind, version, {})->GetFieldCount();
}

}  // namespace tarvelin::geodata
