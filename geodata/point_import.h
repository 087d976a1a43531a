#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/status.h"
#include "geodata/driver_choice.h"
#include "geodata/import_report.h"
#include "geodata/read_budget.h"

namespace tarvelin::geodata {

// The point list columns an import fills from a layer's fields, in the order of a line.
enum class PointField : std::size_t { kId, kType, kSpeed, kDirType, kDirection };
inline constexpr std::size_t kPointFieldCount = 5;

struct ImportOptions {
    std::string layer;  // empty: every layer with point features, in order
    // A field named for a column must exist; an empty name looks the column's usual names up.
    std::array<std::string, kPointFieldCount> fields;
    std::string where;                                // an OGR attribute filter, empty for none
    std::uint64_t maxMemoryMb = kDefaultMaxMemoryMb;  // what reading the source may take
    // Every vertex of a line or a track is a point too. A GPX's routes and tracks give theirs
    // in its route and track points already, so its line layers are read only when named.
    bool vertices = false;
    // Read an OpenStreetMap extract's speed cameras (see osm/camera_extract.h), not its layers.
    bool osmCameras = false;
    std::string mapTypes;  // --map-types: KIND=N,... over the default kind-to-type table
    // Called with the percentage of features read, where the driver knows their number.
    std::function<void(int)> progress;
    // Once raised, the import gives up before the next feature: a failure with an empty
    // message, nothing written. Null: it runs to the end.
    const std::atomic<bool>* stop = nullptr;
    DriverChoice drivers;

    // Whether a layer, a field or a filter is chosen: what a point list has none of.
    bool ChoosesAnything() const {
        bool fieldNamed = false;
        for (const std::string& field : fields) {
            fieldNamed = fieldNamed || !field.empty();
        }
        return !layer.empty() || !where.empty() || fieldNamed;
    }
};

// Why --osm-cameras cannot be used on `path`.
inline std::string NotAnExtract(const std::filesystem::path& path) {
    return "\"" + path.string() +
           "\" is not an OpenStreetMap extract (.osm.pbf, .osm, .osm.gz, .osm.bz2): "
           "--osm-cameras reads only those";
}

// Why `options` cannot be used on `path`, a point list or a package.
inline std::string ChoiceOutsideGisFile(const std::filesystem::path& path) {
    return "\"" + path.string() +
           "\" is not a GIS file: a layer, a field or a filter cannot be chosen in it";
}

// Writes the point features of `source` as a point list at `points`: the header line
// IDX,X,Y,TYPE,SPEED,DirType,Direction, then one CR LF line per point with WGS 84 longitude and
// latitude as the shortest plain decimal that reads back as the same double. The layers read
// are the one the options name, or else every layer with point features. Each multi-point gives
// one line per point, and with `vertices` each vertex of a line; other geometries are skipped
// and counted. Fields are found by name in all their spellings (any case, GPX's "ogr_" prefix);
// a missing, null or empty field takes the column's default; a value between double quotes is
// taken without them. The coordinates' texts an export stored (lon_text, lat_text) are taken
// where they are numbers (IsNumberText) and the point still lies where they say. A point list
// itself (its first field "IDX", or a .txt of comma-separated lines GDAL does not open) is
// copied as the jobs read it. Fails, naming the file or the feature and the reason (GDAL's own
// where it gave one), when the source cannot be read, has no points, holds a value the list
// cannot (a position that is not finite or, in a GPX, not a number, or outside -180..180,
// -90..90 unless its stored texts say so; a number that is not finite; a comma or a line break,
// but in an id of the usual fields, where the feature's number stands in and `changes` says
// so), or spells a field twice with different values; nothing is written then. Features are
// numbered from 1 in their layer.
Status ImportPointList(const std::filesystem::path& source, const std::filesystem::path& points,
                       const ImportOptions& options, ImportReport& report);

class ListSink;

// The same lines ImportPointList writes, header line included, given to `points` instead, so
// that a job can read a GIS file exactly as it would read the list the import makes of it.
// Nothing is written beside the source: its caller completes an interrupted commit there first
// (CompleteCommit), as ImportPointList does.
Status ReadPoints(const std::filesystem::path& source, ListSink& points,
                  const ImportOptions& options, ImportReport& report);

}  // namespace tarvelin::geodata
