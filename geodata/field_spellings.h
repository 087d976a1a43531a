#pragma once

#include <ogrsf_frmts.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace tarvelin::geodata {

// The fields of a layer that spell one name: in any case, and with or without the "ogr_" that
// GDAL puts before the names of a GPX's extensions. A source may spell a name differently in
// different features (GeoJSON), and GDAL then gives the layer one field per spelling.
class FieldSpellings {
  public:
    // The spellings of the first of `names` the layer has any of; none when it has none.
    void Find(const OGRFeatureDefn& definition, const std::vector<std::string_view>& names);
    bool Empty() const { return indices_.empty(); }
    const std::vector<int>& Indices() const { return indices_; }
    // The name of the first spelling, for messages.
    const std::string& Name() const { return name_; }

    // The first non-empty value of the feature's spellings, empty when all are null or empty.
    // Fails, naming the fields and their values, when two non-empty ones differ.
    Status Text(const OGRFeature& feature, std::string& text) const;
    // Whether a spelling holds a real number that is not finite, given in `value`.
    bool NonFinite(const OGRFeature& feature, double& value) const;

  private:
    std::vector<int> indices_;
    std::string name_;
};

// A field's value as a text: numbers as the shortest plain decimal that reads back as the same
// value,
// everything else as GDAL gives it. Empty when the field is null or unset.
std::string FieldText(const OGRFeature& feature, int index);

}  // namespace tarvelin::geodata
