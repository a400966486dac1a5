/*
 * Turns a texture bank number into a renderer slot, loading the bank's file on first use. Two
 * arrays mirror each other, bank to slot and slot to bank, and must change together. slotForBank
 * answers from the first, or else finds the file, has chooseSlot pick a slot, updates both arrays
 * and loads. A file that is not found or does not load marks the bank kMissing, which spares
 * further searches until reset clears both arrays.
 */
#include "engine/BankCache.h"

#include <algorithm>

#include "engine/Renderer.h"
#include "foundation/DebugPrint.h"
#include "platform/Clock.h"

CbankCache::CbankCache() {
    std::fill(std::begin(bankSlot_), std::end(bankSlot_), -1);
    std::fill(std::begin(slotBank_), std::end(slotBank_), -1);
    std::fill(std::begin(lastUse_), std::end(lastUse_), platform::timeMs());
    std::fill(std::begin(hits_), std::end(hits_), 0);
    std::fill(std::begin(loadTime_), std::end(loadTime_), 0u);
}

int CbankCache::slotForBank(int bank) {
    // Files may hold any 16-bit texture number; only 0..1023 name banks.
    if (bank < 0 || bank >= kBanks) return -1;
    const uint32_t now = platform::timeMs();
    int slot = bankSlot_[bank];
    if (slot >= 0) {
        lastUse_[slot] = now;
        ++hits_[slot];
        return slot;
    }
    // kMissing is -2, so it falls through the slot test above; -1 means not tried yet and goes on
    // to the search.
    if (slot == kMissing) return -1;

    debugPrint("trying loading in cache bank \n");
    if (!renderer_) return -1;
    // The per-slot arrays hold kMaxSlots entries, so a renderer with 100 slots has only its first
    // 64 used.
    const int n = std::clamp(renderer_->textureSlotCount(), 0, kMaxSlots);
    if (n == 0) return -1;

    // Searched before a slot is chosen: a missing bank must not push a loaded one out.
    std::optional<std::string> path = findBankFile(bank);
    if (!path) {
        debugPrint("bank %d not found\n", bank);
        bankSlot_[bank] = kMissing;
        return -1;
    }

    bool evicted = false;
    slot = chooseSlot(n, now, evicted);
    bankSlot_[bank] = slot;
    slotBank_[slot] = bank;
    lastUse_[slot] = now;
    loadTime_[slot] = now;

    if (evicted) renderer_->suspendScene();
    const int loaded = renderer_->loadTexture(slot, *path);
    // The scene resumes before the result is tested, so a failed load does not leave it suspended.
    if (evicted) renderer_->resumeScene();
    if (!loaded) {
        // Whatever the slot held before is gone or stale: draw the bank's faces untextured.
        debugPrint("bank %d not loaded from %s\n", bank, path->c_str());
        bankSlot_[bank] = kMissing;
        slotBank_[slot] = -1;
        return -1;
    }
    return slot;
}

int CbankCache::chooseSlot(int n, uint32_t now, bool& evicted) {
    for (int slot = 0; slot < n; ++slot)
        if (slotBank_[slot] < 0) return slot;
    evicted = true;
    int oldest = 0;
    // Unsigned subtraction gives the right age across a clock wrap: now 5 and last use 0xFFFFFFFB
    // give 10.
    uint32_t oldestAge = now - lastUse_[0];
    for (int slot = 1; slot < n; ++slot) {
        const uint32_t age = now - lastUse_[slot];  // wraps with the clock
        if (age > oldestAge) {
            oldest = slot;
            oldestAge = age;
        }
    }
    // No slot is free here, so slotBank_ holds a valid index. The bank goes back to -1, not
    // kMissing, so its next use loads it again.
    bankSlot_[slotBank_[oldest]] = -1;
    ++evictions_;
    return oldest;
}

void CbankCache::reset() {
    const uint32_t now = platform::timeMs();
    std::fill(std::begin(bankSlot_), std::end(bankSlot_), -1);
    std::fill(std::begin(slotBank_), std::end(slotBank_), -1);
    std::fill(std::begin(lastUse_), std::end(lastUse_), now);
    std::fill(std::begin(hits_), std::end(hits_), 0);
    if (renderer_) renderer_->freeAllTextures();
}

int CbankCache::slotOfBank(int bank) const {
    if (bank < 0 || bank >= kBanks) return -1;
    // Folds kMissing (-2) into -1 for callers.
    return std::max(bankSlot_[bank], -1);
}

int CbankCache::bankInSlot(int slot) const {
    return slot >= 0 && slot < kMaxSlots ? slotBank_[slot] : -1;
}

int CbankCache::hits(int slot) const {
    return slot >= 0 && slot < kMaxSlots ? hits_[slot] : 0;
}

uint32_t CbankCache::lastUse(int slot) const {
    return slot >= 0 && slot < kMaxSlots ? lastUse_[slot] : 0;
}

uint32_t CbankCache::loadTime(int slot) const {
    return slot >= 0 && slot < kMaxSlots ? loadTime_[slot] : 0;
}
