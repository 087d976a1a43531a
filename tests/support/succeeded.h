#pragma once

#include <gtest/gtest.h>

#include "core/status.h"

namespace tarvelin::test {

// An assertion on a Status that shows its message when it failed.
inline ::testing::AssertionResult Succeeded(const Status& status) {
    if (status) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << status.Message();
}

}  // namespace tarvelin::test
