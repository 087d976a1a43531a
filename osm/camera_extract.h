#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/status.h"
#include "osm/camera_types.h"

namespace tarvelin::osm {

// Whether `path` names an OpenStreetMap extract the camera reader takes: .osm.pbf, .osm,
// .osm.gz or .osm.bz2, in any case. Its format is told by that name alone.
bool IsExtractName(const std::filesystem::path& path);

struct ExtractOptions {
    CameraTypes types;
    // The percentage of the file's bytes read, summed over the reads it takes.
    std::function<void(int)> progress;
};

struct ExtractCameras {
    // One CR LF point line per camera, in OSM id order, ids from 1; no header line.
    std::string lines;
    std::uint64_t points = 0;
    // What was read and found, for standard error, a line each without its line end.
    std::vector<std::string> summary;
    // One CSV row per point, header row first: what each camera's tags gave.
    std::string reportRows;
};

// The speed cameras of the extract `path`: every node tagged highway=speed_camera and every
// node that is the device of a type=enforcement relation, once each. The file is read whole
// once, then again only where that is needed: its nodes and ways for devices without a camera's
// tag (the relations come last), its nodes for positions a road's bearing still needs. Only
// what the cameras need is kept, so any size is read in bounded memory. Fails, naming the file
// and the reason, when it cannot be read whole; nothing is given then.
Result<ExtractCameras> ReadExtractCameras(const std::filesystem::path& path,
                                          const ExtractOptions& options);

}  // namespace tarvelin::osm
