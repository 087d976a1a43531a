#include "geodata/feature_export.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "device/device_format.h"
#include "geodata/export_drivers.h"
#include "geodata/export_placement.h"
#include "geodata/export_sources.h"
#include "geodata/gdal_errors.h"
#include "geodata/lon_lat.h"

namespace tarvelin::geodata {

namespace {

namespace fs = std::filesystem;

bool Export(const fs::path& source, const fs::path& out, GDALDriver& driver,
            const std::function<void(int)>& progress, ExportReport& report, std::string& error) {
    report.package = GpsDataFormat().Sniff(source);
    const DriverStyle& style = StyleOf(driver);
    RemoveStaleTemporaries(out);
    const TemporaryDataset temporary(out);
    GdalErrorCapture capture;
    ExportSettings settings;

    const auto datasetOptions = NullTerminated(style.datasetOptions);
    GDALDatasetUniquePtr dataset(driver.Create(temporary.path.c_str(), 0, 0, 0, GDT_Unknown,
                                               const_cast<char**>(datasetOptions.data())));
    if (!dataset) {
        error = PathError("Cannot create", out, capture.Reason());
        temporary.Remove();
        return false;
    }
    OGRSpatialReference wgs84 = Wgs84();
    const auto layerOptions = NullTerminated(style.layerOptions);
    OGRLayer* layer = dataset->CreateLayer(out.stem().c_str(), &wgs84, wkbPoint,
                                           const_cast<char**>(layerOptions.data()));
    bool written = layer != nullptr;
    if (!written) {
        error = PathError("Cannot create a layer in", out, capture.Reason());
    } else {
        // One transaction where the format has them: a GeoPackage would commit every row.
        const bool transaction = dataset->StartTransaction() == OGRERR_NONE;
        written = report.package
                      ? WritePackage(source, *layer, style, progress, report, error, capture)
                      : WritePointList(source, *layer, style, progress, report, error, capture);
        if (transaction && written && dataset->CommitTransaction() != OGRERR_NONE) {
            error = PathError("Cannot write", out, capture.Reason());
            written = false;
        }
    }
    dataset.reset();
    if (written && capture.Failed()) {
        error = PathError("Cannot write", out, capture.Reason());
        written = false;
    }
    if (!written) {
        temporary.Remove();
        return false;
    }
    if (!temporary.Place(out, error)) {
        return false;
    }
    report.warnings = capture.Warnings();
    return true;
}

}  // namespace

ExportOutcome ExportFeatures(const fs::path& source, const fs::path& out, const std::string& format,
                             const std::function<void(int)>& progress, ExportReport& report,
                             std::string& error) {
    report = {};
    GDALDriver* driver = OutputDriver(out, format, error);
    if (driver == nullptr) {
        return ExportOutcome::kNoFormat;
    }
    report.driver = driver->GetDescription();
    return Export(source, out, *driver, progress, report, error) ? ExportOutcome::kWritten
                                                                 : ExportOutcome::kFailed;
}

}  // namespace tarvelin::geodata
