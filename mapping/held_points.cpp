/*
 * Load() reads the source once into parallel arrays, one entry a point in the source's order, and
 * Read() replays them by index without touching the source. Labels() goes back to the source and
 * matches its points to the arrays by that same number.
 */
#include "mapping/held_points.h"

#include "mapping/map_drawing.h"

namespace tarvelin {

Result<std::unique_ptr<HeldPoints>> HeldPoints::Load(std::unique_ptr<MapSource> source,
                                                     const std::atomic<bool>& stop) {
    std::unique_ptr<HeldPoints> held(new HeldPoints(std::move(source)));
    held->source_->StopOn(&stop);
    const Status read = held->source_->Read(MapDetail::kLabels, [&](const MapPoint& point) {
        // The extent comes first, as Add() decides by an onMap that already counts this point.
        held->extent_.Add(point);
        held->Add(point);
    });
    held->source_->StopOn(nullptr);
    if (!read) {
        return read;
    }
    return held;
}

void HeldPoints::Add(const MapPoint& point) {
    lat_.push_back(point.lat);
    lon_.push_back(point.lon);
    type_.push_back(point.type);
    if (extent_.onMap > kVectorPoints) {
        if (!angleEnds_.empty()) {
            // Swapping with an empty vector gives the memory back, which clear() would not. It
            // happens once, as angleEnds_ is empty from then on.
            std::vector<std::uint8_t>().swap(halfAngles_);
            std::vector<std::uint32_t>().swap(angleEnds_);
            std::vector<std::int32_t>().swap(ids_);
            std::vector<std::uint8_t>().swap(speeds_);
        }
        return;
    }
    halfAngles_.insert(halfAngles_.end(), point.halfAngles.begin(), point.halfAngles.end());
    angleEnds_.push_back(static_cast<std::uint32_t>(halfAngles_.size()));
    ids_.push_back(point.id);
    speeds_.push_back(point.speed);
}

Result<std::vector<PointLabel>> HeldPoints::Labels(const std::vector<std::uint64_t>& ordinals,
                                                   const std::atomic<bool>& stop) {
    std::vector<PointLabel> labels;
    std::size_t next = 0;
    std::uint64_t ordinal = 0;
    source_->StopOn(&stop);
    const Status read = source_->Read(MapDetail::kLabels, [&](const MapPoint& point) {
        const std::uint64_t number = ordinal++;
        // `next` moves on only at a match, so a repeated or descending ordinal would block all
        // that follow it.
        if (next == ordinals.size() || ordinals[next] != number) {
            return;
        }
        ++next;
        // The file may have changed since Load(), so a point that differs is passed over and the
        // result can be shorter than `ordinals`.
        if (number < Count() && point.lat == lat_[number] && point.lon == lon_[number] &&
            point.type == type_[number]) {
            labels.push_back(PointLabel::Of(point));
        }
    });
    source_->StopOn(nullptr);
    if (!read) {
        return read;
    }
    return labels;
}

Status HeldPoints::Read(MapDetail detail, const Visit& visit) {
    // The sizes differ once Add() has dropped the headings; points then come with place and type
    // only, whatever detail is asked.
    const bool headings = detail >= MapDetail::kHeadings && angleEnds_.size() == Count();
    MapPoint point;
    for (std::size_t i = 0; i < lat_.size(); ++i) {
        if (StopRaisedAt(i, StopFlag())) {
            return Status::Stopped();
        }
        point.lat = lat_[i];
        point.lon = lon_[i];
        point.type = type_[i];
        if (headings) {
            // With ends {2, 3}, point 0 has angles 0 and 1, and point 1 has angle 2 alone.
            const std::uint32_t begin = i == 0 ? 0 : angleEnds_[i - 1];
            point.halfAngles = std::span(halfAngles_.data() + begin, angleEnds_[i] - begin);
            point.id = ids_[i];
            point.speed = speeds_[i];
        }
        visit(point);
    }
    return {};
}

}  // namespace tarvelin
