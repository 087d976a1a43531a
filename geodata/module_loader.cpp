#include "geodata/module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/version.h"
#include "geodata/module_location.h"

namespace tarvelin::geodata {

const GeodataModule* LoadGeodataModule(std::string& error) {
    std::error_code failure;
    const std::filesystem::path executable =
        std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) {
        error = "Cannot find the running program: " + failure.message();
        return nullptr;
    }
    // The same way from the program to the module in the build tree as when installed.
    const std::filesystem::path module =
        (executable.parent_path() / kModuleFromProgramFolder / kModuleFileName).lexically_normal();
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = "Cannot load the geodata module \"" + module.string() + "\": " + dlerror();
        return nullptr;
    }
    auto entry = reinterpret_cast<GeodataModuleEntry>(dlsym(handle, kGeodataModuleEntry));
    if (entry == nullptr) {
        error = "Cannot use the geodata module \"" + module.string() + "\": " + dlerror();
        return nullptr;
    }
    // C++ types cross as they are, so only a module of this very build may be used.
    const GeodataModule* offered = entry();
    if (offered == nullptr || std::string_view(offered->version) != kVersion ||
        offered->size != sizeof(GeodataModule)) {
        error = "Cannot use the geodata module \"" + module.string() +
                "\": it belongs to another version of the program (" + kVersion + ")";
        return nullptr;
    }
    return offered;
}

}  // namespace tarvelin::geodata
