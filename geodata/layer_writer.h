#pragma once

#include <ogrsf_frmts.h>

#include <string>
#include <vector>

#include "geodata/gdal_errors.h"
#include "gis_writers/feature_writer.h"

namespace tarvelin::geodata {

// The features into a layer GDAL's driver writes, reusing one feature object. Drivers may put
// fields of their own first (GPX has a fixed schema), so values are set by the index each field
// got.
class LayerWriter : public FeatureWriter {
  public:
    LayerWriter(OGRLayer& layer, const GdalErrorCapture& capture)
        : layer_(layer), capture_(capture) {}

    Status Begin(const std::vector<FieldSpec>& fields) override;
    void SetText(std::size_t field, std::string_view text) override {
        // GDAL takes C strings and copies them, so one scratch serves.
        scratch_.assign(text);
        feature_->SetField(indices_[field], scratch_.c_str());
    }
    void SetInteger(std::size_t field, std::int64_t value) override {
        feature_->SetField(indices_[field], static_cast<GIntBig>(value));
    }
    void SetReal(std::size_t field, double value) override {
        feature_->SetField(indices_[field], value);
    }
    void Unset(std::size_t field) override { feature_->UnsetField(indices_[field]); }
    Status Write(double lon, double lat) override;

  private:
    OGRLayer& layer_;
    const GdalErrorCapture& capture_;
    std::vector<int> indices_;
    OGRFeatureUniquePtr feature_;
    OGRPoint point_;
    std::string scratch_;
};

}  // namespace tarvelin::geodata
