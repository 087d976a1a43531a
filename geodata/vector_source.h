#pragma once

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <filesystem>
#include <string>

namespace tarvelin::geodata {

// Registers GDAL's drivers once per process.
void RegisterDrivers();

// Opens anything OGR reads as vector data, read-only. A CSV is opened so that columns named
// like coordinates (X/Y, LON/LAT, LONGITUDE/LATITUDE ...) give point geometries. Null, with
// `error` naming the file and GDAL's reason, when GDAL cannot open it.
GDALDatasetUniquePtr OpenVectorSource(const std::filesystem::path& path, std::string& error);

// The layer called `name`, or null with `error` listing the layers there are.
OGRLayer* LayerNamed(GDALDataset& dataset, const std::string& name,
                     const std::filesystem::path& path, std::string& error);

// The first layer holding a point or multi-point feature (for GPX the waypoints, when there
// are any), or null with `error` saying so. Layers of unknown geometry type are read until a
// point turns up; every layer is left rewound.
OGRLayer* FirstPointLayer(GDALDataset& dataset, const std::filesystem::path& path,
                          std::string& error);

// Point or multi-point, whatever the dimensions.
bool IsPointType(OGRwkbGeometryType type);

}  // namespace tarvelin::geodata
