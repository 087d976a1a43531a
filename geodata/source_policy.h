#pragma once

#include <filesystem>
#include <string>

#include "core/status.h"

namespace tarvelin::geodata {

// GDAL's short names of the drivers a source may be read with (those of FileFormats()),
// null-terminated as GDAL takes them. Each reads a local file with GDAL's own code: none that
// opens what a file names (OGR VRT), runs a program (GPSBabel) or talks to a server.
const char* const* SourceDrivers();

// Fails, naming the source and the reason, when GDAL would not read `path` as a local file: a
// URL ("http://...", "ftp://..."), a virtual file system ("/vsicurl/...", "/vsizip/...") or a
// driver prefix ("PG:...", "CSV:...", "GPKG:...").
Status CheckSourceName(const std::filesystem::path& path);

// Once per process, before GDAL opens anything: HTTP fetches, the network file systems and
// PROJ's downloads are switched off, and the drivers' temporary files go to the temporary
// folder rather than the current one.
void LockDownGdal();

}  // namespace tarvelin::geodata
