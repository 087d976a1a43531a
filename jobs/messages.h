#pragma once

#include <string>

#include "core/outlets.h"

// The jobs' texts byte for byte as the devices' users know them; the dialog shows them so. The
// command line words the same texts in English (cli/messages.h).
namespace tarvelin::messages {

// The device's wording of `jobText`; empty for JobText::kNone.
const char* DeviceText(JobText jobText);

// The whole text as the dialog shows it: the device's wording followed by the detail.
std::string DeviceWording(const Text& text);

// Why a job stopped when a failure escaped it; in both front ends alike.
inline constexpr const char* kOutOfMemory = "out of memory";
inline constexpr const char* kUnexpectedError = "unexpected error";

}  // namespace tarvelin::messages
