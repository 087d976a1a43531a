#pragma once

#include <filesystem>

namespace tarvelin::gis_reader {

// Confines this process, for the rest of its life, to what reading a file needs: no network
// (no socket can be made or connected), no other program run, no other process traced or
// written, no file's mode (by name), owner, times or attributes changed, and, where the kernel has
// Landlock, no file made, written, renamed or removed but beneath `scratch`, the folder the
// drivers keep their temporary files in. Refused calls fail with EACCES or EPERM, as the
// system's own refusals do, so that a driver reports them as it would. False where the system
// cannot load the seccomp filter, and the process then goes on as it was. In a sanitizer
// build files may be written anywhere and programs run, as the sanitizers write their reports
// and run the symbolizer.
bool EnterReaderSandbox(const std::filesystem::path& scratch);

}  // namespace tarvelin::gis_reader
