/*
 * Maps job texts to the devices' wording and puts the detail, such as a file name, directly behind
 * it. The pointers returned refer to string literals and stay valid for the whole run.
 */
#include "jobs/messages.h"

namespace tarvelin::messages {

const char* DeviceText(JobText jobText) {
    switch (jobText) {
        case JobText::kNone:
            return "";
        case JobText::kImportStarts:
            return "Start to insert GPS data...";
        case JobText::kExportStarts:
            return "DataShift，Please Wait......";
        case JobText::kPurgeStarts:
            return "Delete for data......";
        case JobText::kEarthWrittenTo:
            return "data ok!，fileName:";
        case JobText::kNothingToDelete:
            return "Data Delete！";
        case JobText::kPackagingDone:
            return "data switch ok！";
        case JobText::kEarthDone:
            return "Earth data ok！";
    }
    // Reached only by a value without a case. As the switch has no default, a compiler can warn
    // when a new JobText lacks one.
    return "";
}

std::string DeviceWording(const Text& text) { return DeviceText(text.fixed) + text.detail; }

}  // namespace tarvelin::messages
