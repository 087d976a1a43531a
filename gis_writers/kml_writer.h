#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "gis_writers/gis_writer.h"

namespace tarvelin {

// A KML 2.2 document with one folder of placemarks, as GDAL's KML driver writes it with
// NameField=name and DescriptionField=description: those fields as each placemark's <name> and
// <description>, every other one as SimpleData of a Schema named after the layer.
class KmlWriter : public GisWriter {
  public:
    KmlWriter(OutputFile& out, const GisWriterSettings& settings);

    Status Write(double lon, double lat) override;
    void Finish() override;

  private:
    void Start() override;
    void AppendElement(const char* element, std::size_t field);

    std::string layer_;  // as an XML name
    std::optional<std::size_t> name_;
    std::optional<std::size_t> description_;
    std::vector<std::size_t> data_;  // the fields of the SimpleData, in order
    bool folderStarted_ = false;
    std::string feature_;
};

}  // namespace tarvelin
