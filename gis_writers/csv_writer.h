#pragma once

#include <string>

#include "gis_writers/gis_writer.h"

namespace tarvelin {

// A CSV file of points, as GDAL's CSV driver writes it with GEOMETRY=AS_XY: the columns X and Y,
// then the fields, under a header of their names; a text or an integer between double quotes
// where it looks like a number (so that a reader keeps it a text) or needs them.
class CsvWriter : public GisWriter {
  public:
    explicit CsvWriter(OutputFile& out) : GisWriter(out) {}

    Status Write(double lon, double lat) override;
    void Finish() override {}

  private:
    void Start() override;

    std::string line_;
};

}  // namespace tarvelin
