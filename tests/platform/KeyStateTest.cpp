#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "platform/KeyState.h"

namespace {

// The table's keys, taken as one value: later changes to the table leave the value as it was,
// and keys outside the table are never held.
TEST(KeyState, HeldKeysAreASnapshotOfTheTable) {
    platform::clearKeyState();
    platform::setKeyHeld(platform::kKeyShift, true);
    platform::setKeyHeld(platform::keyForLetter('x'), true);
    platform::setKeyHeld(-1, true);
    platform::setKeyHeld(256, true);
    const CheldKeys held = platform::heldKeys();
    platform::setKeyHeld(platform::kKeyShift, false);
    platform::setKeyHeld(platform::kKeyControl, true);

    const struct {
        int key;
        bool inSnapshot;
        bool inTable;
    } cases[] = {
        {platform::kKeyShift, true, false},
        {platform::keyForLetter('x'), true, true},
        {platform::kKeyControl, false, true},
        {-1, false, false},
        {256, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(held.held(c.key), c.inSnapshot) << c.key;
        EXPECT_EQ(platform::keyHeld(c.key), c.inTable) << c.key;
    }
    platform::clearKeyState();
    EXPECT_FALSE(platform::heldKeys().held(platform::keyForLetter('x')));
    EXPECT_TRUE(
        (CheldKeys{platform::kKeyShift, platform::kKeyControl}.held(platform::kKeyControl)));
}

}  // namespace
