#include "geodata/module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/version.h"
#include "geodata/module_location.h"

namespace tarvelin::geodata {

namespace {

// The folder of the module and the reader: the same way from the program there in the build
// tree as when installed.
Result<std::filesystem::path> ModuleFolder() {
    std::error_code failure;
    const std::filesystem::path executable =
        std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) {
        return Status::Error("Cannot find the running program: " + failure.message());
    }
    return (executable.parent_path() / kModuleFromProgramFolder).lexically_normal();
}

}  // namespace

Result<const GeodataModule*> LoadGeodataModule() {
    const Result<std::filesystem::path> folder = ModuleFolder();
    if (!folder) {
        return folder.Failure();
    }
    return LoadGeodataModuleFrom(*folder / kModuleFileName);
}

Result<std::filesystem::path> InstalledReader() {
    const Result<std::filesystem::path> folder = ModuleFolder();
    if (!folder) {
        return folder.Failure();
    }
    return *folder / kReaderFileName;
}

Result<const GeodataModule*> LoadGeodataModuleFrom(const std::filesystem::path& module) {
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return Status::Error("Cannot load the geodata module \"" + module.string() +
                             "\": " + dlerror());
    }
    auto entry = reinterpret_cast<GeodataModuleEntry>(dlsym(handle, kGeodataModuleEntry));
    if (entry == nullptr) {
        return Status::Error("Cannot use the geodata module \"" + module.string() +
                             "\": " + dlerror());
    }
    // C++ types cross as they are, so only a module of this very build may be used.
    const GeodataModule* offered = entry();
    if (offered == nullptr || std::string_view(offered->version) != kVersion ||
        offered->size != sizeof(GeodataModule)) {
        return Status::Error("Cannot use the geodata module \"" + module.string() +
                             "\": it belongs to another version of the program (" + kVersion + ")");
    }
    return offered;
}

}  // namespace tarvelin::geodata
