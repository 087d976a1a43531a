/*
 * Names coordinate systems for reports and converts points to WGS 84 with longitude first.
 * LonLatTransform::Init prepares the conversion for one source, and Apply then runs it on single
 * points in place; where Init found none to be needed, Apply leaves the point untouched and
 * succeeds.
 */
#include "geodata/lon_lat.h"

#include "geodata/gdal_errors.h"

namespace tarvelin::geodata {

OGRSpatialReference Wgs84() {
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return wgs84;
}

std::string DescribeCrs(const OGRSpatialReference* crs) {
    if (crs == nullptr) {
        return "none given: taken as WGS 84 longitude and latitude";
    }
    std::string text = crs->GetName() != nullptr ? crs->GetName() : "unnamed";
    // A .prj rarely carries its code: PROJ's database finds it.
    const auto release = [](OGRSpatialReference* found) { found->Release(); };
    // FindBestMatch hands over a counted reference, which this deleter gives back on return.
    std::unique_ptr<OGRSpatialReference, decltype(release)> match(nullptr, release);
    if (crs->GetAuthorityCode(nullptr) == nullptr) {
        match.reset(crs->FindBestMatch());
    }
    const OGRSpatialReference& identified = match ? *match : *crs;
    const char* authority = identified.GetAuthorityName(nullptr);
    const char* code = identified.GetAuthorityCode(nullptr);
    if (authority != nullptr && code != nullptr) {
        text += std::string(" (") + authority + ":" + code + ")";
    }
    return text;
}

Status LonLatTransform::Init(const OGRSpatialReference* source) {
    transformation_.reset();
    if (source == nullptr) {
        return {};
    }
    // The source is const, so a copy takes the axis order. It is set before IsSame, which compares
    // the axis mapping too.
    OGRSpatialReference from(*source);
    from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const OGRSpatialReference to = Wgs84();
    if (from.IsSame(&to)) {
        return {};
    }
    // Stands before the call so that it catches what is reported there.
    GdalErrorCapture capture;
    transformation_.reset(OGRCreateCoordinateTransformation(&from, &to));
    if (!transformation_) {
        return Status::Error("no transformation to WGS 84: " + capture.Reason());
    }
    return {};
}

bool LonLatTransform::Apply(double& x, double& y) const {
    return !transformation_ || transformation_->Transform(1, &x, &y) == TRUE;
}

}  // namespace tarvelin::geodata
