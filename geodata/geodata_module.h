#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "geodata/existing_output.h"
#include "geodata/feature_export.h"
#include "geodata/point_import.h"
#include "geodata/polygon_areas.h"

namespace tarvelin::geodata {

// What the geodata module offers both programs. They load the module only where GDAL is needed
// (export, the point tests of a filter's polygons; a GIS file's points, a map's basemap and a
// filter's polygons are read by the GIS reader, a process of its own, see
// gis_reader/reader_process.h): linked in, GDAL's hundred-odd libraries would cost every
// command tens of megabytes and milliseconds at start. Same compiler and library on both
// sides, so C++ types cross as they are.
struct GeodataModule {
    // The program version and the size of this struct, first so that a loader reads them from
    // a module of any version.
    const char* version;
    std::size_t size;
    decltype(&CheckExport) checkExport;
    decltype(&ExportFeatures) exportFeatures;
    decltype(&InspectExistingOutput) inspectExistingOutput;
    decltype(&PreparePolygonAreas) preparePolygonAreas;
};

// The module's one exported symbol.
inline constexpr const char* kGeodataModuleEntry = "tarvelin_geodata_module";
using GeodataModuleEntry = const GeodataModule* (*)();

}  // namespace tarvelin::geodata
