/*
 * Finds the geodata shared library by its place relative to the running executable, loads it and
 * returns what its entry function gives, so the working directory plays no part.
 */
#include "cli/geodata_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace tarvelin::cli {

const geodata::GeodataModule* LoadGeodataModule(std::string& error) {
    std::error_code failure;
    const std::filesystem::path executable =
        std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) {
        error = "Cannot find the running program: " + failure.message();
        return nullptr;
    }
    // The same way from the program to the module in the build tree as when installed.
    const std::filesystem::path module =
        executable.parent_path() / TARVELIN_GEODATA_MODULE_FROM_BINDIR / "tarvelin-geodata.so";
    // RTLD_NOW resolves the module's symbols here, so an unresolved function fails with this error
    // and not in the middle of a job. The handle is never closed, because the caller goes on
    // calling into the module.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = "Cannot load the geodata module \"" + module.lexically_normal().string() +
                "\": " + dlerror();
        return nullptr;
    }
    auto entry =
        reinterpret_cast<geodata::GeodataModuleEntry>(dlsym(handle, geodata::kGeodataModuleEntry));
    if (entry == nullptr) {
        error = "Cannot use the geodata module \"" + module.lexically_normal().string() +
                "\": " + dlerror();
        return nullptr;
    }
    return entry();
}

}  // namespace tarvelin::cli
