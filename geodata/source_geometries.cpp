/*
 * Walks a source's geometries in two phases: first each layer gets its transformation, then the
 * features stream through the caller's function. A memory watch and GDAL's captured errors can
 * each turn the walk into a failure.
 */
#include "geodata/source_geometries.h"

#include <cpl_conv.h>

#include <map>
#include <string>
#include <vector>

#include "geodata/gdal_errors.h"
#include "geodata/read_budget.h"
#include "geodata/vector_source.h"
#include "io/file_io.h"

namespace tarvelin::geodata {

Status ForEachGeometry(
    const std::filesystem::path& path, std::uint64_t maxMemoryMb,
    const std::function<Status(const OGRGeometry&, const LonLatTransform&)>& each,
    const DriverChoice& choice) {
    // Set before the opening and held until the return, when the former value comes back; false
    // lets it override a value already set.
    const CPLConfigOptionSetter noAttributes("ATTRIBUTES_SKIP", "YES", false);
    const Result<GDALDatasetUniquePtr> opened = OpenVectorSource(path, maxMemoryMb, choice);
    if (!opened) {
        return opened.Failure();
    }
    GDALDataset& dataset = **opened;
    GdalErrorCapture capture;
    std::vector<OGRLayer*> layers;
    std::map<const OGRLayer*, LonLatTransform> transforms;
    for (OGRLayer* layer : dataset.GetLayers()) {
        std::string crs;
        // Done for every layer before the first feature, so an unusable CRS fails before `each`
        // has been called.
        if (Status known = transforms[layer].Init(SourceCrs(dataset, *layer, crs)); !known) {
            return Status::Error(PathError("Cannot read", path, known.Message()));
        }
        layers.push_back(layer);
    }
    MemoryWatch memory(maxMemoryMb);
    Status walked =
        ForEachFeature(dataset, layers, [&](OGRLayer& layer, const OGRFeature& feature) {
            if (memory.Exceeded()) {
                return Status::Error(
                    PathError("Cannot read", path, OverBudget(memory.Taken(), maxMemoryMb)));
            }
            const OGRGeometry* geometry = feature.GetGeometryRef();
            // A feature without geometry is passed over, and the walk goes on.
            return geometry != nullptr ? each(*geometry, transforms.at(&layer)) : Status();
        });
    // GDAL ends a layer on an error as it does at its last feature, so a walk that went well may
    // have been cut short. A failure of the walk itself goes first.
    if (walked && capture.Failed()) {
        return Status::Error(PathError("Cannot read", path, capture.Reason()));
    }
    return walked;
}

}  // namespace tarvelin::geodata
