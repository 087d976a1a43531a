#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "osm/camera_extract.h"
#include "osm/camera_types.h"
#include "osm/camera_values.h"

namespace tarvelin::osm {

// What the extract says of one camera, as read.
struct CameraTags {
    std::int64_t id = 0;
    bool positioned = false;
    std::int32_t x = 0;  // longitude in 0.0000001 degrees
    std::int32_t y = 0;  // latitude
    std::string nodeMaxspeed;
    std::string nodeDirection;  // direction, else camera:direction
    std::int64_t relation = 0;  // the enforcement relation it is the device of; 0 for none
    std::string kind;           // that relation's enforcement
    std::string relationMaxspeed;
    std::string relationDirection;
    int ways = 0;               // the roads (ways tagged highway) it lies on
    std::int64_t speedWay = 0;  // the first of them with a maxspeed
    std::string wayMaxspeed;
    std::optional<double> forward;  // the bearing of its one road there, where it has one
};

// What the reads counted over the whole extract.
struct ExtractCounts {
    std::uint64_t nodes = 0;
    std::uint64_t ways = 0;
    std::uint64_t relations = 0;
    std::uint64_t enforcements = 0;
    std::uint64_t devicesFound = 0;
    std::uint64_t devicesMissing = 0;  // devices the extract holds no node for
};

// Turns cameras, given in OSM id order, into point lines, report rows and the summary.
class CameraPoints {
  public:
    explicit CameraPoints(const CameraTypes& types);
    void Add(const CameraTags& camera);
    ExtractCameras Take(const ExtractCounts& counts);

  private:
    const CameraTypes& types_;
    ExtractCameras out_;
    std::map<std::string, std::uint64_t> kinds_;
    std::map<std::string, std::uint64_t> speedsWithoutNumber_;
    std::map<std::string, std::uint64_t> speedsNotUnderstood_;
    std::map<std::string, std::uint64_t> directionsNotUnderstood_;
    std::uint64_t onSeveralWays_ = 0;
    std::uint64_t onNoWay_ = 0;
    std::uint64_t withoutBearing_ = 0;
    std::uint64_t withoutPosition_ = 0;
};

// "1.2345" for 12345000: the exact decimal of a fixed-point coordinate, without trailing zeros.
std::string FixedDegreesText(std::int32_t tenMillionths);

}  // namespace tarvelin::osm
