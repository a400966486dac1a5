// The OpenGL tests run inside one application object (OpenGL contexts need one) on a display
// that offers OpenGL: scripts/test.sh runs them under xvfb-run with software Mesa.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
