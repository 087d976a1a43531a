#pragma once

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "core/status.h"
#include "geodata/export_drivers.h"
#include "geodata/gdal_errors.h"
#include "geodata/list_texts.h"

namespace tarvelin::geodata {

struct FieldSpec {
    const char* name;
    OGRFieldType type;
    int width = 0;  // 0: the driver's default
};

// Feeds the features of one kind to the layer, reusing one feature object. Drivers may put
// fields of their own first (GPX has a fixed schema), so values are set by the index each field
// got, in the order of the specs.
class FeatureSink {
  public:
    Status Init(OGRLayer& layer, const std::vector<FieldSpec>& specs, const DriverStyle& style,
                const GdalErrorCapture& capture) {
        layer_ = &layer;
        std::vector<FieldSpec> all = specs;
        if (style.nameField != nullptr) {
            all.push_back({style.nameField, OFTString});
            all.push_back({style.descriptionField, OFTString});
        }
        for (const FieldSpec& spec : all) {
            OGRFieldDefn field(spec.name, spec.type);
            field.SetWidth(spec.width);
            if (layer.CreateField(&field) != OGRERR_NONE) {
                return Status::Error(std::string("Cannot create the field \"") + spec.name +
                                     "\": " + capture.Reason());
            }
            indices_.push_back(layer.GetLayerDefn()->GetFieldIndex(spec.name));
        }
        named_ = style.nameField != nullptr;
        feature_.reset(OGRFeature::CreateFeature(layer.GetLayerDefn()));
        return {};
    }

    template <typename Value>
    void Set(std::size_t spec, Value value) {
        feature_->SetField(indices_[spec], value);
    }
    void Unset(std::size_t spec) { feature_->UnsetField(indices_[spec]); }

    // A slot's text as StoredText stores it, copied only where it needs the quotes.
    void SetText(std::size_t spec, std::string_view text, bool typedByReader) {
        if (NeedsQuotes(text, typedByReader)) {
            Set(spec, StoredText(text, typedByReader).c_str());
        } else {
            Set(spec, Terminated(text));
        }
    }

    // A coordinate's text, where the geometry alone would not give it back, or `needed` anyway
    // (a position beyond the globe, which KML and GPX hold only wrapped).
    void SetCoordinateText(std::size_t spec, std::string_view text, bool needed,
                           bool typedByReader) {
        if (needed || !GeometryGivesBack(text)) {
            SetText(spec, text, typedByReader);
        } else {
            Unset(spec);
        }
    }

    bool Named() const { return named_; }
    void SetName(std::string_view name, const std::string& description) {
        feature_->SetField(indices_[indices_.size() - 2], Terminated(name));
        feature_->SetField(indices_.back(), description.c_str());
    }

    // Fails, naming the feature and GDAL's reason, when the layer refused it.
    Status Write(double lon, double lat, const GdalErrorCapture& capture) {
        point_.setX(lon);
        point_.setY(lat);
        feature_->SetGeometry(&point_);
        feature_->SetFID(OGRNullFID);
        if (layer_->CreateFeature(feature_.get()) != OGRERR_NONE) {
            return Status::Error("Cannot write feature " + DecimalText(written_ + 1) + ": " +
                                 capture.Reason());
        }
        ++written_;
        return {};
    }

    std::uint64_t Written() const { return written_; }

  private:
    // GDAL takes C strings; the slots are views. GDAL copies the text, so one scratch serves.
    const char* Terminated(std::string_view text) {
        scratch_.assign(text);
        return scratch_.c_str();
    }

    OGRLayer* layer_ = nullptr;
    std::vector<int> indices_;
    bool named_ = false;
    OGRFeatureUniquePtr feature_;
    OGRPoint point_;
    std::uint64_t written_ = 0;
    std::string scratch_;
};

}  // namespace tarvelin::geodata
