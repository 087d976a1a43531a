#pragma once

#include <gdal_priv.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/status.h"
#include "geodata/file_formats.h"

namespace tarvelin::geodata {

// The style of `driver`'s format (FileFormats()); a plain one for a driver of none.
const DriverStyle& StyleOf(const GDALDriver& driver);

// Empty when `driver`, written with `style`, holds `text` as a text field and gives it back;
// otherwise why not, as said of the text: it holds a NUL byte (GDAL's texts end at one), it is
// not UTF-8, it holds a control character that XML cannot, or a carriage return the reader
// would take for a line break.
std::string TextTrouble(std::string_view text, const DriverStyle& style, std::string_view driver);

// The options as GDAL takes them, ending in a null.
std::vector<const char*> NullTerminated(std::vector<const char*> options);

// GDAL settings for the length of an export, on this thread only. GDAL's writers of KML, GPX and
// CSV (where GDAL still writes them, as a CSV folder) print coordinates through its WKT number
// formatting; the first two settings make it keep every digit instead of rounding off what looks
// like noise. The SQLite-based writers
// (GeoPackage, SQLite) build the spatial index at the end; with SQLite's default 2 MB page
// cache that rereads the file from the system page by page (a million points: 21.5 s, 7 s of
// it in the kernel; with 64 MB, 13 s for about 70 MB more memory).
class ExportSettings {
  public:
    ExportSettings() {
        for (const auto& [key, value] : kSettings) {
            CPLSetThreadLocalConfigOption(key, value);
        }
    }
    ~ExportSettings() {
        for (const auto& setting : kSettings) {
            CPLSetThreadLocalConfigOption(setting.first, nullptr);
        }
    }
    ExportSettings(const ExportSettings&) = delete;
    ExportSettings& operator=(const ExportSettings&) = delete;

  private:
    static constexpr std::array<std::pair<const char*, const char*>, 3> kSettings = {{
        {"OGR_WKT_PRECISION", "17"}, {"OGR_WKT_ROUND", "NO"}, {"OGR_SQLITE_CACHE", "64"},  // in MB
    }};
};

// The driver that writes `out`: the one `format` names, or else the one its extension stands
// for. A usage failure saying why when there is none or it cannot create vector files.
Result<GDALDriver*> OutputDriver(const std::filesystem::path& out, const std::string& format);

}  // namespace tarvelin::geodata
