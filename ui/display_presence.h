#pragma once

namespace tarvelin::ui {

// True when Qt would find no display to start on: no platform named (-platform,
// QT_QPA_PLATFORM), no X display (DISPLAY, -display) and no Wayland session. Qt would then
// abort with its own report; asked before Qt starts.
bool NoDisplayToStartOn(int argc, const char* const* argv);

// True when the running platform shows nobody anything (offscreen, minimal). Needs a
// QGuiApplication.
bool PlatformIsUnseen();

}  // namespace tarvelin::ui
