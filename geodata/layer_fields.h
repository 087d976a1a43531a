#pragma once

#include <ogrsf_frmts.h>

#include <array>
#include <string_view>

#include "core/status.h"
#include "geodata/field_spellings.h"
#include "geodata/point_import.h"

namespace tarvelin::geodata {

// The fields of one layer for each column, and those an export writes with the coordinates'
// texts where the geometry alone would not give them back.
struct LayerFields {
    std::array<FieldSpellings, kPointFieldCount> roles;
    FieldSpellings lonText;
    FieldSpellings latText;
};

// The field for each column: the one an option names (which must exist), or the first of the
// column's usual names there is, each in all its spellings, in the fields of `definition`, the
// definition of the layer `layer`.
Status FindFields(const OGRFeatureDefn& definition, std::string_view layer,
                  const ImportOptions& options, LayerFields& fields);

// Spares the driver the fields and styles no column reads (a GPX has some twenty); a filter
// may need them, so only without one.
void IgnoreOtherFields(OGRLayer& layer, const LayerFields& fields);

}  // namespace tarvelin::geodata
