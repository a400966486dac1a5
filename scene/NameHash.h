#pragma once

#include <array>
#include <string_view>
#include <vector>

class CsceneObject;

// Finds scene objects by name through 2048 chains. A chain's newest entry is looked at first and
// the first equal name wins, so with two objects of one name the one entered first stays found
// only while callers enter an object just when its name is not found yet. The table does not own
// the objects; it compares their names as they stand when looked up.
class CnameHash {
public:
    static constexpr int kBucketCount = 2048;

    // The sum of the name's bytes, each taken as a signed 8-bit value, reduced to 0..2047.
    static int bucketOf(std::string_view name);

    CsceneObject* find(std::string_view name) const;
    // Pushes the object at the head of its name's chain.
    void enter(CsceneObject* object);
    // Drops every entry of the object (it may have been renamed since it was entered).
    void remove(const CsceneObject* object);
    void clear();
    bool empty() const;
    // Entries in one chain (0..2047), for measuring how evenly names spread.
    size_t chainLength(int bucket) const { return chains_[size_t(bucket)].size(); }

private:
    // Each chain is kept tail first: its head, the newest entry, is the last element.
    std::array<std::vector<CsceneObject*>, kBucketCount> chains_;
};

// The lookup on a given table.
CsceneObject* findObjectInTable(const CnameHash& table, std::string_view name);
