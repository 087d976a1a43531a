#pragma once

#include <ogrsf_frmts.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/status.h"
#include "geodata/export_drivers.h"
#include "geodata/feature_export.h"
#include "geodata/gdal_errors.h"
#include "point_list/point_source.h"

namespace tarvelin::geodata {

// The features of a point list, one per point, or of a package, one per record, into `layer`.
// Fails, naming the file and the reason, when the source cannot be read or a feature cannot be
// written.
Status WritePointList(const PointInput& source, OGRLayer& layer, const DriverStyle& style,
                      const std::function<void(int)>& onProgress, const ExtraFields& extra,
                      ExportReport& report, GdalErrorCapture& capture);
Status WritePackage(const std::filesystem::path& source, OGRLayer& layer, const DriverStyle& style,
                    const std::function<void(int)>& onProgress, ExportReport& report,
                    GdalErrorCapture& capture);

}  // namespace tarvelin::geodata
