#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Crenderer;

// The folder of the texture banks, as stored data names it.
inline constexpr const char* kBankFolder = "DATA\\bankdatabase\\emberstroke\\";

// The file of a texture bank: the first file, in byte order, whose name matches "k%04d_*.tga"
// without regard to case, in the bank folder (resolved as every stored name is, so folders match
// without regard to case too). None for a bank outside 0..1023 or when nothing matches.
std::optional<std::string> findBankFile(int bank);

// Maps texture bank numbers to the renderer's texture slots. A bank already in a slot is used at
// once; another one takes the first free slot or else the one used least recently, and its file
// is loaded into that slot. A bank whose file is missing or does not load is drawn untextured and
// is not searched for again until the cache is reset.
class CbankCache {
public:
    static constexpr int kBanks = 1024;
    static constexpr int kMaxSlots = 64;

    CbankCache();

    void setRenderer(Crenderer* renderer) { renderer_ = renderer; }

    // The slot that holds the bank, loading it first when needed; -1 when the face is to be
    // drawn untextured (no renderer or no slots, a bank outside 0..1023, a missing or bad file).
    int slotForBank(int bank);
    // Forgets every bank and slot and frees the renderer's textures, so that every bank is loaded
    // again when next drawn.
    void reset();

    // What the cache holds, for the bank report and tests.
    // The slot of a bank, or -1 (not loaded, missing or out of range).
    int slotOfBank(int bank) const;
    // The bank in a slot, or -1 when free.
    int bankInSlot(int slot) const;
    int hits(int slot) const;
    uint32_t lastUse(int slot) const;
    uint32_t loadTime(int slot) const;
    int evictions() const { return evictions_; }

private:
    static constexpr int kMissing = -2;  // bank map: file not found or not loaded

    // The first free slot of n, else the one unused for the longest time (the first on ties),
    // its bank unmapped and evicted set.
    int chooseSlot(int n, uint32_t now, bool& evicted);

    Crenderer* renderer_ = nullptr;
    int bankSlot_[kBanks];
    int slotBank_[kMaxSlots];
    uint32_t lastUse_[kMaxSlots];
    int hits_[kMaxSlots];
    uint32_t loadTime_[kMaxSlots];
    int evictions_ = 0;
};
