#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/status.h"
#include "point_list/point_source.h"

namespace tarvelin {

struct MapExtent;

// What a pass needs of each point; each level includes the one before.
enum class MapDetail {
    kPlaces,    // lat and lon
    kTypes,     // and type
    kHeadings,  // and halfAngles
    kLabels,    // and id and speed
    kFields,    // and fields
};

// What the file holds for a point, as MapSource::Describe() names it.
struct PointFields {
    std::string_view unit;  // "line", "point" (a GIS file's, which are numbered) or "record"
    std::uint64_t number = 0;
    std::span<const std::string_view> labels;
    std::span<const std::string_view> values;  // one for each label
};

// "line 3: IDX 1, LON 113.9, ...": the unit, the number and each label with its value.
std::string DescriptionText(const PointFields& fields);

// One point as the package carries it: the full values of the companion record. The main
// record keeps only the low 24 bits of lat and lon (see FitsIn24Bits).
struct MapPoint {
    std::int32_t lat = 0;   // degrees x 100000
    std::int32_t lon = 0;   // degrees x 100000
    std::uint8_t type = 0;  // not read for MapDetail::kPlaces
    // One per row of the point, as stored: the device reads twice this as the heading.
    std::span<const std::uint8_t> halfAngles;
    std::int32_t id = 0;
    std::uint8_t speed = 0;               // tens
    const PointFields* fields = nullptr;  // for MapDetail::kFields only
};

// How often a long pass over a source's points looks at its stop flag.
constexpr std::uint64_t kStopCheckEvery = 1 << 16;

// Whether a pass that has come to its point `visited` gives up: `stop` (null: never) is
// looked at every kStopCheckEvery points. A pass that gives up returns Status::Stopped().
inline bool StopRaisedAt(std::uint64_t visited, const std::atomic<bool>* stop) {
    return visited % kStopCheckEvery == 0 && stop != nullptr && stop->load();
}

// A point list or a package, read afresh on every pass so that memory does not grow with the
// file.
class MapSource {
  public:
    using Visit = std::function<void(const MapPoint&)>;

    virtual ~MapSource() = default;
    // Every point in file order, with the fields `detail` asks for. Fails, naming the file and
    // the reason, when the file cannot be read (for a package: when its layout is broken), and
    // with Status::Stopped() once the flag StopOn() names is raised.
    virtual Status Read(MapDetail detail, const Visit& visit) = 0;
    // Read() gives up once `stop` is raised; null: never.
    void StopOn(const std::atomic<bool>* stop) { stop_ = stop; }
    // A package's header date as eight digits; empty for a point list.
    virtual std::string Date() const { return {}; }
    // True for a package, whose points are its records (a point of mode "0" is nine of them).
    virtual bool HoldsRecords() const { return false; }
    // The extent of points held in memory, whose pass to draw costs little and needs no pass
    // before it; null for a source that is read afresh on every pass.
    virtual const MapExtent* KnownExtent() const { return nullptr; }
    // The point that Read() visits as number `ordinal` (from 0), as the file holds it: a
    // list's line number (a GIS file's: the point's number) and its seven fields, or a
    // package's record number and its values.
    // Fails when the file cannot be read or no longer holds that point, and with
    // Status::Stopped() once `stop` is raised (the file is read up to the point).
    virtual Result<std::string> Describe(std::uint64_t ordinal, const std::atomic<bool>& stop);

  protected:
    const std::atomic<bool>* StopFlag() const { return stop_; }

  private:
    const std::atomic<bool>* stop_ = nullptr;
};

// A package when the file begins with a package header (eight digits, then 0xFF), read with
// its companion at CompanionPath; otherwise a point list, read with the jobs' slot rules.
// Fails, naming the file and the reason, when it cannot be opened.
Result<std::unique_ptr<MapSource>> OpenMapSource(const PointInput& input);

}  // namespace tarvelin
