/*
 * Looks up the installed reader and hands the whole request on to it; when the lookup fails, that
 * failure is returned and `lines` is left as it was.
 */
#include "geodata/basemap_input.h"

#include "geodata/module_loader.h"
#include "gis_reader/reader_process.h"

namespace tarvelin::geodata {

Status ReadBasemapInput(const std::filesystem::path& path, std::vector<Polyline>& lines,
                        std::uint64_t maxMemoryMb, std::string& secondDriver) {
    const Result<std::filesystem::path> reader = InstalledReader();
    if (!reader) {
        return reader.Failure();
    }
    return gis_reader::ReadBasemapInReaderProcess(*reader, path, lines, maxMemoryMb, secondDriver);
}

}  // namespace tarvelin::geodata
