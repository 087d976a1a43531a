#pragma once

#include <ogr_spatialref.h>

#include <memory>
#include <string>

#include "core/status.h"

namespace tarvelin::geodata {

// WGS 84 in degrees, longitude first whatever the authority says.
OGRSpatialReference Wgs84();

// "WGS 84 / Pseudo-Mercator (EPSG:3857)", the name and authority code of a CRS as a report
// gives it; for none, that WGS 84 longitude and latitude are assumed.
std::string DescribeCrs(const OGRSpatialReference* crs);

// Turns a layer's coordinates into WGS 84 longitude and latitude. A layer without a CRS, or in
// WGS 84 already, passes through untouched, so its doubles stay exactly as they were read.
class LonLatTransform {
  public:
    // Fails, giving PROJ's reason, when no transformation exists.
    Status Init(const OGRSpatialReference* source);
    bool IsIdentity() const { return !transformation_; }
    // False when the point cannot be transformed.
    bool Apply(double& x, double& y) const;

  private:
    std::unique_ptr<OGRCoordinateTransformation> transformation_;
};

}  // namespace tarvelin::geodata
