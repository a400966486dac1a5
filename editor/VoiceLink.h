#pragma once

#include <cstdint>

// How the editor reaches the voice commands, which are built beside it: the editor calls these,
// the voice commands implement them and the program hands that implementation to the editor,
// which hands it on to what calls it. These defaults are what runs without one: no command is
// taken, no phrase is shown.
class CvoiceLink {
public:
    virtual ~CvoiceLink() = default;
    // A command of the main window: 0 when the voice commands took it, 1 when it goes on.
    virtual int onCommand(int32_t, intptr_t) { return 1; }
    // The last recognised phrase, empty without one.
    virtual const char* lastText() { return ""; }
    // Start-up with "-vocal", once the main window exists.
    virtual void start() {}
    // Shut-down, while the main window still exists: the session ends, nothing is posted after.
    virtual void stop() {}
};
