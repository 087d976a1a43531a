#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/status.h"
#include "geodata/gpx_layout.h"
#include "geodata/xml_stream.h"

namespace tarvelin::geodata {

// What a first read of a GPX finds out before its points are read: the fields GDAL's driver
// would give its point layers (their types depend on every value in the file), and whether the
// file keeps to the plain form in which the own reader gives exactly the driver's rows.
struct GpxSurvey {
    // The file keeps to that form: well-formed to its end, a <gpx> of version 1.0 or 1.1 whose
    // points lie where the schema puts them (waypoints, then routes, then tracks), each with
    // a latitude and a longitude that are numbers, and nothing that meets one of the driver's
    // own bounds on hostile files or makes it warn.
    bool plain = false;
    std::string version;
    bool extensions = false;  // the driver reads <extensions>
    std::array<std::uint64_t, kGpxKinds> points{};
    std::array<std::vector<GpxExtensionField>, kGpxKinds> fields;
    // How often each layer's fields changed so far (one added, or its type guessed anew).
    std::array<std::uint64_t, kGpxKinds> changes{};
};

// A reader that reads the points while the survey reads the file: it hears every event right
// after the survey, which has taken the event's fields into `GpxSurvey::fields` then.
class GpxSurveyCompanion : public XmlHandler {
  public:
    virtual void Attach(XmlStream& stream) = 0;
};

// Reads the GPX GDAL reaches as `name` once, giving its events to `companion` too (none: null).
// `stepped` is called at each point. Fails only when stopped.
Status SurveyGpx(const std::string& name, const std::filesystem::path& shown,
                 const std::atomic<bool>* stop, const std::function<void()>& stepped,
                 GpxSurveyCompanion* companion, GpxSurvey& survey);

}  // namespace tarvelin::geodata
