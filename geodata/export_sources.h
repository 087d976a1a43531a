#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/status.h"
#include "geodata/export_drivers.h"
#include "geodata/feature_export.h"
#include "gis_writers/feature_writer.h"
#include "point_list/point_source.h"

namespace tarvelin::geodata {

// The features of a point list, one per point, or of a package, one per record, into `writer`,
// as a format of `style` holds them. Fails, naming the file and the reason, when the source
// cannot be read or a feature cannot be written.
Status WritePointList(const PointInput& source, FeatureWriter& writer, const DriverStyle& style,
                      const std::function<void(int)>& onProgress, const ExtraFields& extra,
                      ExportReport& report);
Status WritePackage(const std::filesystem::path& source, FeatureWriter& writer,
                    const DriverStyle& style, const std::function<void(int)>& onProgress,
                    ExportReport& report);

}  // namespace tarvelin::geodata
