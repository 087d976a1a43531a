/*
 * Settles the message while the error is built: the given text if there is any, otherwise the
 * result code in hexadecimal.
 */
#include "staging/staging_error.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>

namespace tarvelin::staging {

namespace {

std::string TextFor(int resultCode, const std::string& message) {
    if (!message.empty()) {
        return message;
    }
    // Codes are shown as the 32-bit value they are, whatever their sign.
    char text[40];
    // Going through 32 bits keeps a negative code short: -1 prints as 0xFFFFFFFF, not as sixteen
    // digits where long has 64 bits.
    std::snprintf(text, sizeof text, "Unknown error 0x%0lX",
                  static_cast<unsigned long>(static_cast<std::uint32_t>(resultCode)));
    return text;
}

}  // namespace

StagingError::StagingError(int resultCode, const std::string& message)
    : std::runtime_error(TextFor(resultCode, message)), resultCode_(resultCode) {}

StagingError StagingError::Misuse() { return StagingError(SQLITE_MISUSE, ""); }

bool StagingError::ConcernsOneRow() const {
    // The low byte is SQLite's primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, or 0x813, and the
    // mask leaves 0x13, SQLITE_CONSTRAINT.
    switch (resultCode_ & 0xFF) {
        case SQLITE_CONSTRAINT:
        case SQLITE_MISMATCH:
        case SQLITE_TOOBIG:
            return true;
        default:
            return false;
    }
}

}  // namespace tarvelin::staging
