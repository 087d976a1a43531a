#include "gis_reader/extract_points.h"

#include <malloc.h>

#include "osm/camera_extract.h"

namespace tarvelin::gis_reader {

Status ReadExtractPoints(const std::filesystem::path& source, geodata::ListSink& out,
                         const geodata::ImportOptions& options, geodata::ImportReport& report) {
    report = {};
    // libosmium's decoding threads allocate a buffer for each block of the extract, and this
    // thread frees it: handing that memory back to the kernel each time and faulting it in
    // afresh costs more than the decoding. What the blocks in flight hold stays for reuse.
    static_cast<void>(mallopt(M_MMAP_THRESHOLD, 32 << 20));
    static_cast<void>(mallopt(M_TRIM_THRESHOLD, 512 << 20));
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
