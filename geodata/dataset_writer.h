#pragma once

#include <gdal_priv.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/status.h"
#include "geodata/export_drivers.h"
#include "geodata/feature_export.h"
#include "gis_writers/feature_writer.h"
#include "point_list/point_source.h"

namespace tarvelin::geodata {

// The features of a point list or of a package (as `report` says), as a format of `style` holds
// them, into `writer`.
Status WriteFeatures(const PointInput& source, FeatureWriter& writer, const DriverStyle& style,
                     const std::function<void(int)>& progress, const ExtraFields& extra,
                     ExportReport& report);

// The features into the dataset GDAL's `driver` creates under `name`, with a layer `layerName`,
// as the format's style asks. Fails, naming `out` and GDAL's reason, when anything failed;
// `report` then gets GDAL's warnings.
Status WriteDataset(const std::string& name, const std::string& layerName, const PointInput& source,
                    const std::filesystem::path& out, GDALDriver& driver,
                    const std::function<void(int)>& progress, const ExtraFields& extra,
                    ExportReport& report);

}  // namespace tarvelin::geodata
