#include "geodata/source_policy.h"

#include <cpl_conv.h>
#include <cpl_http.h>
#include <ogr_srs_api.h>

#include <cctype>
#include <string_view>
#include <system_error>
#include <vector>

#include "geodata/file_formats.h"
#include "geodata/gdal_errors.h"

namespace tarvelin::geodata {

namespace {

// Every fetch GDAL's drivers would make through CPLHTTPFetch ends here, unsent.
CPLHTTPResult* RefuseFetch(const char* /*url*/, CSLConstList /*options*/,
                           GDALProgressFunc /*progress*/, void* /*progressData*/,
                           CPLHTTPFetchWriteFunc /*write*/, void* /*writeData*/,
                           void* /*userData*/) {
    auto* result = static_cast<CPLHTTPResult*>(CPLCalloc(1, sizeof(CPLHTTPResult)));
    result->nStatus = 1;
    result->pszErrBuf = CPLStrdup("network access is switched off");
    return result;
}

// "scheme:" or "DRIVER:" at the start, as GDAL reads a name; a single letter is too, since a
// driver may take "C:" for a drive.
bool HasPrefix(std::string_view name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(name[0]))) {
        return false;
    }
    for (const char c : name.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '+' &&
            c != '.') {
            return false;
        }
    }
    return true;
}

}  // namespace

const char* const* SourceDrivers() {
    static const std::vector<const char*> drivers = [] {
        std::vector<const char*> read;
        for (const FileFormat& format : FileFormats()) {
            if (format.reader == FormatReader::kGdal) {
                read.push_back(format.driver);
            }
        }
        read.push_back(nullptr);
        return read;
    }();
    return drivers.data();
}

Status CheckSourceName(const std::filesystem::path& path) {
    const std::string& name = path.native();
    if (name.starts_with("/vsi")) {
        return Status::Error(PathError(
            "Cannot open", path, "GDAL's virtual file systems are not read: name a local file"));
    }
    if (HasPrefix(name)) {
        return Status::Error(PathError(
            "Cannot open", path,
            "a URL or a GDAL driver prefix, which are not read: name a local file (write ./" +
                name + " for a file of that name)"));
    }
    return {};
}

void LockDownGdal() {
    CPLHTTPSetFetchCallback(RefuseFetch, nullptr);
    // /vsicurl/ and the cloud file systems built on it open only names with these endings.
    CPLSetConfigOption("CPL_VSIL_CURL_ALLOWED_EXTENSIONS", ".tarvelin-network-is-off");
    CPLSetConfigOption("GDAL_HTTP_MAX_RETRY", "0");
    OSRSetPROJEnableNetwork(FALSE);
    // SQLite SQL functions that open other datasets, from a GeoPackage's views or triggers.
    CPLSetConfigOption("OGR_SQLITE_ALLOW_EXTERNAL_ACCESS", "NO");
    // GML: no xlink resolved (it reads the files it names), no WFS schema downloaded.
    CPLSetConfigOption("GML_SKIP_RESOLVE_ELEMS", "ALL");
    CPLSetConfigOption("GML_DOWNLOAD_WFS_SCHEMA", "NO");
    // KML styles kept in other files or on servers.
    CPLSetConfigOption("LIBKML_RESOLVE_STYLE", "NO");
    CPLSetConfigOption("LIBKML_EXTERNAL_STYLE", "NO");
    if (CPLGetConfigOption("CPL_TMPDIR", nullptr) == nullptr) {
        std::error_code failure;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(failure);
        if (!failure) {
            CPLSetConfigOption("CPL_TMPDIR", temporary.c_str());
        }
    }
}

}  // namespace tarvelin::geodata
