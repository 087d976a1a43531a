/*
 * Sorts a feature's geometry into the kinds an import tells apart, and tallies the features whose
 * geometry gives it no points.
 */
#include "geodata/import_geometries.h"

#include "geodata/vector_source.h"

namespace tarvelin::geodata {

GeometryKind KindOf(const OGRGeometry* geometry) {
    if (geometry == nullptr || geometry->IsEmpty()) {
        return GeometryKind::kEmpty;
    }
    // Flattening drops the Z and M variants, so a point with a height sorts as a plain one does.
    const OGRwkbGeometryType type = wkbFlatten(geometry->getGeometryType());
    if (IsPointType(type)) {
        return GeometryKind::kPoints;
    }
    if (IsLineType(type)) {
        return GeometryKind::kLine;
    }
    if (OGR_GT_IsSurface(type) || OGR_GT_IsSubClassOf(type, wkbMultiSurface) ||
        OGR_GT_IsSubClassOf(type, wkbPolyhedralSurface)) {
        return GeometryKind::kPolygon;
    }
    return GeometryKind::kOther;
}

void CountSkipped(GeometryKind kind, std::uint64_t feature, SkippedFeatures& skipped) {
    switch (kind) {
        case GeometryKind::kLine:
            ++skipped.lines;
            break;
        case GeometryKind::kPolygon:
            ++skipped.polygons;
            break;
        case GeometryKind::kEmpty:
            ++skipped.empty;
            break;
        default:
            ++skipped.other;
            break;
    }
    // One list serves all kinds, so it holds the first five features skipped, whatever each of
    // them was.
    if (skipped.firstNumbers.size() < kSkippedIdsShown) {
        skipped.firstNumbers.push_back(feature);
    }
}

}  // namespace tarvelin::geodata
