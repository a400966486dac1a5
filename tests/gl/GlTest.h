#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The OpenGL tests need a display with OpenGL 3.3. Where there is none they are skipped, unless
// TARVEL_REQUIRE_OPENGL=1 (scripts/test.sh sets it under xvfb-run), where they fail.
inline bool openGlRequired() {
    const char* value = std::getenv("TARVEL_REQUIRE_OPENGL");
    return value && std::strcmp(value, "1") == 0;
}

#define SKIP_WITHOUT_OPENGL(available)                                                   \
    do {                                                                                 \
        if (!(available)) {                                                              \
            if (openGlRequired()) FAIL() << "OpenGL 3.3 is needed (run under xvfb-run)"; \
            GTEST_SKIP() << "no OpenGL 3.3 here";                                        \
        }                                                                                \
    } while (0)
