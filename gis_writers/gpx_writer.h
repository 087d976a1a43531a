#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gis_writers/gis_writer.h"

namespace tarvelin {

// A GPX 1.1 file of waypoints, as GDAL's GPX driver writes it with GPX_USE_EXTENSIONS=YES: the
// fields "name", "desc" and "type" as GPX's own elements, every other one in <extensions> as
// "ogr:" and its name, and the bounds of the points in <metadata> at the top, in room kept for
// them while the points are written (a stream, which cannot go back, gets no bounds).
class GpxWriter : public GisWriter {
  public:
    GpxWriter(OutputFile& out, const GisWriterSettings& settings)
        : GisWriter(out), creator_(settings.creator) {}

    Status Write(double lon, double lat) override;
    void Finish() override;

  private:
    void Start() override;
    void AppendText(std::size_t field);

    std::string creator_;
    std::vector<std::size_t> own_;         // the fields of GPX's own elements, in its order
    std::vector<std::size_t> extensions_;  // the others, in order
    std::vector<std::string> extensionNames_;
    bool bounded_ = false;  // room was kept for the bounds
    std::uint64_t boundsAt_ = 0;
    bool anyPoint_ = false;
    double minLon_ = 0, minLat_ = 0, maxLon_ = 0, maxLat_ = 0;
    std::string feature_;
};

}  // namespace tarvelin
