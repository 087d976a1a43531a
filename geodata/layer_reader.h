#pragma once

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/status.h"
#include "geodata/field_roles.h"
#include "geodata/gdal_errors.h"
#include "geodata/import_geometries.h"
#include "geodata/import_progress.h"
#include "geodata/layer_fields.h"
#include "geodata/line_writer.h"
#include "geodata/list_lines.h"
#include "geodata/lon_lat.h"
#include "geodata/point_import.h"

namespace tarvelin::geodata {

// Reads the point features of the layers into `out`, which is written out in blocks.
class LayerReader {
  public:
    LayerReader(const std::filesystem::path& source, ListSink& out, DefaultCounts& defaultCounts,
                ImportProgress& progress, ImportReport& report, GdalErrorCapture& capture)
        : source_(source),
          out_(out),
          defaultCounts_(defaultCounts),
          progress_(progress),
          report_(report),
          capture_(capture) {}

    // Readies `layer` to be read: its fields, its filter and its CRS.
    Status Begin(GDALDataset& dataset, OGRLayer& layer, const ImportOptions& options);
    // The same for a layer whose coordinates are in `crs` (null: WGS 84), which `description`
    // names for the report.
    Status Begin(OGRLayer& layer, const OGRSpatialReference* crs, const std::string& description,
                 const ImportOptions& options);

    // Finds the fields again, for a layer whose definition gained some since it was begun.
    Status FindFieldsAgain(const OGRLayer& layer, const ImportOptions& options);

    // Reads `feature` of `layer`: its points as lines, or it counted as skipped.
    Status Read(OGRLayer& layer, const OGRFeature& feature, const ImportOptions& options);
    // Counts a feature of `layer` that gives no point, of `kind`, as Read would.
    void Skip(const OGRLayer& layer, GeometryKind kind);

    // The layers read, with their counts, in the order they were begun.
    void Report() const;

    // Writes out the lines gathered so far.
    void Flush();

    // What the import changed over all layers, in `report`'s changes.
    void ReportChanges();

  private:
    struct LayerState {
        OGRLayer* layer = nullptr;
        LayerFields fields;
        LonLatTransform toLonLat;
        std::unique_ptr<LineWriter> writer;  // refers to `fields`
        std::uint64_t features = 0;          // read so far, filtered out by --where or not
        std::uint64_t points = 0;
    };

    // Features come layer after layer, or all mixed where a driver reads its layers in one pass.
    LayerState& StateOf(const OGRLayer& layer);
    // The number of the next feature of `state`'s layer, counted in the progress.
    std::uint64_t Count(LayerState& state);

    Status WritePoint(LayerState& state, const OGRPoint& point);

    const std::filesystem::path& source_;
    ListSink& out_;
    DefaultCounts& defaultCounts_;
    ImportProgress& progress_;
    ImportReport& report_;
    GdalErrorCapture& capture_;
    std::vector<std::unique_ptr<LayerState>> layers_;
    LayerState* current_ = nullptr;
    ReplacedIds replacedIds_;
    std::string lines_;
    std::uint64_t number_ = 0;  // features read, over all layers
};

}  // namespace tarvelin::geodata
