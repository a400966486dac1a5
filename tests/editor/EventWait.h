#pragma once

#include <QCoreApplication>
#include <QEventLoop>

namespace testing_support {

// Runs the event loop until the state holds: each round handles what is waiting, then sleeps
// until the next event comes. The test waits as long as the state takes on a loaded machine; a
// state that never comes is left to the test runner's own limit.
template <class State>
void processEventsUntil(State&& holds) {
    while (!holds())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace testing_support
