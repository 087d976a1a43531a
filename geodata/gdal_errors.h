#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_io.h"

namespace tarvelin::geodata {

// While alive, GDAL's messages are collected here instead of being printed by GDAL, so that a
// failure reaches the user once, in the command's own words, with GDAL's reason in it. Nested
// captures stack: the innermost one collects.
class GdalErrorCapture {
  public:
    GdalErrorCapture();
    ~GdalErrorCapture();
    GdalErrorCapture(const GdalErrorCapture&) = delete;
    GdalErrorCapture& operator=(const GdalErrorCapture&) = delete;

    // True once GDAL reported a failure since the capture began.
    bool Failed() const { return failures_ > 0; }
    // GDAL's last failure message, "out of memory" once an allocation failed (whatever GDAL
    // made of that next), or a plain "unknown reason" when GDAL gave none.
    std::string Reason() const;
    // Warnings, in the order GDAL gave them.
    const std::vector<std::string>& Warnings() const { return warnings_; }

  private:
    static void Collect(int errorClass, int errorNumber, const char* message);

    int failures_ = 0;
    bool outOfMemory_ = false;
    std::string lastFailure_;
    std::vector<std::string> warnings_;
};

}  // namespace tarvelin::geodata
