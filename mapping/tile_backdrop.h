#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/status.h"
#include "tiles/tile_image.h"
#include "tiles/tile_server.h"

namespace tarvelin {

// Street tiles under a map, drawn in Web Mercator. A command fetches what a picture needs
// before it is drawn; a window hands out what has come and fetches the rest meanwhile.
class TileBackdrop {
  public:
    virtual ~TileBackdrop() = default;
    virtual int DeepestZoom() const = 0;
    // Shown in the plot's corner; may be empty.
    virtual std::string Attribution() const = 0;
    // The tiles a picture shows, asked once before its points are drawn, so that they may come
    // meanwhile. A failure ends the drawing.
    virtual Status Want(const std::vector<tiles::TileKey>& keys) = 0;
    // A tile that came; null where none came (yet).
    virtual std::shared_ptr<const tiles::TileImage> Had(const tiles::TileKey& key) = 0;
};

}  // namespace tarvelin
