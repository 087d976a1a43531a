#pragma once

#include <ogr_feature.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin::geodata {

// How GDAL's GPX driver lays a GPX out as layers: what the own reader (gpx_reader.h) must give
// exactly as the driver does. Its point layers, in the driver's order of layers.
enum class GpxKind : std::size_t { kWaypoint, kRoutePoint, kTrackPoint };
inline constexpr std::size_t kGpxKinds = 3;

struct GpxPointLayer {
    std::string_view element;    // "wpt"
    std::string_view container;  // the element it lies in at the depth it must: "rte", or empty
    std::string_view layer;      // GDAL's name of the layer: "waypoints"
    std::size_t depth;           // the gpx element is at 0
};

const std::array<GpxPointLayer, kGpxKinds>& GpxPointLayers();

// Whether an element of this name (without its prefix) is one of those that make the driver's
// layers (wpt, rte, rtept, trk, trkseg, trkpt), which the driver finds at any depth.
bool IsGpxStructure(std::string_view localName);

// An extension field's type as the driver guesses it from all the values in the file: a field
// starts as an integer, becomes real at a number with a point, text at anything else.
enum class GuessedType { kInteger, kReal, kString };
GuessedType Guessed(GuessedType before, const std::string& value);

// The field name the driver gives an extension element: "ogr:speed" is "ogr_speed".
std::string ExtensionFieldName(std::string_view element);

struct GpxExtensionField {
    std::string name;  // as ExtensionFieldName gives it
    GuessedType type = GuessedType::kInteger;
};

struct ReleaseDefinition {
    void operator()(OGRFeatureDefn* definition) const { definition->Release(); }
};
using GpxDefinition = std::unique_ptr<OGRFeatureDefn, ReleaseDefinition>;

// The fields of a point layer of a GPX of `version` ("1.0" or "1.1"): the driver's own, then
// the extension fields in the order the file first names them.
GpxDefinition GpxLayerDefinition(GpxKind kind, std::string_view version,
                                 const std::vector<GpxExtensionField>& extensions);

// The number of the driver's own fields in such a layer, those before the extensions.
int GpxOwnFieldCount(GpxKind kind, std::string_view version);

// How many of the driver's fields come first and count routes and tracks and their points
// (route_fid, route_point_id; track_fid, track_seg_id, track_seg_point_id), set from where a
// point lies rather than from an element.
int GpxCounterFieldCount(GpxKind kind);

}  // namespace tarvelin::geodata
