#include "geodata/lon_lat.h"

#include "geodata/gdal_errors.h"

namespace tarvelin::geodata {

OGRSpatialReference Wgs84() {
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return wgs84;
}

bool LonLatTransform::Init(const OGRSpatialReference* source, std::string& error) {
    transformation_.reset();
    if (source == nullptr) {
        return true;
    }
    OGRSpatialReference from(*source);
    from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const OGRSpatialReference to = Wgs84();
    if (from.IsSame(&to)) {
        return true;
    }
    GdalErrorCapture capture;
    transformation_.reset(OGRCreateCoordinateTransformation(&from, &to));
    if (!transformation_) {
        error = "no transformation to WGS 84: " + capture.Reason();
        return false;
    }
    return true;
}

bool LonLatTransform::Apply(double& x, double& y) const {
    return !transformation_ || transformation_->Transform(1, &x, &y) == TRUE;
}

}  // namespace tarvelin::geodata
