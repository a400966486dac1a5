// The editor's tests run inside one application object, made before the first test and destroyed
// before the program's static objects.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) && defined(TARVEL_LEAK_CHECK_BEFORE_EXIT)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No screen is needed unless a run asks for one.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__) && defined(TARVEL_LEAK_CHECK_BEFORE_EXIT)
    // The OpenGL tests look for leaks while the driver is still loaded: once the application is
    // gone it is unloaded, and what it keeps could no longer be told apart by its library.
    __lsan_do_leak_check();
#endif
    return result;
}
