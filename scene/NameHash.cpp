#include "scene/NameHash.h"

#include <algorithm>
#include <cstring>

#include "scene/SceneObject.h"

int CnameHash::bucketOf(std::string_view name) {
    int64_t sum = 0;
    for (char c : name) sum += static_cast<int8_t>(c);
    const int64_t bucket = sum % kBucketCount;
    return static_cast<int>(bucket < 0 ? bucket + kBucketCount : bucket);
}

CsceneObject* CnameHash::find(std::string_view name) const {
    const size_t n = name.size();
    if (n >= kObjectNameSize) return nullptr;  // no name field holds it
    const auto& chain = chains_[bucketOf(name)];
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The terminating zero first: it tells most names of a crowded chain apart at once.
        const char* stored = (*it)->name;
        if (stored[n] == 0 && std::memcmp(stored, name.data(), n) == 0) return *it;
    }
    return nullptr;
}

void CnameHash::enter(CsceneObject* object) {
    chains_[bucketOf(object->nameView())].push_back(object);
}

void CnameHash::remove(const CsceneObject* object) {
    auto dropFrom = [object](std::vector<CsceneObject*>& chain) {
        const auto end = std::remove(chain.begin(), chain.end(), object);
        const bool found = end != chain.end();
        chain.erase(end, chain.end());
        return found;
    };
    if (dropFrom(chains_[bucketOf(object->nameView())])) return;
    // Renamed after it was entered: its node sits in another chain.
    for (auto& chain : chains_) dropFrom(chain);
}

void CnameHash::clear() {
    for (auto& chain : chains_) std::vector<CsceneObject*>().swap(chain);
}

bool CnameHash::empty() const {
    return std::all_of(chains_.begin(), chains_.end(), [](const auto& c) { return c.empty(); });
}

CsceneObject* findObjectInTable(const CnameHash& table, std::string_view name) {
    return table.find(name);
}
