#pragma once

#include <filesystem>

#include "core/status.h"
#include "geodata/geodata_module.h"

namespace tarvelin::geodata {

// The geodata module installed beside the running program, loaded on first use and kept for
// the life of the process. A failure names the file and the reason when it cannot be loaded or
// was built from another version of the program.
Result<const GeodataModule*> LoadGeodataModule();
// The same for the module at `module`.
Result<const GeodataModule*> LoadGeodataModuleFrom(const std::filesystem::path& module);

// The GIS reader installed beside the module: the program that reads a GIS file's points in a
// process of its own.
Result<std::filesystem::path> InstalledReader();

}  // namespace tarvelin::geodata
