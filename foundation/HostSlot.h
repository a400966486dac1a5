#pragma once

// Where a lower layer keeps the one implementation of an interface it calls upward: the one the
// layer above installed, or else the interface's own silent defaults (tests and batch tools run
// with those).
template <class Interface>
class ChostSlot {
public:
    Interface& get() { return *current_; }
    // Installs an implementation (not owned); null restores the silent one.
    void set(Interface* implementation) { current_ = implementation ? implementation : &silent_; }

private:
    Interface silent_;
    Interface* current_ = &silent_;
};
