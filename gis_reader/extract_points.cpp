#include "gis_reader/extract_points.h"

#include "osm/camera_extract.h"

namespace tarvelin::gis_reader {

Status ReadExtractPoints(const std::filesystem::path& source, geodata::ListSink& out,
                         const geodata::ImportOptions& options, geodata::ImportReport& report) {
    report = {};
    Result<osm::CameraTypes> types = osm::CameraTypes::WithChanges(options.mapTypes);
    if (!types) {
        return types.Failure();
    }
    Result<osm::ExtractCameras> cameras =
        osm::ReadExtractCameras(source, {std::move(*types), options.progress});
    if (!cameras) {
        return cameras.Failure();
    }
    report.points = cameras->points;
    report.extractSummary = std::move(cameras->summary);
    report.extractRows = std::move(cameras->reportRows);
    if (Status opened = out.Open(); !opened) {
        return opened;
    }
    out.Write(geodata::ListHeaderLine());
    out.Write(cameras->lines);
    return out.Commit();
}

}  // namespace tarvelin::gis_reader
