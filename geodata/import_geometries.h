#pragma once

#include <ogrsf_frmts.h>

#include <cstdint>
#include <memory>

#include "core/status.h"
#include "geodata/import_report.h"

namespace tarvelin::geodata {

// What an import makes of a feature's geometry: points, a line (points with --vertices), or
// something it skips and counts.
enum class GeometryKind { kPoints, kLine, kPolygon, kEmpty, kOther };

GeometryKind KindOf(const OGRGeometry* geometry);

// Counts the feature numbered `feature` in its layer as skipped for its `kind`.
void CountSkipped(GeometryKind kind, std::uint64_t feature, SkippedFeatures& skipped);

// Calls `write` with each point of a point or a multi-point, or each vertex of a line, a
// multi-line or a collection of them, in order, until one fails.
template <typename Write>
Status ForEachVertex(const OGRGeometry& geometry, const Write& write) {
    const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    if (type == wkbPoint) {
        return write(*geometry.toPoint());
    }
    if (OGR_GT_IsCurve(type)) {
        const std::unique_ptr<OGRPointIterator> vertices(geometry.toCurve()->getPointIterator());
        for (OGRPoint vertex; vertices->getNextPoint(&vertex);) {
            if (Status written = write(vertex); !written) {
                return written;
            }
        }
        return {};
    }
    for (const OGRGeometry* part : *geometry.toGeometryCollection()) {
        if (Status written = ForEachVertex(*part, write); !written) {
            return written;
        }
    }
    return {};
}

}  // namespace tarvelin::geodata
