/*
 * Settles which GDAL driver writes an output, which style goes with it and which texts it can
 * hold. OutputDriver registers the drivers before it looks one up; StyleOf goes from a driver's
 * name to the format table, and TextTrouble judges a text by the style found there.
 */
#include "geodata/export_drivers.h"

#include <cpl_string.h>
#include <ogrsf_frmts.h>

#include "geodata/file_formats.h"
#include "geodata/gdal_errors.h"
#include "geodata/vector_source.h"

namespace tarvelin::geodata {

const DriverStyle& StyleOf(const GDALDriver& driver) {
    // Static because the function returns a reference, which must outlive the call.
    static const DriverStyle plain{};
    const FileFormat* format = FormatOfDriver(const_cast<GDALDriver&>(driver).GetDescription());
    return format != nullptr ? format->style : plain;
}

std::string TextTrouble(std::string_view text, const DriverStyle& style, std::string_view driver) {
    if (text.find('\0') != std::string_view::npos) {
        return "holds a NUL byte, which " + std::string(driver) + " cannot";
    }
    if (!CPLIsUTF8(text.data(), static_cast<int>(text.size()))) {
        return "is not UTF-8 text";
    }
    if (style.xml) {
        for (const char c : text) {
            // Without the cast, bytes of non-ASCII characters would be negative where char is
            // signed and count as below 0x20. Only the tab passes, so for an XML format a carriage
            // return is already reported here.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                return "holds a control character, which XML cannot";
            }
        }
    }
    if (style.carriageReturnBreaks && text.find('\r') != std::string_view::npos) {
        return "holds a carriage return, which " + std::string(driver) +
               " reads back as a line break";
    }
    return {};
}

std::vector<const char*> NullTerminated(std::vector<const char*> options) {
    options.push_back(nullptr);
    return options;
}

Result<GDALDriver*> OutputDriver(const std::filesystem::path& out, const std::string& format) {
    RegisterDrivers();
    std::string name = format;
    if (name.empty()) {
        // A format that is known but not writable gets the same answer as an unknown extension.
        if (const FileFormat* known = FormatOfName(out); known != nullptr && known->writable) {
            name = known->driver;
        } else {
            return Status::Usage("Cannot tell the format of \"" + out.string() +
                                 "\" from its extension: name a driver with --format");
        }
    }
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
    // The name may be that of a raster driver or one that only reads, so both capabilities are
    // checked besides the driver's existence.
    if (driver == nullptr || driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr ||
        driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr) {
        return Status::Usage("No GDAL driver \"" + name + "\" that creates vector files");
    }
    return driver;
}

}  // namespace tarvelin::geodata
