#pragma once

// An object's link to an interface it calls upward: the implementation the layer above handed
// it, or else the interface's own silent defaults (tests and batch tools run with those). The
// object that holds it is told once, when the editor wires itself together.
template <class Interface>
class ChostSlot {
public:
    ChostSlot() = default;
    explicit ChostSlot(Interface* implementation) { set(implementation); }
    // The link points into itself: a copy would call the silent defaults of the original.
    ChostSlot(const ChostSlot&) = delete;
    ChostSlot& operator=(const ChostSlot&) = delete;

    Interface& get() const { return *current_; }
    // Hands in an implementation (not owned); null restores the silent one.
    void set(Interface* implementation) { current_ = implementation ? implementation : &silent_; }

private:
    mutable Interface silent_;
    Interface* current_ = &silent_;
};
