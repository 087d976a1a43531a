#pragma once

#include <ogrsf_frmts.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/status.h"
#include "geodata/field_roles.h"
#include "geodata/layer_fields.h"
#include "point_list/point_list.h"

namespace tarvelin::geodata {

// A carriage return is data in a point list, also before the CR LF that ends a line.
bool HoldsListBreak(std::string_view text);

// The ids of the usual id fields that a point list cannot hold, which their features' numbers
// replace; the first feature is named.
class ReplacedIds {
  public:
    void Add(const std::string& where, const std::string& field);

    // One warning for them all, none when there were none.
    void Report(std::vector<std::string>& changes) const;

  private:
    std::uint64_t count_ = 0;
    std::string field_;
    std::string first_;
};

// The point list lines of one layer's features: the columns from the layer's fields, the
// coordinates from the points.
class LineWriter {
  public:
    LineWriter(std::string layerName, const LayerFields& fields, bool idNamed,
               DefaultCounts& defaultCounts, ReplacedIds& replacedIds)
        : layerName_(std::move(layerName)),
          fields_(fields),
          idNamed_(idNamed),
          defaultCounts_(defaultCounts),
          replacedIds_(replacedIds) {}

    // The columns of the feature `number` of all read and `inLayer` of its layer; a failure
    // when a value cannot stand in the list or two spellings of a field disagree.
    Status SetFeature(const OGRFeature& feature, std::uint64_t number, std::uint64_t inLayer);

    // One line for the point at `lon`, `lat`: the coordinates' own texts where the feature has
    // them and the point still lies there, else the shortest texts of the position.
    Status Append(double lon, double lat, std::string& out);

    std::string Where() const;

  private:
    Status Read(const OGRFeature& feature, const FieldSpellings& spellings,
                std::string& text) const;

    // `fromStored` tells whether the stored text was taken.
    static std::string CoordinateText(const std::string& stored, double coordinate, bool longitude,
                                      bool& fromStored);

    std::string layerName_;
    const LayerFields& fields_;
    bool idNamed_;
    DefaultCounts& defaultCounts_;
    ReplacedIds& replacedIds_;
    std::uint64_t inLayer_ = 0;
    FieldSlots slots_;
    std::string lonText_;
    std::string latText_;
    std::array<bool, kPointFieldCount> defaulted_{};
};

}  // namespace tarvelin::geodata
