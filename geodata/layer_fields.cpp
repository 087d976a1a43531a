/*
 * Matches the columns of a point list to the fields of a GDAL layer and tells the driver which
 * fields it may leave out. FindFields fills a LayerFields from the layer's definition;
 * IgnoreOtherFields marks the field indices held there and lists the rest, so it has to run after
 * a search that succeeded.
 */
#include "geodata/layer_fields.h"

#include <string>
#include <vector>

#include "geodata/field_roles.h"

namespace tarvelin::geodata {

namespace {

std::string FieldList(const OGRFeatureDefn& definition) {
    std::string names;
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        // Fields id and name give: its fields are "id", "name".
        names += names.empty() ? "\"" : ", \"";
        names += definition.GetFieldDefn(i)->GetNameRef();
        names += "\"";
    }
    return names.empty() ? "it has no fields" : "its fields are " + names;
}

}  // namespace

Status FindFields(const OGRFeatureDefn& definition, std::string_view layer,
                  const ImportOptions& options, LayerFields& fields) {
    for (std::size_t role = 0; role < kPointFieldCount; ++role) {
        const std::string& named = options.fields[role];
        FieldSpellings& spellings = fields.roles[role];
        // With no field chosen the usual names are tried, and finding none of them is no error.
        if (named.empty()) {
            spellings.Find(definition, Roles()[role].names);
            continue;
        }
        // A chosen name is searched alone, without falling back to the usual ones, so a mistyped
        // one fails here.
        spellings.Find(definition, {named});
        if (spellings.Empty()) {
            return Status::Error("No field \"" + named + "\" in layer \"" + std::string(layer) +
                                 "\": " + FieldList(definition));
        }
    }
    // Both may stay empty: the coordinates then come from the geometry.
    fields.lonText.Find(definition, {kSlots[kLonit].field});
    fields.latText.Find(definition, {kSlots[kLatit].field});
    return {};
}

void IgnoreOtherFields(OGRLayer& layer, const LayerFields& fields) {
    const OGRFeatureDefn& definition = *layer.GetLayerDefn();
    std::vector<bool> used(static_cast<std::size_t>(definition.GetFieldCount()));
    for (const FieldSpellings* spellings : {&fields.lonText, &fields.latText}) {
        for (const int index : spellings->Indices()) {
            used[static_cast<std::size_t>(index)] = true;
        }
    }
    for (const FieldSpellings& spellings : fields.roles) {
        for (const int index : spellings.Indices()) {
            used[static_cast<std::size_t>(index)] = true;
        }
    }
    CPLStringList ignored;
    // The style is no field of the definition, so the loop below would not reach it.
    ignored.AddString("OGR_STYLE");
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) {
            ignored.AddString(definition.GetFieldDefn(static_cast<int>(i))->GetNameRef());
        }
    }
    // Only a saving: a driver that cannot ignore fields reads them all.
    layer.SetIgnoredFields(const_cast<const char**>(ignored.List()));
}

}  // namespace tarvelin::geodata
