#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/status.h"
#include "io/output_place.h"
#include "point_list/point_source.h"

class GDALDriver;

namespace tarvelin::geodata {

struct ExportReport {
    std::string driver;    // GDAL's name of the driver that wrote the file
    bool package = false;  // the source was a package, not a point list
    std::uint64_t features = 0;
    std::vector<std::string> warnings;  // GDAL's own
    std::vector<std::string> changes;   // what the file holds differently from the source
};

// Text fields a point list's features carry after their own, for a caller whose points stand
// for something more (the rows of a comparison): the names, and the values of the point with
// the given number (from 0, in list order), one per name.
struct ExtraFields {
    std::vector<std::string> names;
    std::function<void(std::uint64_t point, std::vector<std::string>& values)> values;
};

// Where an export goes, as CheckExport found it.
struct ExportTarget {
    std::filesystem::path out;
    GDALDriver* driver = nullptr;
    OutputPlace place;
    bool package = false;    // the source is a package
    bool ownWriter = false;  // written by the program's own writer of the format (gis_writers/)
};

// Writes one point feature per point of a point list, or per record of a package (recognised
// by its dated header block), in WGS 84 longitude and latitude. A point list is read as the
// jobs read it, a GIS file's as its import wrote it (never a package); its features carry every
// slot's text as the list holds it (see list_texts.h), so that an import gives the same list back.
// A package's carry the record's index, latitude, longitude, heading, speed, type and id, dirtype 1
// and the coordinates' texts, so that an import of them packages the same records again. KML and
// GPX features also get a name (the id) and a description. A coordinate a format cannot hold fails
// the export, naming the point (see held_position.h). GPX, KML and CSV are written by the
// program's own writers (gis_writers/) through an OutputFile. Other formats' files are written by
// GDAL under hidden temporary names beside `out` (through a handle that latches every failed
// write) and placed as one FileSet only when GDAL has closed them without error. A FIFO, a device
// or `-` gets the data as a stream from the writers that write one. On failure nothing is left and
// the Status names the file and the reason. `progress`, when given, is called with the percentage
// of the source read. `extra` adds fields to a point list's features.
Status ExportFeatures(const PointInput& source, const ExportTarget& target,
                      const std::function<void(int)>& progress, const ExtraFields& extra,
                      ExportReport& report);

// Everything that would stop ExportFeatures from writing `out`, checked once, before the
// source is read (so a GIS file's import is not read for nothing); the target ExportFeatures
// then writes. `source` is the file the user named, `copied` when its points are read from an
// import of it (PointInput::IsCopy). The driver is the one `format` names, or else the one the
// extension of `out` stands for (a writable format of FileFormats()); when there is none, the
// failure is one of usage. `out` is refused when it is the file the user named as the source,
// a package's companion, or a file a GIS source is read with (a sidecar of any format, such as
// a shapefile's .dbf).
Result<ExportTarget> CheckExport(const std::filesystem::path& source, bool copied,
                                 const std::filesystem::path& out, const std::string& format);

}  // namespace tarvelin::geodata
