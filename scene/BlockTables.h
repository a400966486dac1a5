#pragma once

#include <cstdint>
#include <span>

// The face tables of the auto-tiled blocks: each row is one quad over the block's vertices.
//   A: floor and ceiling pieces on the lower grid (16..31); rows 0..8 are the basic pieces
//      (corners NW, NE, SE, SW, edges N, E, S, W, centre), the rest larger merged shapes.
//   B: wall pieces between the two grids.
//   C: the sides of a thick ceiling, stored over 0..15 and 32..47, swapped when built.
struct CblockQuad {
    uint8_t index[4];
};

inline constexpr int kBlockTableARows = 80;
inline constexpr int kBlockTableBRows = 66;
inline constexpr int kBlockTableCRows = 36;

extern const CblockQuad kBlockTableA[kBlockTableARows];
extern const CblockQuad kBlockTableB[kBlockTableBRows];
extern const CblockQuad kBlockTableC[kBlockTableCRows];

// Merge rules, one list per table, as the int32 stream the builder reads: a rule's rows, -1, the
// rows that replace them, -1, and a final -1 after the last rule.
extern const std::span<const int32_t> kBlockRulesA;
extern const std::span<const int32_t> kBlockRulesB;
extern const std::span<const int32_t> kBlockRulesC;
