#pragma once

#include "io/temporary_file.h"
#include "mapping/map_source.h"

namespace tarvelin {

// The places, types and headings of a map's first pass, kept for the passes that draw in a
// nameless temporary file: reading them back costs far less than reading and splitting the
// source again, and memory stays that of one buffer however long the source is.
class PointSpill : public MapSource {
  public:
    PointSpill() = default;
    PointSpill(const PointSpill&) = delete;
    PointSpill& operator=(const PointSpill&) = delete;

    // Fails, naming the folder and the reason, when no temporary file can be made.
    Status Open();
    void Add(const MapPoint& point);
    // Fails when the file could not be written or read back.
    Status Read(MapDetail detail, const Visit& visit) override;

  private:
    TemporaryFile file_;
};

}  // namespace tarvelin
