#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class CsceneObject;

// Finds scene objects by name through chains. A chain's newest entry is looked at first and the
// first equal name wins, so with two objects of one name the one entered first stays found only
// while callers enter an object just when its name is not found yet. The table does not own the
// objects; it compares their names as they stand when looked up.
//
// Names are spread over the chains by a hash of all their bytes and in their order, and the
// chains double in number as entries come, so a lookup costs the same whatever the names (block
// names are the same letters in other orders) and however many objects the room holds. Nothing
// stored depends on the chain an entry is in.
class CnameHash {
public:
    static constexpr size_t kInitialChains = 2048;

    CnameHash();

    CsceneObject* find(std::string_view name) const;
    // Pushes the object at the head of its name's chain.
    void enter(CsceneObject* object);
    // Drops every entry of the object (it may have been renamed since it was entered).
    void remove(const CsceneObject* object);
    void clear();
    bool empty() const { return entries_ == 0; }
    // The chains and the entries in one of them, for measuring how evenly names spread.
    size_t chainCount() const { return chains_.size(); }
    size_t chainLength(size_t chain) const { return chains_[chain].size(); }

private:
    struct Entry {
        uint64_t key;  // the hash of the name the object was entered under
        CsceneObject* object;
    };
    using Chain = std::vector<Entry>;  // tail first: the newest entry is the last element

    static uint64_t keyOf(std::string_view name);
    const Chain& chainOf(uint64_t key) const { return chains_[key & (chains_.size() - 1)]; }
    Chain& chainOf(uint64_t key) { return chains_[key & (chains_.size() - 1)]; }
    // Twice the chains: each chain splits in two and keeps its order, so lookups find what they
    // found before.
    void grow();

    std::vector<Chain> chains_;
    size_t entries_ = 0;
};

// The lookup on a given table.
CsceneObject* findObjectInTable(const CnameHash& table, std::string_view name);
