/*
 * Gets point-testable polygons in two steps: a reader process turns the vector file into plain
 * rings, then the geodata module prepares them. The first step to fail ends the call, and its
 * failure is returned as it came.
 */
#include "geodata/polygon_input.h"

#include "geodata/module_loader.h"
#include "gis_reader/reader_process.h"

namespace tarvelin::geodata {

Result<std::unique_ptr<PolygonAreas>> ReadPolygonInput(const std::filesystem::path& path,
                                                       std::uint64_t maxMemoryMb,
                                                       std::string& secondDriver) {
    const Result<std::filesystem::path> reader = InstalledReader();
    if (!reader) {
        return reader.Failure();
    }
    PolygonRings polygons;
    if (Status read = gis_reader::ReadPolygonsInReaderProcess(*reader, path, polygons, maxMemoryMb,
                                                              secondDriver);
        !read) {
        return read;
    }
    // Loaded only once the rings are there, so an unreadable file is reported before the module is
    // needed.
    const Result<const GeodataModule*> geodata = LoadGeodataModule();
    if (!geodata) {
        return geodata.Failure();
    }
    return (*geodata)->preparePolygonAreas(polygons, path);
}

}  // namespace tarvelin::geodata
