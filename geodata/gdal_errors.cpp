/*
 * Gathers GDAL's messages through an error handler whose user data is the capture itself, counting
 * failures, keeping the last one's text and listing warnings apart.
 */
#include "geodata/gdal_errors.h"

#include <cpl_error.h>

namespace tarvelin::geodata {

GdalErrorCapture::GdalErrorCapture() {
    // Clears an older error, which Reason would otherwise give as the cause when this capture
    // collects no failure text.
    CPLErrorReset();
    CPLPushErrorHandlerEx([](CPLErr errorClass, CPLErrorNum errorNumber,
                             const char* message) { Collect(errorClass, errorNumber, message); },
                          this);
}

// Pops the innermost handler, so captures must end in the reverse order of their start, on the
// same thread.
GdalErrorCapture::~GdalErrorCapture() { CPLPopErrorHandler(); }

void GdalErrorCapture::Collect(int errorClass, int errorNumber, const char* message) {
    auto* self = static_cast<GdalErrorCapture*>(CPLGetErrorHandlerUserData());
    const std::string text = message != nullptr ? message : "";
    if (errorClass == CE_Failure || errorClass == CE_Fatal) {
        ++self->failures_;
        self->outOfMemory_ = self->outOfMemory_ || errorNumber == CPLE_OutOfMemory;
        self->lastFailure_ = text;
    } else if (errorClass == CE_Warning) {
        self->warnings_.push_back(text);
    }
}

std::string GdalErrorCapture::Reason() const {
    if (outOfMemory_) {
        return "out of memory";
    }
    if (!lastFailure_.empty()) {
        return lastFailure_;
    }
    const char* last = CPLGetLastErrorMsg();
    return last != nullptr && *last != '\0' ? std::string(last) : std::string("unknown reason");
}

}  // namespace tarvelin::geodata
