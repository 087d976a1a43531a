#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/status.h"
#include "geodata/point_import.h"
#include "point_list/point_source.h"

namespace tarvelin::geodata {

// Whether the jobs read `path` as a GIS file: its name ends with the extension of a format GDAL
// reads (FileFormats()), in any case. Any other name is a point list, read without GDAL.
bool IsGisFileName(const std::filesystem::path& path);

// Whether `path` names an OpenStreetMap extract (.osm.pbf .osm .osm.gz .osm.bz2, in any case).
// ReadGisFile reads one as any GIS file, with options.osmCameras for its speed cameras (see
// osm/camera_extract.h); one that only the camera reader reads (.osm.pbf .osm.gz .osm.bz2) is
// refused without it.
bool IsOsmExtractName(const std::filesystem::path& path);

// The points of the GIS file `path` as the jobs read them: read by the GIS reader (a process of
// its own, see gis_reader/reader_process.h) into a nameless temporary file, giving exactly the
// lines `import` would write with `options`; `report` says what was read. A failure names the
// file and the reason when the source cannot be read; no temporary file is left then.
Result<PointInput> ReadGisFile(const std::filesystem::path& path, const ImportOptions& options,
                               ImportReport& report);

// The import of `source`, read by the GIS reader, as the point list `points`: the lines and
// failures of ImportPointList.
Status ImportThroughReader(const std::filesystem::path& source, const std::filesystem::path& points,
                           const ImportOptions& options, ImportReport& report);

}  // namespace tarvelin::geodata
