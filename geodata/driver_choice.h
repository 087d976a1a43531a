#pragma once

#include <functional>
#include <string>

namespace tarvelin::geodata {

// Which source driver may read a file, and who hears which one is about to.
struct DriverChoice {
    // GDAL's short name of the one driver to read with; empty: whichever source driver
    // recognises the file.
    std::string only;
    // Called with the short name of the driver (or "A or B" of those that may) before it opens
    // the file: what a crash from then on is put down to.
    std::function<void(const std::string&)> reading;
    // The program's own readers take the formats they read as GDAL's drivers do (GPX, KML); false
    // leaves every file to GDAL, as the tests that compare the two ask.
    bool ownReaders = true;
};

}  // namespace tarvelin::geodata
