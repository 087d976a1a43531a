/*
 * Turns what the user named into a tile source: text with "://" is parsed as a server template and
 * becomes a ServerTiles, anything else is opened as an MBTiles file. A failure of either is passed
 * on unchanged.
 */
#include "tiles/tile_source.h"

#include "tiles/mbtiles_file.h"
#include "tiles/server_tiles.h"

namespace tarvelin::tiles {

Result<std::unique_ptr<TileSource>> OpenTileSource(
    std::string_view named, const std::optional<std::string>& attribution,
    const std::optional<std::filesystem::path>& cacheFolder) {
    if (NamesTileServer(named)) {
        Result<TileServer> server = ParseTileServer(named, attribution);
        if (!server) {
            return server.Failure();
        }
        return std::unique_ptr<TileSource>(
            std::make_unique<ServerTiles>(std::move(*server), cacheFolder));
    }
    Result<std::unique_ptr<MbtilesFile>> file = MbtilesFile::Open(named, attribution);
    if (!file) {
        return file.Failure();
    }
    return std::unique_ptr<TileSource>(std::move(*file));
}

}  // namespace tarvelin::tiles
