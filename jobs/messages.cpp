/*
 * Maps job texts to their fixed device wording and joins it with run-time detail such as a file
 * name; the warning about a list without points is put together here too.
 */
#include "jobs/messages.h"

#include "core/quoted_text.h"

namespace tarvelin::messages {

const char* DeviceText(JobText jobText) {
    // With no default label, a compiler that warns about unhandled enumerators can point out a new
    // JobText; the return after the switch covers values outside the enumerators.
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
    return "";
}

void ShowNoPointRead(const PointInput& points, Outlets& outlets) {
    outlets.ShowMessage(
        kNoPointBefore + QuotedText(points.Path().string(), ForeignBytes::kEscaped) + kNoPointAfter,
        MessageKind::kWarning);
}

// For kEarthWrittenTo with the detail "a.txt" this gives "data ok!，fileName:a.txt".
std::string DeviceWording(const Text& text) { return DeviceText(text.fixed) + text.detail; }

}  // namespace tarvelin::messages
