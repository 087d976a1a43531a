#pragma once

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/status.h"
#include "geodata/driver_choice.h"

namespace tarvelin::geodata {

// Registers GDAL's drivers once per process.
void RegisterDrivers();

// Opens a local file of one of the formats of SourceDrivers() as vector data, read-only, so
// that nothing is written beside it. A CSV is opened so that columns named like coordinates
// (X/Y, LON/LAT, LONGITUDE/LATITUDE ...) give point geometries. A failure names the file and
// the reason (GDAL's own where it gave one) when it is not such a file or cannot be opened, or
// when its driver would take more than `maxMemoryMb` to read it (see CheckReadAppetite).
// `choice` narrows the drivers to one and hears which one reads.
Result<GDALDatasetUniquePtr> OpenVectorSource(const std::filesystem::path& path,
                                              std::uint64_t maxMemoryMb,
                                              const DriverChoice& choice = {});

// Whether OpenVectorSource would try the drivers that can only tell their files by opening one
// (GPX) on `path`: a local file that no driver telling its files by a look claims, with
// `choice` letting the GPX driver read.
bool LeftToGpxDriver(const std::filesystem::path& path, const DriverChoice& choice);

// The short name of the source driver that OpenVectorSource would find by a look at the local
// file `absolute`; null where none tells the file for its own that way.
const char* IdentifyingDriver(const std::filesystem::path& absolute);

// The CRS of a layer's coordinates, null for WGS 84 longitude and latitude: the layer's own,
// except for a CSV's LON/LAT (LONGITUDE/LATITUDE ...) columns, which hold WGS 84 degrees
// whatever a .prj beside the file says; X/Y columns take the .prj's CRS. `description` says
// which it is, for a report.
const OGRSpatialReference* SourceCrs(GDALDataset& dataset, OGRLayer& layer,
                                     std::string& description);

// The layer called `name`, or a failure listing the layers there are.
Result<OGRLayer*> LayerNamed(GDALDataset& dataset, const std::string& name,
                             const std::filesystem::path& path);

// Whether any layer holds or counts a feature (one its filter lets through); each is left
// rewound.
bool HasFeature(GDALDataset& dataset);

// The layers holding a point or multi-point feature, and with `vertices` a line (but for a GPX,
// whose route and track points layers hold the vertices of its lines already), in the
// dataset's order; for a dataset whose layers hold no feature at all, its first layer that may
// hold them; a failure saying so when there are none, and what the layers hold instead where
// that explains it (lines, or a CSV's coordinates in another form), or naming GDAL's reason
// when it could not read them. Layers of unknown geometry type are read until such a feature
// turns up, except in a dataset that reads all its layers at once, where that would mean
// reading the whole file: there the layers' declared types count. Every layer is left rewound.
Result<std::vector<OGRLayer*>> PointLayers(GDALDataset& dataset, const std::filesystem::path& path,
                                           bool vertices = false);

// Why a CSV gives no points although it has columns for them: they hold something other than
// decimal degrees (degrees and minutes, hemisphere letters, grid eastings and northings), said
// with an example value. Empty when that is not it, or `dataset` is no CSV.
std::string CsvCoordinateTrouble(GDALDataset& dataset);

// Calls `each` with every feature of `layers` and its layer, until `each` fails: layer after
// layer, or, where the dataset reads all its layers in one pass over the file (OpenStreetMap),
// in the order the file holds them, so that no layer's features pile up while another is read.
Status ForEachFeature(GDALDataset& dataset, const std::vector<OGRLayer*>& layers,
                      const std::function<Status(OGRLayer&, const OGRFeature&)>& each);

// Point or multi-point, whatever the dimensions.
bool IsPointType(OGRwkbGeometryType type);
// A curve (a line or a track) or a multi-curve, whatever the dimensions.
bool IsLineType(OGRwkbGeometryType type);

}  // namespace tarvelin::geodata
