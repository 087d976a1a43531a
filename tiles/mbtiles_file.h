#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tiles/tile_source.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tarvelin::tiles {

// An MBTiles file of raster tiles: SQLite, opened read-only and immutable (nothing is written,
// not even a journal), with no extension loaded, the schema's own functions and views not
// trusted, and blobs bounded. Rows are counted from the south in the file (TMS) and turned to
// the XYZ order here.
class MbtilesFile : public TileSource {
  public:
    // Fails naming the file and the reason: not SQLite, no `tiles` table of the four columns,
    // vector tiles.
    static Result<std::unique_ptr<MbtilesFile>> Open(const std::filesystem::path& path,
                                                     const std::optional<std::string>& attribution);
    ~MbtilesFile() override;

    void Get(const std::vector<TileKey>& keys, const Got& got,
             const std::atomic<bool>* stop) override;
    int DeepestZoom() const override { return deepest_; }
    const std::string& Attribution() const override { return attribution_; }
    const std::string& Name() const override { return name_; }
    const std::string& Warning() const override { return warning_; }

  private:
    MbtilesFile() = default;
    Status Prepare(const std::optional<std::string>& attribution);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* tile_ = nullptr;
    std::string name_;
    std::string attribution_;
    std::string warning_;
    int deepest_ = kDeepestZoom;
};

}  // namespace tarvelin::tiles
