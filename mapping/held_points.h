#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapping/city_details.h"
#include "mapping/map_extent.h"
#include "mapping/map_source.h"

namespace tarvelin {

// A map source read once and held in a compact form (latitude, longitude and type: nine bytes
// a point; the headings, ids and speeds only while no more than kVectorPoints land on the map,
// as DrawMap draws them only then), so that a window can draw it again for every view without
// reading and splitting the file each time. Describe() asks the file itself.
class HeldPoints : public MapSource {
  public:
    // Reads every point of `source` once. Fails when it cannot be read, and with
    // Status::Stopped() when `stop` was raised meanwhile.
    static Result<std::unique_ptr<HeldPoints>> Load(std::unique_ptr<MapSource> source,
                                                    const std::atomic<bool>& stop);

    Status Read(MapDetail detail, const Visit& visit) override;
    std::string Date() const override { return source_->Date(); }
    bool HoldsRecords() const override { return source_->HoldsRecords(); }
    const MapExtent* KnownExtent() const override { return &extent_; }
    Result<std::string> Describe(std::uint64_t ordinal, const std::atomic<bool>& stop) override {
        return source_->Describe(ordinal, stop);
    }

    std::uint64_t Count() const { return lat_.size(); }
    // The labels of the points numbered `ordinals` (ascending), as the file holds them now: one
    // pass over it, up to its last point. A point the file no longer holds as it was read
    // gets none. Fails as Read() does, with Status::Stopped() once `stop` is raised.
    Result<std::vector<PointLabel>> Labels(const std::vector<std::uint64_t>& ordinals,
                                           const std::atomic<bool>& stop);

  private:
    explicit HeldPoints(std::unique_ptr<MapSource> source) : source_(std::move(source)) {}
    void Add(const MapPoint& point);

    std::unique_ptr<MapSource> source_;
    std::vector<std::int32_t> lat_;
    std::vector<std::int32_t> lon_;
    std::vector<std::uint8_t> type_;
    // Point i's half angles are halfAngles_[angleEnds_[i - 1] .. angleEnds_[i]); these and the
    // ids and speeds are empty once there are too many points for them to be drawn.
    std::vector<std::uint8_t> halfAngles_;
    std::vector<std::uint32_t> angleEnds_;
    std::vector<std::int32_t> ids_;
    std::vector<std::uint8_t> speeds_;
    MapExtent extent_;
};

}  // namespace tarvelin
