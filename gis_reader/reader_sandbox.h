#pragma once

namespace tarvelin::gis_reader {

// Confines this process, for the rest of its life, to what reading files through descriptors it
// already holds needs: no network (no socket can be made), no file made, changed, renamed or
// removed, no other program run, no other process traced or written. Calls that are refused
// fail with EACCES, as the system's own refusals do, so that a driver reports them as it would.
// True once in force; false where the system cannot (no seccomp), and the process then goes
// on as it was. In a sanitizer build files may still be written and programs run, as the
// sanitizers write their reports and run the symbolizer.
bool EnterReaderSandbox();

}  // namespace tarvelin::gis_reader
