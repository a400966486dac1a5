#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/HeadlessUi.h"
#include "tests/support/TestFiles.h"

// What every refused file must show: one box with the expected text, and the round-trip tool
// refusing the same input without writing its output.
inline void expectRefusal(const platform::HeadlessUi& ui, const std::string& message,
                          const char* format, const std::string& in, const std::string& out,
                          const char* caseName) {
    ASSERT_EQ(ui.boxes.size(), 1u) << caseName;
    EXPECT_EQ(ui.boxes[0].text, message) << caseName;
    EXPECT_EQ(testing_support::runRoundtrip(format, in, out), 1) << caseName;
    EXPECT_FALSE(testing_support::fileExists(out)) << caseName;
}

inline std::string readingMessage(const std::string& name, unsigned cause) {
    return "Error while reading " + name + ", error = " + std::to_string(cause) + "\n";
}
