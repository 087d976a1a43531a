/*
 * Creates a GDAL dataset with one WGS 84 point layer and fills it from a point list or a package.
 * WriteDataset starts the error capture and the export settings before GDAL does any work, then
 * opens dataset, layer and perhaps a transaction, and WriteFeatures sends the features through the
 * LayerWriter. The ending has a fixed order: commit, close, then look at what was captured.
 */
#include "geodata/dataset_writer.h"

#include <ogrsf_frmts.h>

#include "geodata/export_sources.h"
#include "geodata/gdal_errors.h"
#include "geodata/layer_writer.h"
#include "geodata/lon_lat.h"
#include "io/file_io.h"

namespace tarvelin::geodata {

Status WriteFeatures(const PointInput& source, FeatureWriter& writer, const DriverStyle& style,
                     const std::function<void(int)>& progress, const ExtraFields& extra,
                     ExportReport& report) {
    return report.package ? WritePackage(source.Path(), writer, style, progress, report)
                          : WritePointList(source, writer, style, progress, extra, report);
}

Status WriteDataset(const std::string& name, const std::string& layerName, const PointInput& source,
                    const std::filesystem::path& out, GDALDriver& driver,
                    const std::function<void(int)>& progress, const ExtraFields& extra,
                    ExportReport& report) {
    const DriverStyle& style = StyleOf(driver);
    GdalErrorCapture capture;
    ExportSettings settings;
    const auto datasetOptions = NullTerminated(style.datasetOptions);
    // No width, height or bands and an unknown pixel type ask for a dataset that holds vector
    // layers only.
    GDALDatasetUniquePtr dataset(driver.Create(name.c_str(), 0, 0, 0, GDT_Unknown,
                                               const_cast<char**>(datasetOptions.data())));
    if (!dataset) {
        return Status::Error(PathError("Cannot create", out, capture.Reason()));
    }
    OGRSpatialReference wgs84 = Wgs84();
    const auto layerOptions = NullTerminated(style.layerOptions);
    OGRLayer* layer = dataset->CreateLayer(layerName.c_str(), &wgs84, wkbPoint,
                                           const_cast<char**>(layerOptions.data()));
    Status written;
    if (layer == nullptr) {
        written = Status::Error(PathError("Cannot create a layer in", out, capture.Reason()));
    } else {
        // One transaction where the format has real ones: a GeoPackage would commit every row.
        // Emulated ones (OpenFileGDB) would copy the whole dataset.
        const bool transaction =
            dataset->TestCapability(ODsCTransactions) && dataset->StartTransaction() == OGRERR_NONE;
        // The writer refers to a layer that the dataset owns; its scope ends before the dataset is
        // closed.
        LayerWriter writer(*layer, capture);
        written = WriteFeatures(source, writer, style, progress, extra, report);
        // Only a complete run is committed, and a failed commit replaces the success so far.
        if (transaction && written && dataset->CommitTransaction() != OGRERR_NONE) {
            written = Status::Error(PathError("Cannot write", out, capture.Reason()));
        }
    }
    // Closing makes the driver write what it still holds. The reset returns no status, so an error
    // there shows only in the capture, which is why the check follows it. An earlier failure keeps
    // its own, more exact message.
    dataset.reset();
    if (written && capture.Failed()) {
        written = Status::Error(PathError("Cannot write", out, capture.Reason()));
    }
    if (written) {
        report.warnings = capture.Warnings();
    }
    return written;
}

}  // namespace tarvelin::geodata
