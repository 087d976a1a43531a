#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarvelin::geodata {

// How far GDAL has read a source file, for progress where a layer cannot count its features
// without reading them all, through the handler of watched_files.h. One file is watched at a
// time.

// The name by which GDAL reads `absolute` under the watch; the read position starts at 0.
std::string WatchedReadPath(const std::filesystem::path& absolute);

// Whether GDAL reads `name` under the watch.
bool IsWatchedRead(const char* name);

// `message` of GDAL's about the source `shown` with the names GDAL read it by (the watched name,
// the absolute path) turned back into `shown`, the name the user gave.
std::string InUserNames(std::string message, const std::filesystem::path& shown);

// The offset the latest read of the watched file reached.
std::uint64_t WatchedReadPosition();

}  // namespace tarvelin::geodata
