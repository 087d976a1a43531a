/*
 * Picks the driver an export would use, then lets GDAL identify the file with that driver as the
 * sole candidate, so a file of another format leaves `sameFormat` false.
 */
#include "geodata/existing_output.h"

#include <gdal_priv.h>

#include "geodata/export_drivers.h"

namespace tarvelin::geodata {

Result<ExistingOutput> InspectExistingOutput(const std::filesystem::path& out,
                                             const std::string& format) {
    const Result<GDALDriver*> driver = OutputDriver(out, format);
    if (!driver) {
        return driver.Failure();
    }
    ExistingOutput existing;
    existing.driver = (*driver)->GetDescription();
    // `existing.driver` owns the text this list points to, and the null marks its end for GDAL.
    const char* const allowed[] = {existing.driver.c_str(), nullptr};
    existing.sameFormat =
        GDALIdentifyDriverEx(out.c_str(), GDAL_OF_VECTOR, allowed, nullptr) != nullptr;
    return existing;
}

}  // namespace tarvelin::geodata
