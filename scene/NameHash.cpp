/*
 * Looks scene objects up by name in chains picked by the low bits of a 64-bit hash. An object is
 * filed under the hash of its name at that moment, while a lookup compares the name it bears now,
 * so after a renaming it must be removed and entered again to be found. The entries are plain
 * pointers that lookups follow, so an object has to be removed before it is freed. The number of
 * chains must stay a power of two, because the key is masked with that number less one.
 */
#include "scene/NameHash.h"

#include <algorithm>
#include <cstring>

#include "scene/SceneObject.h"

CnameHash::CnameHash() : chains_(kInitialChains) {}

uint64_t CnameHash::keyOf(std::string_view name) {
    // FNV-1a: every byte changes the key, and its place too.
    uint64_t key = 14695981039346656037ull;
    for (char c : name) {
        key ^= static_cast<uint8_t>(c);
        key *= 1099511628211ull;
    }
    // The chain is chosen by the low bits; fold the better-mixed high ones into them.
    return key ^ (key >> 32);
}

CsceneObject* CnameHash::find(std::string_view name) const {
    const size_t n = name.size();
    if (n >= kObjectNameSize) return nullptr;  // no name field holds it
    const uint64_t key = keyOf(name);
    const Chain& chain = chainOf(key);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it->key != key) continue;
        const char* stored = it->object->name;
        // Equal keys do not prove equal names. The end of the stored name is checked too, so
        // "wall" does not match "wall2".
        if (stored[n] == 0 && std::memcmp(stored, name.data(), n) == 0) return it->object;
    }
    return nullptr;
}

void CnameHash::enter(CsceneObject* object) {
    if (entries_ >= chains_.size()) grow();
    const uint64_t key = keyOf(object->nameView());
    chainOf(key).push_back({key, object});
    ++entries_;
}

void CnameHash::grow() {
    std::vector<Chain> wider(chains_.size() * 2);
    // With 4096 chains instead of 2048, one more bit of the key counts: an entry of chain 5 goes
    // to 5 or 2053.
    const size_t mask = wider.size() - 1;
    for (Chain& chain : chains_)
        for (const Entry& entry : chain) wider[entry.key & mask].push_back(entry);
    chains_.swap(wider);
}

void CnameHash::remove(const CsceneObject* object) {
    auto dropFrom = [this, object](Chain& chain) {
        const auto end = std::remove_if(chain.begin(), chain.end(),
                                        [object](const Entry& e) { return e.object == object; });
        const size_t dropped = size_t(chain.end() - end);
        chain.erase(end, chain.end());
        entries_ -= dropped;
        return dropped != 0;
    };
    if (dropFrom(chainOf(keyOf(object->nameView())))) return;
    // Renamed after it was entered: its entry sits in another chain.
    for (Chain& chain : chains_) dropFrom(chain);
}

void CnameHash::clear() {
    std::vector<Chain>(kInitialChains).swap(chains_);
    entries_ = 0;
}

CsceneObject* findObjectInTable(const CnameHash& table, std::string_view name) {
    return table.find(name);
}
