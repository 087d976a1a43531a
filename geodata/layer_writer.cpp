/*
 * Writes points as features of a GDAL layer. Begin must come first, as it creates the fields and
 * the one feature object that the points share; for each point the caller then sets its fields and
 * calls Write. Values stay in that object from one point to the next, so a field without a value
 * has to be unset.
 */
#include "geodata/layer_writer.h"

namespace tarvelin::geodata {

namespace {

OGRFieldType OgrType(FieldType type) {
    switch (type) {
        case FieldType::kInteger:
            return OFTInteger;
        case FieldType::kInteger64:
            return OFTInteger64;
        case FieldType::kReal:
            return OFTReal;
        case FieldType::kText:
            break;
    }
    return OFTString;
}

}  // namespace

Status LayerWriter::Begin(const std::vector<FieldSpec>& fields) {
    indices_.clear();
    for (const FieldSpec& spec : fields) {
        OGRFieldDefn field(spec.name, OgrType(spec.type));
        field.SetWidth(spec.width);
        if (layer_.CreateField(&field) != OGRERR_NONE) {
            return Status::Error(std::string("Cannot create the field \"") + spec.name +
                                 "\": " + capture_.Reason());
        }
        indices_.push_back(layer_.GetLayerDefn()->GetFieldIndex(spec.name));
    }
    // Made after the fields, as a feature takes its layout from the definition.
    feature_.reset(OGRFeature::CreateFeature(layer_.GetLayerDefn()));
    return {};
}

Status LayerWriter::Write(double lon, double lat) {
    point_.setX(lon);
    point_.setY(lat);
    feature_->SetGeometry(&point_);
    // A driver may store the id it gave in the feature; cleared, the next point gets a new one.
    feature_->SetFID(OGRNullFID);
    if (layer_.CreateFeature(feature_.get()) != OGRERR_NONE) {
        return Status::Error(capture_.Reason());
    }
    return {};
}

}  // namespace tarvelin::geodata
