// The gestures' answering of modal windows ends with the test that started it. Left running, it
// went on rejecting the password dialogs and closing the boxes of the tests after it, racing the
// answers those tests gave: after a stalled second both timers were due, and whichever ran first
// answered.
#include "tools/gesture_script.h"

#include <gtest/gtest.h>

namespace halvora::testing {
namespace {

class GestureAnswersPerTest final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { StopAnsweringModals(); }
};

[[maybe_unused]] const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new GestureAnswersPerTest);
    return true;
}();

}  // namespace
}  // namespace halvora::testing
