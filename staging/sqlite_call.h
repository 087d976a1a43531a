#pragma once

#include <SQLiteCpp/Exception.h>

#include <utility>

#include "staging/staging_error.h"

namespace tarvelin::staging {

// Runs one call into SQLite, so that its failures reach callers as StagingError with SQLite's
// own text and result code.
template <typename Call>
decltype(auto) SqliteCall(Call&& call) {
    try {
        return std::forward<Call>(call)();
    } catch (const SQLite::Exception& e) {
        throw StagingError(e.getErrorCode(), e.what());
    }
}

}  // namespace tarvelin::staging
