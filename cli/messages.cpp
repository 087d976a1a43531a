/*
 * Turns a job's fixed text code into the English the command line prints, with the text's own
 * detail appended.
 */
#include "cli/messages.h"

namespace tarvelin::cli::messages {

namespace {

const char* EnglishText(JobText jobText) {
    switch (jobText) {
        case JobText::kNone:
            return "";
        case JobText::kImportStarts:
            return "Importing the points into the staging table...";
        case JobText::kExportStarts:
            return "Writing the package, please wait...";
        case JobText::kPurgeStarts:
            return "Emptying the staging table...";
        case JobText::kEarthWrittenTo:
            return "Earth file: ";
        case JobText::kNothingToDelete:
            return "No points were staged.";
        case JobText::kPackagingDone:
            return "Package written.";
        case JobText::kEarthDone:
            return "Earth file written.";
    }
    // Reached only by a value outside the cases above. With no default label, compilers can warn
    // when a new JobText has no wording.
    return "";
}

}  // namespace

std::string EnglishWording(const Text& text) { return EnglishText(text.fixed) + text.detail; }

}  // namespace tarvelin::cli::messages
