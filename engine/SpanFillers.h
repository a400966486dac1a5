#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if !defined(__SSE2__)
#error "the span fillers need SSE2, which every x86-64 processor has"
#endif
#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "engine/FloatToInt.h"
#include "engine/SpanFillerTable.h"
#include "engine/SpanFillerTypes.h"
#include "engine/SpanLanes.h"

// The fillers are built once for each instruction set: for the baseline processor (SSE2) in every
// source that includes this header, and with AVX2 and with AVX-512 (BW and VL) in
// SpanFillersAvx2.cpp and SpanFillersAvx512.cpp alone, which the renderer calls through their
// tables (FillerTable). Each build's inline functions live in a namespace of their own, so that
// the linker, which keeps one copy of an inline function, never hands AVX code to a baseline
// caller. The AVX-512 build's gain is its masked loads and stores of 16-bit lanes: the last
// pixels of a run go through the same steps as the others, with no loop whose length the branch
// predictor must guess (those loops cost more than the pixels themselves).
#if defined(__AVX512BW__) && defined(__AVX512VL__)
#define TARVEL_SPANFILL_MASKED 1
#define TARVEL_SPANFILL_ISA isa_avx512
#elif defined(__AVX2__)
#define TARVEL_SPANFILL_ISA isa_avx2
#else
#define TARVEL_SPANFILL_ISA isa_sse2
#endif

// The software renderer's span fillers: each fills pixels [x0, x1) of one row. Colours come from
// the shade table (entry colour index * 32 + level, a texel being its colour index times 16, so
// texel t at level L is entry (t << 1) | L) or from a texture already turned into target pixels at
// the plain level; nothing here allocates or divides per pixel.
//
// Every filler comes plain (all pixels) and masked (only where mask[x - x0] is set: the pixels
// that passed the depth test). The masked ones step their interpolants over every pixel, so that
// a pixel's colour never depends on what hides its neighbours.
//
// Texture coordinates are 8.8 texels in wrapping 32-bit words: only their low 16 bits address
// the 256x256 texels, so overflow on far-off triangles is harmless.
//
// The rules a pixel's value comes by (texelIndex, shadeLevel, blend) are templates over the lane
// type: one pixel's integer, or the vectors of SpanLanes.h.
namespace spanfill {

// 1/n for the last run of a span, n below 16: the same floats as dividing, without the division.
inline constexpr float kReciprocal[16] = {
    0,        1.0f / 1, 1.0f / 2,  1.0f / 3,  1.0f / 4,  1.0f / 5,  1.0f / 6,  1.0f / 7,
    1.0f / 8, 1.0f / 9, 1.0f / 10, 1.0f / 11, 1.0f / 12, 1.0f / 13, 1.0f / 14, 1.0f / 15};

inline namespace TARVEL_SPANFILL_ISA {

// The instruction set this build of the fillers is for.
#if defined(TARVEL_SPANFILL_MASKED)
inline constexpr InstructionSet kBuiltFor = InstructionSet::avx512;
#elif defined(__AVX2__)
inline constexpr InstructionSet kBuiltFor = InstructionSet::avx2;
#else
inline constexpr InstructionSet kBuiltFor = InstructionSet::sse2;
#endif

// The lower of value and limit in each lane.
inline uint32_t atMost(uint32_t value, uint32_t limit) {
    return std::min(value, limit);
}
template <class Lanes>
inline Lanes atMost(Lanes value, uint32_t limit) {
    const Lanes limits = Lanes{} + limit;
    return value > limits ? limits : value;
}

template <class Lanes>
inline Lanes texelIndex(Lanes u, Lanes v) {
    return ((v & 0xFF00u) + (u >> 8)) & 0xFFFFu;
}

// Bits 11-15 of the brightness, held at 31 where the dither remainder or the steps of a sliver
// carry it past the table (a level of 32 would otherwise wrap round to black). A value that
// wrapped below 0 reads as level 31 too, as its bits 11-15 do.
template <class Lanes>
inline Lanes shadeLevel(Lanes brightness) {
    return atMost(Lanes(brightness >> 11), 31u);
}

// Half and half; mask keeps each channel's bits from spilling into the next one. In 16-bit lanes
// or in a pixel's integer.
template <class Lanes>
inline Lanes blendLanes(Lanes a, Lanes b, Lanes mask) {
    return ((a >> 1) & mask) + ((b >> 1) & mask);
}
inline uint16_t blend(uint32_t a, uint32_t b, uint32_t mask) {
    return static_cast<uint16_t>(blendLanes(a, b, mask));
}

// A register as the lanes of another type, and back.
template <class Lanes, class Register>
inline Lanes as(Register r) {
    static_assert(sizeof(Lanes) == sizeof(Register));
    return (Lanes)r;
}

// n pixels from p with the pixel in every 16-bit lane of `pixels`, which a loop over many spans
// of one colour makes once. Short spans are the rule: whole runs go in a few stores that may
// overlap. Longest: n is known to be at most 32 (32) or not (0).
template <int Longest = 0>
inline void fillFlatRun(uint16_t* p, int n, __m128i pixels) {
    static_assert(Longest == 0 || Longest == 32);
    if (n >= 8) {
        uint16_t* last = p + n - 8;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), pixels);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(last), pixels);
        if (n > 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), pixels);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(last - 8), pixels);
            if constexpr (Longest == 0)
                for (p += 16; p < last - 8; p += 8)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), pixels);
        }
    } else if (n >= 4) {
        const uint64_t four = uint64_t(_mm_cvtsi128_si64(pixels));
        std::memcpy(p, &four, 8);
        std::memcpy(p + n - 4, &four, 8);
    } else if (n >= 2) {
        const uint32_t two = uint32_t(_mm_cvtsi128_si32(pixels));
        std::memcpy(p, &two, 4);
        std::memcpy(p + n - 2, &two, 4);
    } else if (n == 1) {
        *p = uint16_t(_mm_cvtsi128_si32(pixels));
    }
}

inline void fillFlat(uint16_t* row, int x0, int x1, uint16_t pixel) {
    fillFlatRun(row + x0, x1 - x0, _mm_set1_epi16(int16_t(pixel)));
}

inline void fillFlatMasked(uint16_t* row, int x0, int x1, uint16_t pixel, const uint8_t* mask) {
    for (int x = x0; x < x1; ++x)
        if (mask[x - x0]) row[x] = pixel;
}

// palette is the colour's 32 levels in the shade table. The level changes only every
// 2048 / |step| pixels: on gentle slopes whole runs of one level are filled at once, with the
// same result pixel by pixel.
inline void fillGouraud(uint16_t* row, int x0, int x1, const uint16_t* palette, uint32_t brightness,
                        GouraudStep slope) {
    constexpr int64_t kLevel = GouraudStep::kLevel;
    const int64_t count = int64_t(x1) - x0;
    const int64_t first = int32_t(brightness), step = slope.step;
    const int64_t last = first + step * (count - 1);
    if (count <= 0) return;
    // The usual span, within one level: the values between first and last lie between them.
    const uint32_t level = shadeLevel(uint32_t(first));
    if (last == int32_t(last) && (first | last) >= 0 && level == shadeLevel(uint32_t(last)))
        return fillFlat(row, x0, x1, palette[level]);
    if (slope.reciprocal == 0 || last != int32_t(last)) {
        if (step == 0) return fillFlat(row, x0, x1, palette[shadeLevel(brightness)]);
        for (int x = x0; x < x1; ++x) {
            row[x] = palette[shadeLevel(brightness)];
            brightness += uint32_t(step);
        }
        return;
    }
    // The values go from first to last without wrapping, so once the value is in the last
    // one's level the rest of the span is too, and before that each run of one level ends
    // before the span does.
    const int64_t lastLevel = last >> 11;
    int64_t value = first, x = x0;
    for (int64_t level = value >> 11; level != lastLevel; level = value >> 11) {
        // Pixels until the value leaves this level: distance / |step| rounded up, which is
        // floor((distance - 1) / |step|) + 1; the product by the reciprocal gives that floor
        // exactly, as (distance - 1) * |step| stays far below 2^32.
        const int64_t distance =
            step > 0 ? (level + 1) * kLevel - value : value - level * kLevel + 1;
        const int64_t run = int64_t((uint64_t(distance - 1) * slope.reciprocal) >> 32) + 1;
        fillFlat(row, int(x), int(x + run), palette[shadeLevel(uint32_t(value))]);
        x += run;
        value += step * run;
    }
    fillFlat(row, int(x), x1, palette[shadeLevel(uint32_t(value))]);
}

// The same with the colour as its index times 32 in the shade table, and the step as it is.
inline void fillGouraud(uint16_t* row, int x0, int x1, const uint16_t* shade, uint32_t colourBase,
                        uint32_t brightness, uint32_t step) {
    fillGouraud(row, x0, x1, shade + colourBase, brightness, GouraudStep(step));
}

inline void fillGouraudMasked(uint16_t* row, int x0, int x1, const uint16_t* shade,
                              uint32_t colourBase, uint32_t brightness, uint32_t step,
                              const uint8_t* mask) {
    const uint16_t* palette = shade + colourBase;
    for (int x = x0; x < x1; ++x) {
        if (mask[x - x0]) row[x] = palette[shadeLevel(brightness)];
        brightness += step;
    }
}

// The dither remainder of the lit affine filler at a pixel k pixels after the start of its row's
// span: the row's seed plus the brightnesses of the pixels before it, modulo 2048.
inline uint32_t ditherRemainder(uint32_t seed, uint32_t brightness, uint32_t step, int64_t k) {
    const uint64_t n = uint64_t(k);
    const uint32_t triangle = uint32_t(n * (n - 1) / 2);
    return (seed + uint32_t(n) * brightness + triangle * step) & 0x7FF;
}

// The upper entry of the pair in a 64-bit half of a register.
inline uint64_t upperPair(__m128i entries) {
#if defined(__SSE4_1__)
    return uint64_t(_mm_extract_epi64(entries, 1));
#else
    return uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(entries, entries)));
#endif
}

// table[entry] for the eight entries in the 32-bit lanes of low and high, as 16-bit lanes. The
// entries leave the registers two at a time, and each value goes straight into its lane, in two
// chains of insertions side by side: fewer steps than lane by lane, and faster here than the AVX
// gather instructions, which took twice as long as this for eight 16-bit entries. No branch: a
// run's set-up is not held up by a guess about where its texels lie.
inline __m128i gather8(const uint16_t* table, __m128i low, __m128i high) {
    const uint64_t e01 = uint64_t(_mm_cvtsi128_si64(low)), e23 = upperPair(low);
    const uint64_t e45 = uint64_t(_mm_cvtsi128_si64(high)), e67 = upperPair(high);
    __m128i first = _mm_cvtsi32_si128(table[uint32_t(e01)]);
    __m128i second = _mm_cvtsi32_si128(table[uint32_t(e45)]);
    first = _mm_insert_epi16(first, table[e01 >> 32], 1);
    second = _mm_insert_epi16(second, table[e45 >> 32], 1);
    first = _mm_insert_epi16(first, table[uint32_t(e23)], 2);
    second = _mm_insert_epi16(second, table[uint32_t(e67)], 2);
    first = _mm_insert_epi16(first, table[e23 >> 32], 3);
    second = _mm_insert_epi16(second, table[e67 >> 32], 3);
    return _mm_unpacklo_epi64(first, second);
}

// value + step * k in lane k, wrapping.
template <class Lanes>
inline Lanes stepped(uint32_t value, uint32_t step) {
    constexpr int kLanes = sizeof(Lanes) / 4;
    if constexpr (kLanes == 4) {
        return Lanes{value, value + step, value + 2 * step, value + 3 * step};
    } else if constexpr (kLanes == 8) {
        // k * step from the bits of k, by shifts and adds: the multiplication's latency
        // otherwise stands between each run's division and its first texels.
        const Lanes steps = Lanes{} + step;
        return (Lanes{} + value) + (steps & Lanes{0, ~0u, 0, ~0u, 0, ~0u, 0, ~0u}) +
               ((steps << 1) & Lanes{0, 0, ~0u, ~0u, 0, 0, ~0u, ~0u}) +
               ((steps << 2) & Lanes{0, 0, 0, 0, ~0u, ~0u, ~0u, ~0u});
    } else {
        Lanes k;
        for (int lane = 0; lane < kLanes; ++lane) k[lane] = uint32_t(lane);
        return (Lanes{} + value) + (Lanes{} + step) * k;
    }
}

// Texture coordinates for eight pixels at a time, in lanes as wide as the build's registers.
class TexelSteps {
#if defined(__AVX2__)
    using Lanes = U32x8;
#else
    using Lanes = U32x4;
#endif
    static constexpr uint32_t kLanes = sizeof(Lanes) / 4;

public:
    TexelSteps(uint32_t u, uint32_t v, uint32_t du, uint32_t dv)
        : us_(stepped<Lanes>(u, du)),
          vs_(stepped<Lanes>(v, dv)),
          du_(Lanes{} + kLanes * du),
          dv_(Lanes{} + kLanes * dv) {}

    // The texture's values at the next eight pixels.
    __m128i next8(const uint16_t* texture) {
#if defined(__AVX2__)
        const __m256i index = as<__m256i>(indices());
        return gather8(texture, _mm256_castsi256_si128(index), _mm256_extracti128_si256(index, 1));
#else
        const __m128i low = as<__m128i>(indices());
        return gather8(texture, low, as<__m128i>(indices()));
#endif
    }
    uint32_t u() const {
        return us_[0];
    }
    uint32_t v() const {
        return vs_[0];
    }

private:
    Lanes indices() {
        const Lanes index = texelIndex(us_, vs_);
        us_ += du_;
        vs_ += dv_;
        return index;
    }
    Lanes us_, vs_, du_, dv_;
};

// shadeLevel in four 32-bit lanes.
inline __m128i shadeLevels(__m128i brightness) {
    return as<__m128i>(shadeLevel(as<U32x4>(brightness)));
}

// The shade-table entries of eight pixels whose texels are in the 16-bit lanes of t, at the
// levels that the function gives for four 32-bit lanes of texels at a time.
template <class Levels>
inline __m128i shadeTexels(const uint16_t* shade, __m128i t, Levels&& levels) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_or_si128(_mm_slli_epi32(_mm_unpacklo_epi16(t, zero), 1), levels());
    const __m128i high = _mm_or_si128(_mm_slli_epi32(_mm_unpackhi_epi16(t, zero), 1), levels());
    return gather8(shade, low, high);
}

// Brightness in four lanes, stepped four pixels at a time.
class BrightnessSteps {
public:
    BrightnessSteps(uint32_t brightness, uint32_t step)
        : lit_(_mm_setr_epi32(int32_t(brightness), int32_t(brightness + step),
                              int32_t(brightness + 2 * step), int32_t(brightness + 3 * step))),
          step4_(_mm_set1_epi32(int32_t(4 * step))) {}
    // The next four pixels' brightness.
    __m128i next4() {
        const __m128i now = lit_;
        lit_ = _mm_add_epi32(lit_, step4_);
        return now;
    }
    // The shade-table entries of the next eight pixels, whose texels are in t.
    __m128i shade8(const uint16_t* shade, __m128i t) {
        return shadeTexels(shade, t, [&] { return shadeLevels(next4()); });
    }
    uint32_t brightness() const { return uint32_t(_mm_cvtsi128_si32(lit_)); }

private:
    __m128i lit_, step4_;
};

// Lanes of the 16-bit value that are not 0.
inline __m128i nonZero16(__m128i value) {
    return _mm_xor_si128(_mm_cmpeq_epi16(value, _mm_setzero_si128()), _mm_set1_epi16(-1));
}

// The eight pixels at out.
inline __m128i load8(const uint16_t* out) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
}

// value where the lane of `where` is set, old (the pixels at out as they were) elsewhere.
// (With the vector operators, so that an all-ones `where` known when compiling costs nothing.)
// A group of eight that overlaps the group stored just before it takes its old pixels as read
// before that store: read after it, the read would wait for the store to reach the cache, as
// the processor hands a store on to a later read only where the read lies within it. Where
// every pixel's result comes from its own place and old value alone, the overlap is written
// twice the same.
inline void storeOver(uint16_t* out, __m128i old, __m128i where, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), (where & value) | (~where & old));
}
inline void storeWhere(uint16_t* out, __m128i where, __m128i value) {
    storeOver(out, load8(out), where, value);
}

// Half and half of value over the eight pixels at out (old), in the lanes of `where`; `halves`
// holds the blend mask in every lane.
inline void blendOver(uint16_t* out, __m128i old, __m128i where, __m128i value, __m128i halves) {
    const __m128i blended =
        as<__m128i>(blendLanes(as<U16x8>(value), as<U16x8>(old), as<U16x8>(halves)));
    storeOver(out, old, where, blended);
}

// Lanes of eight depth-test results (bytes) that are set.
inline __m128i tested8(const uint8_t* mask) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask)), zero);
    return nonZero16(bytes);
}

#if defined(TARVEL_SPANFILL_MASKED)
// The lanes of `lanes` (of sixteen) whose depth-test results (bytes at mask) are set; no byte
// outside them is read.
inline __mmask16 shown16(const uint8_t* mask, __mmask16 lanes) {
    const __m128i bytes = _mm_maskz_loadu_epi8(lanes, mask);
    return _mm_mask_test_epi8_mask(lanes, bytes, bytes);
}

// Half and half of value over the pixels at out in `lanes` (of sixteen); no pixel outside them is
// read.
inline void blend16(uint16_t* out, __mmask16 lanes, __m256i value, uint32_t blendMask) {
    const U16x16 halves = U16x16{} + uint16_t(blendMask);
    const __m256i old = _mm256_maskz_loadu_epi16(lanes, out);
    _mm256_mask_storeu_epi16(out, lanes,
                             as<__m256i>(blendLanes(as<U16x16>(value), as<U16x16>(old), halves)));
}

// 0 to 15 in the 32-bit lanes.
inline __m512i lanes16() {
    return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

// value + step * k in lane k of sixteen, wrapping.
inline __m512i stepped16(uint32_t value, uint32_t step) {
    return as<__m512i>(stepped<U32x16>(value, step));
}

// texelIndex in each of sixteen lanes.
inline __m512i texelIndices16(__m512i us, __m512i vs) {
    return as<__m512i>(texelIndex(as<U32x16>(us), as<U32x16>(vs)));
}

// table[entry] for the sixteen entries in the 32-bit lanes of index, as 16-bit lanes.
inline __m256i gather16(const uint16_t* table, __m512i index) {
    const __m128i low =
        gather8(table, _mm512_castsi512_si128(index), _mm512_extracti32x4_epi32(index, 1));
    const __m128i high =
        gather8(table, _mm512_extracti32x4_epi32(index, 2), _mm512_extracti32x4_epi32(index, 3));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// The texel indices of sixteen pixels from u and v stepped by du and dv, and the lower of the
// first and the last one's, worked out apart from the lanes: where the others lie just above it,
// the reads can start before the lanes are known.
struct Texels16 {
    __m512i index;
    uint32_t from;
    Texels16(uint32_t u, uint32_t v, uint32_t du, uint32_t dv)
        : index(texelIndices16(stepped16(u, du), stepped16(v, dv))),
          from(std::min(texelIndex(u, v), texelIndex(u + 15 * du, v + 15 * dv))) {}
    // The same from the lanes alone.
    explicit Texels16(__m512i indices)
        : index(indices),
          from(std::min(uint32_t(_mm_cvtsi128_si32(_mm512_castsi512_si128(indices))),
                        uint32_t(_mm_extract_epi32(_mm512_extracti32x4_epi32(indices, 3), 3)))) {}
};

// The lowest of sixteen levels.
inline uint32_t lowestOf(__m256i levels) {
    const __m128i fewer =
        _mm_min_epu16(_mm256_castsi256_si128(levels), _mm256_extracti128_si256(levels, 1));
    return uint32_t(_mm_cvtsi128_si32(_mm_minpos_epu16(fewer))) & 0xFFFF;
}

// The lower of the levels of brightness and of brightness + 15 * step.
inline uint32_t lowestLevel16(uint32_t brightness, uint32_t step) {
    return std::min(shadeLevel(brightness), shadeLevel(brightness + 15 * step));
}

// The start of a window of 32 entries about `entry` of a table of 65536: the 15 before it and the
// 16 from it, moved to lie within the table.
inline uint32_t windowAbout(int32_t entry) {
    return uint32_t(std::clamp(entry - 15, 0, 65536 - 32));
}

// gather16 from a table of 65536 entries, through two windows of 32 entries about the first and
// the last lane's entry where every lane lies in one of them: a run that crosses a row of the
// texture, or steps up to two texels a pixel.
inline __m256i fetchNearEnds(const uint16_t* table, __m512i index) {
    const uint32_t a = windowAbout(_mm_cvtsi128_si32(_mm512_castsi512_si128(index)));
    const uint32_t b = windowAbout(_mm_extract_epi32(_mm512_extracti32x4_epi32(index, 3), 3));
    const __m512i offsetA = _mm512_sub_epi32(index, _mm512_set1_epi32(int32_t(a)));
    const __m512i offsetB = _mm512_sub_epi32(index, _mm512_set1_epi32(int32_t(b)));
    const __m512i limit = _mm512_set1_epi32(32);
    const __mmask16 inA = _mm512_cmplt_epu32_mask(offsetA, limit);
    const __mmask16 inB = _mm512_cmplt_epu32_mask(offsetB, limit);
    if (__mmask16(inA | inB) != 0xFFFF) return gather16(table, index);
    const __m512i fromA = _mm512_permutexvar_epi16(
        _mm512_castsi256_si512(_mm512_cvtepi32_epi16(offsetA)), _mm512_loadu_si512(table + a));
    return _mm512_castsi512_si256(_mm512_mask_permutexvar_epi16(
        fromA, __mmask32(inB & ~inA), _mm512_castsi256_si512(_mm512_cvtepi32_epi16(offsetB)),
        _mm512_loadu_si512(table + b)));
}

// gather16 of the texel indices from a table of 65536 entries. Where they lie within 32 of each
// other (a run at about a texel a pixel along the texture's rows, the usual case), one load of
// those 32 and a permutation in registers take the place of sixteen reads.
inline __m256i fetch16(const uint16_t* table, const Texels16& texels) {
    const uint32_t from = std::min(texels.from, 65536u - 32);
    const __m512i offset = _mm512_sub_epi32(texels.index, _mm512_set1_epi32(int32_t(from)));
    const __m512i window = _mm512_loadu_si512(table + from);
    if (_mm512_cmplt_epu32_mask(offset, _mm512_set1_epi32(32)) == 0xFFFF) {
        const __m512i lanes = _mm512_castsi256_si512(_mm512_cvtepi32_epi16(offset));
        return _mm512_castsi512_si256(_mm512_permutexvar_epi16(lanes, window));
    }
    return fetchNearEnds(table, texels.index);
}

// The shade-table entries of sixteen pixels whose texels (colour index times 16) and levels
// (0 to 31) are in the 16-bit lanes of t and levels. Where the levels lie within four from
// `lowest` (0 to 31: the lower of the first and the last pixel's level, worked out apart from
// the lanes; a run's brightness changes slowly), from the channel tables (kChannelLevels): each
// channel's values at those four levels fill two registers, which its four bits and the level
// index.
// shade16 with `lowest` also in every lane of lowestLanes.
inline __m256i shade16(const uint16_t* shade, const uint16_t* channels, __m256i t, __m256i levels,
                       uint32_t lowest, __m256i lowestLanes) {
    if (channels) {
        const __m256i above = _mm256_sub_epi16(levels, lowestLanes);
        if (_mm256_cmpgt_epu16_mask(above, _mm256_set1_epi16(3)) == 0) {
            const __m256i high = _mm256_slli_epi16(above, 4);
            const __m256i fifteen = _mm256_set1_epi16(15);
            const uint16_t* at = channels + lowest * 16;
            // The table index of a channel's four bits: high | bits, the bits masked (0xEA).
            auto part = [&](int k, __m256i index) {
                const uint16_t* table = at + k * kChannelLevels * 16;
                return _mm512_permutex2var_epi16(_mm512_loadu_si512(table),
                                                 _mm512_castsi256_si512(index),
                                                 _mm512_loadu_si512(table + 32));
            };
            const __m512i colour =
                part(0, _mm256_or_si256(_mm256_srli_epi16(t, 12), high)) |
                part(1, _mm256_ternarylogic_epi32(_mm256_srli_epi16(t, 8), fifteen, high, 0xEA)) |
                part(2, _mm256_ternarylogic_epi32(_mm256_srli_epi16(t, 4), fifteen, high, 0xEA));
            return _mm512_castsi512_si256(colour);
        }
    }
    const __m512i entries = _mm512_or_si512(_mm512_slli_epi32(_mm512_cvtepu16_epi32(t), 1),
                                            _mm512_cvtepu16_epi32(levels));
    return gather16(shade, entries);
}

inline __m256i shade16(const uint16_t* shade, const uint16_t* channels, __m256i t, __m256i levels,
                       uint32_t lowest) {
    return shade16(shade, channels, t, levels, lowest, _mm256_set1_epi16(int16_t(lowest)));
}

// shadeLevel in sixteen lanes, as 16-bit lanes.
inline __m256i shadeLevels16(__m512i brightness) {
    return _mm512_cvtepi32_epi16(as<__m512i>(shadeLevel(as<U32x16>(brightness))));
}

// The colours of sixteen texels t lit from `brightness`, which steps by `step` a pixel.
inline __m256i litColours16(const uint16_t* shade, const uint16_t* channels, __m256i t,
                            uint32_t brightness, uint32_t step) {
    return shade16(shade, channels, t, shadeLevels16(stepped16(brightness, step)),
                   lowestLevel16(brightness, step));
}

// Lanes [0, n) of sixteen, n from 1.
inline __mmask16 first16(int n) {
    return __mmask16(n >= 16 ? 0xFFFFu : (1u << n) - 1);
}
#endif

// The deferred fillers below take mask null for a span that shows whole.

// Translucency without blending: the pixels whose x + y is odd, a checkerboard over the rows.
inline void fillFlatBlend(uint16_t* row, int x0, int x1, uint16_t pixel, int rowParity,
                          const uint8_t* mask) {
#if defined(TARVEL_SPANFILL_MASKED)
    // Sixteen pixels at a time, stored only in their lanes: the row is not read.
    const __m256i value = _mm256_set1_epi16(int16_t(pixel));
    const uint32_t board = ((x0 ^ rowParity) & 1) ? 0x5555u : 0xAAAAu;
    for (int x = x0; x < x1; x += 16) {
        __mmask16 lanes = __mmask16(board & first16(x1 - x));
        if (mask) lanes = shown16(mask + (x - x0), lanes);
        _mm256_mask_storeu_epi16(row + x, lanes, value);
    }
    return;
#else
    if (x1 - x0 >= 8) {
        // Groups of eight, the last one overlapping the one before where the span is not a
        // multiple of eight: a pixel written twice with the same value stays as it was.
        const __m128i value = _mm_set1_epi16(int16_t(pixel));
        // Lanes 0, 2, 4, 6 where x + y is odd, else lanes 1, 3, 5, 7.
        auto lanesFrom = [&](int x) {
            return _mm_set1_epi32(((x ^ rowParity) & 1) ? 0xFFFF : int32_t(0xFFFF0000));
        };
        auto shown = [&](int x, __m128i where) {
            return mask ? _mm_and_si128(where, tested8(mask + (x - x0))) : where;
        };
        const __m128i lanes = lanesFrom(x0), lastOld = load8(row + x1 - 8);
        int x = x0;
        for (; x1 - x > 8; x += 8) storeWhere(row + x, shown(x, lanes), value);
        storeOver(row + x1 - 8, lastOld, shown(x1 - 8, lanesFrom(x1)), value);
        return;
    }
#endif
    for (int x = x0 + ((rowParity ^ x0 ^ 1) & 1); x < x1; x += 2)
        if (!mask || mask[x - x0]) row[x] = pixel;
}

#if !defined(TARVEL_SPANFILL_MASKED)
// Half and half of one pixel value over [x0, x1), where the depth test let it: groups of eight,
// the last one overlapping the one before (storeOver), or for fewer than eight pixels two groups
// of four that may overlap.
inline void blendFlat(uint16_t* row, int x0, int x1, uint16_t pixel, uint32_t blendMask,
                      const uint8_t* mask) {
    const __m128i halves = _mm_set1_epi16(int16_t(blendMask));
    const __m128i value = _mm_set1_epi16(int16_t(pixel));
    const int count = x1 - x0;
    if (count >= 8) {
        auto group = [&](int x, __m128i old) {
            const __m128i where = mask ? tested8(mask + (x - x0)) : _mm_set1_epi16(-1);
            blendOver(row + x, old, where, value, halves);
        };
        const __m128i lastOld = load8(row + x1 - 8);
        int x = x0;
        for (; x1 - x > 8; x += 8) group(x, load8(row + x));
        group(x1 - 8, lastOld);
        return;
    }
    if (count >= 4) {
        auto group = [&](int x, __m128i old) {
            __m128i blended =
                as<__m128i>(blendLanes(as<U16x8>(value), as<U16x8>(old), as<U16x8>(halves)));
            if (mask) {
                uint32_t shown;
                std::memcpy(&shown, mask + (x - x0), sizeof shown);
                const __m128i where = nonZero16(
                    _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(shown)), _mm_setzero_si128()));
                blended = (where & blended) | (~where & old);
            }
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), blended);
        };
        auto load4 = [&](int x) { return _mm_loadl_epi64(reinterpret_cast<__m128i*>(row + x)); };
        const __m128i lastOld = load4(x1 - 4);
        group(x0, load4(x0));
        group(x1 - 4, lastOld);
        return;
    }
    for (int x = x0; x < x1; ++x)
        if (!mask || mask[x - x0]) row[x] = blend(pixel, row[x], blendMask);
}
#endif

#if defined(__AVX2__) && !defined(TARVEL_SPANFILL_MASKED)
// A colour's 32 levels (its palette in the shade table) held in four registers, eight levels
// looked up at a time by byte shuffles instead of eight reads.
class PaletteInRegisters {
public:
    explicit PaletteInRegisters(const uint16_t* palette) {
        for (int k = 0; k < 4; ++k)
            parts_[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(palette + 8 * k));
    }
    // The entries of the levels (0 to 31) in the 32-bit lanes of low and high, as 16-bit lanes.
    __m128i at(__m128i low, __m128i high) const {
        // Each level as its entry's two bytes in the palette: twice the level and the next one.
        const __m128i twice = _mm_slli_epi16(_mm_packs_epi32(low, high), 1);
        const __m128i bytes = _mm_add_epi16(
            _mm_shuffle_epi8(twice,
                             _mm_setr_epi8(0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14)),
            _mm_set1_epi16(0x0100));
        // A shuffle reads a byte's low four bits; its bit 4 (level & 8) picks the odd part, its
        // bit 5 (level & 16) the upper pair, each moved to the top bit the blends read.
        auto from = [&](int k) { return _mm_shuffle_epi8(parts_[k], bytes); };
        const __m128i odd = _mm_slli_epi16(bytes, 3), upper = _mm_slli_epi16(bytes, 2);
        return _mm_blendv_epi8(_mm_blendv_epi8(from(0), from(1), odd),
                               _mm_blendv_epi8(from(2), from(3), odd), upper);
    }

private:
    __m128i parts_[4];
};
#endif

// Translucent Gouraud: the face's colour at its pixel's level blended half and half over the row.
inline void fillGouraudBlend(uint16_t* row, int x0, int x1, const uint16_t* shade,
                             uint32_t colourBase, uint32_t brightness, uint32_t step,
                             uint32_t blendMask, const uint8_t* mask) {
    const uint16_t* palette = shade + colourBase;
#if defined(TARVEL_SPANFILL_MASKED)
    // Sixteen pixels at a time: their levels pick their entries from the colour's 32 levels,
    // held in two registers.
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette + 16));
    const U16x16 halves = U16x16{} + uint16_t(blendMask);
    U32x8 lit = stepped<U32x8>(brightness, step);
    auto levels8 = [&] {
        const __m128i level = _mm256_cvtepi32_epi16(as<__m256i>(shadeLevel(lit)));
        lit += 8 * step;
        return level;
    };
    for (int x = x0; x < x1; x += 16) {
        __mmask16 lanes = first16(x1 - x);
        if (mask) lanes = shown16(mask + (x - x0), lanes);
        const __m128i first = levels8();
        const __m256i level = _mm256_inserti128_si256(_mm256_castsi128_si256(first), levels8(), 1);
        const __m256i value = _mm256_permutex2var_epi16(low, level, high);
        const __m256i old = _mm256_maskz_loadu_epi16(lanes, row + x);
        _mm256_mask_storeu_epi16(
            row + x, lanes, as<__m256i>(blendLanes(as<U16x16>(value), as<U16x16>(old), halves)));
    }
#else
    const int64_t count = int64_t(x1) - x0;
    if (count <= 0) return;
    // The usual span, within one level (see fillGouraud): one colour.
    const int64_t first = int32_t(brightness), last = first + int64_t(int32_t(step)) * (count - 1);
    const uint32_t level = shadeLevel(brightness);
    if (last == int32_t(last) && (first | last) >= 0 && level == shadeLevel(uint32_t(last)))
        return blendFlat(row, x0, x1, palette[level], blendMask, mask);
    if (count >= 8) {
        // Groups of eight, the last one overlapping the one before (storeOver), its levels
        // stepped from the span's start as every pixel's are.
        const __m128i halves = _mm_set1_epi16(int16_t(blendMask));
#if defined(__AVX2__)
        const PaletteInRegisters levels(palette);
        auto colours = [&](__m128i low, __m128i high) { return levels.at(low, high); };
#else
        auto colours = [&](__m128i low, __m128i high) { return gather8(palette, low, high); };
#endif
        auto group = [&](int x, __m128i old, BrightnessSteps& lit) {
            const __m128i low = shadeLevels(lit.next4());
            blendOver(row + x, old, mask ? tested8(mask + (x - x0)) : _mm_set1_epi16(-1),
                      colours(low, shadeLevels(lit.next4())), halves);
        };
        const __m128i lastOld = load8(row + x1 - 8);
        BrightnessSteps lit(brightness, step);
        int x = x0;
        for (; x1 - x > 8; x += 8) group(x, load8(row + x), lit);
        BrightnessSteps lastLit(brightness + uint32_t(x1 - 8 - x0) * step, step);
        group(x1 - 8, lastOld, lastLit);
        return;
    }
    for (int x = x0; x < x1; ++x) {
        if (!mask || mask[x - x0])
            row[x] = blend(palette[shadeLevel(brightness)], row[x], blendMask);
        brightness += step;
    }
#endif
}

// Lit, affine textured. The remainder carries the fraction of the shade level from pixel to pixel
// (error diffusion): the remainder at a pixel is the running sum of the brightnesses before it,
// modulo 2048, which keeps the loop's dependency chains to one add each.
template <bool Masked>
inline void fillTexturedLit(uint16_t* row, int x0, int x1, const uint16_t* shade,
                            const uint16_t* texels, uint32_t u, uint32_t v, uint32_t du,
                            uint32_t dv, uint32_t brightness, uint32_t step, uint32_t remainder,
                            const uint8_t* mask = nullptr) {
    uint32_t sum = remainder;
    int x = x0;
    if (!Masked && x1 - x0 >= 8) {
        // Eight pixels at a time: brightness and running sum in four lanes each, stepped by
        // four pixels (the sum by the four brightnesses it passes).
        TexelSteps steps(u, v, du, dv);
        __m128i lit =
            _mm_setr_epi32(int32_t(brightness), int32_t(brightness + step),
                           int32_t(brightness + 2 * step), int32_t(brightness + 3 * step));
        __m128i sums = _mm_setr_epi32(int32_t(sum), int32_t(sum + brightness),
                                      int32_t(sum + 2 * brightness + step),
                                      int32_t(sum + 3 * brightness + 3 * step));
        const __m128i step4 = _mm_set1_epi32(int32_t(4 * step));
        const __m128i sumStep = _mm_set1_epi32(int32_t(6 * step));
        const __m128i fraction = _mm_set1_epi32(0x7FF);
        const __m128i zero = _mm_setzero_si128();
        // The shade-table entries of the next four pixels, whose texels are in t: the level
        // with the dither remainder added.
        auto entries = [&](__m128i t) {
            const __m128i level = shadeLevels(_mm_add_epi32(lit, _mm_and_si128(sums, fraction)));
            sums = _mm_add_epi32(sums, _mm_add_epi32(_mm_slli_epi32(lit, 2), sumStep));
            lit = _mm_add_epi32(lit, step4);
            return _mm_or_si128(_mm_slli_epi32(t, 1), level);
        };
        for (; x1 - x >= 8; x += 8) {
            const __m128i t = steps.next8(texels);
            const __m128i low = entries(_mm_unpacklo_epi16(t, zero));
            const __m128i high = entries(_mm_unpackhi_epi16(t, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), gather8(shade, low, high));
        }
        u = steps.u();
        v = steps.v();
        brightness = uint32_t(_mm_cvtsi128_si32(lit));
        sum = uint32_t(_mm_cvtsi128_si32(sums));
    }
    for (; x < x1; ++x) {
        if (!Masked || mask[x - x0]) {
            const uint32_t texel = texels[texelIndex(u, v)];
            row[x] = shade[(texel << 1) | shadeLevel(brightness + (sum & 0x7FF))];
        }
        sum += brightness;
        u += du;
        v += dv;
        brightness += step;
    }
}

#if defined(TARVEL_SPANFILL_MASKED)
// fillTexturedLit<false> sixteen pixels at a time, the last ones in masked lanes, with the colours
// from the channel tables where they can be (shade16).
inline void fillTexturedLitWide(uint16_t* row, int x0, int x1, const uint16_t* shade,
                                const uint16_t* channels, const uint16_t* texels, uint32_t u,
                                uint32_t v, uint32_t du, uint32_t dv, uint32_t brightness,
                                uint32_t step, uint32_t remainder) {
    // Lane k: pixel k's brightness, and its running sum: the remainder plus the brightnesses
    // before it, k * brightness + step * k (k - 1) / 2.
    const __m512i triangle =
        _mm512_setr_epi32(0, 0, 1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 66, 78, 91, 105);
    __m512i us = stepped16(u, du), vs = stepped16(v, dv), lit = stepped16(brightness, step);
    __m512i sums = _mm512_add_epi32(stepped16(remainder, brightness),
                                    _mm512_mullo_epi32(_mm512_set1_epi32(int32_t(step)), triangle));
    const __m512i du16 = _mm512_set1_epi32(int32_t(16 * du));
    const __m512i dv16 = _mm512_set1_epi32(int32_t(16 * dv));
    const __m512i step16 = _mm512_set1_epi32(int32_t(16 * step));
    // Sixteen pixels on, the sum has passed their brightnesses: 16 * brightness + 120 * step.
    const __m512i sumStep = _mm512_set1_epi32(int32_t(120 * step));
    const __m512i fraction = _mm512_set1_epi32(0x7FF);
    for (int x = x0; x < x1; x += 16) {
        const __m256i t = fetch16(texels, Texels16(texelIndices16(us, vs)));
        const __m256i levels =
            shadeLevels16(_mm512_add_epi32(lit, _mm512_and_si512(sums, fraction)));
        _mm256_mask_storeu_epi16(row + x, first16(x1 - x),
                                 shade16(shade, channels, t, levels, lowestOf(levels)));
        us = _mm512_add_epi32(us, du16);
        vs = _mm512_add_epi32(vs, dv16);
        sums = _mm512_add_epi32(sums, _mm512_add_epi32(_mm512_slli_epi32(lit, 4), sumStep));
        lit = _mm512_add_epi32(lit, step16);
    }
}
#endif

// Perspective-correct texturing: one division per 16 pixels and at the end of the span, affine
// in between. The rule writes (or skips) pixel k of the span from its texel index. Always inlined
// into the row walk: out of line, the rule's state would go through memory at every pixel.
// A perspective span's next run: up to 16 pixels from texel coordinates u and v, stepped by du
// and dv a pixel.
struct PerspectiveRun {
    uint32_t du, dv;
    int run;
};

// The run that starts with `left` pixels of the span to go at texel coordinates u and v, p being
// at its first pixel; p is moved on to the run's end, whose division gives the steps.
[[gnu::always_inline]] inline PerspectiveRun nextRun(Perspective& p, uint32_t u, uint32_t v,
                                                     int left) {
    if (left >= 16) {
        p.uz += p.uz16;
        p.vz += p.vz16;
        p.wz += p.wz16;
        float next = 1.0f / p.wz;
        return {static_cast<uint32_t>((int64_t(truncToInt(p.uz * next)) - int32_t(u)) >> 4),
                static_cast<uint32_t>((int64_t(truncToInt(p.vz * next)) - int32_t(v)) >> 4), 16};
    }
    float part = float(left) * 0.0625f;
    p.uz += p.uz16 * part;
    p.vz += p.vz16 * part;
    p.wz += p.wz16 * part;
    float next = 1.0f / p.wz;
    float perPixel = kReciprocal[left];
    return {static_cast<uint32_t>(truncToInt((p.uz * next - float(int32_t(u))) * perPixel)),
            static_cast<uint32_t>(truncToInt((p.vz * next - float(int32_t(v))) * perPixel)), left};
}

// A rule that draws eight pixels at a time: rule.before(out, k) reads what it needs of pixels
// [k, k + 8) of the span at out (the pixels it blends over, the depths it tests), and
// rule.group(out, k, values, before) draws them from their values in rule.texture() and that.
template <class Rule>
concept GroupRule = requires(Rule& rule, uint16_t* out, __m128i values) {
    rule.group(out, 0, values, rule.before(out, 0));
};

#if defined(__AVX2__) && !defined(TARVEL_SPANFILL_MASKED)
// The texture's values at eight pixels of a perspective span: lane j, pixel k[j] of the run that
// starts at texel coordinates u and v and steps by du and dv; a pixel before the run (k[j] < 0)
// lies in the run before it, which stepped by duBefore and dvBefore up to u and v.
inline __m128i runTexels8(const uint16_t* texture, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                          I32x8 k, uint32_t duBefore = 0, uint32_t dvBefore = 0) {
    const U32x8 before = as<U32x8>(k < 0), at = as<U32x8>(k);
    const U32x8 dus = (before & duBefore) | (~before & du);
    const U32x8 dvs = (before & dvBefore) | (~before & dv);
    const __m256i index =
        as<__m256i>(texelIndex((U32x8{} + u) + at * dus, (U32x8{} + v) + at * dvs));
    return gather8(texture, _mm256_castsi256_si128(index), _mm256_extracti128_si256(index, 1));
}

// The lanes that write the first n pixels of a span shorter than eight (n from 1 to 7) in two
// stores that may overlap: lanes 0-3 and 4-7 each four pixels from n >= 4 on, lanes 0-1 and 2-3
// each two pixels for n of 2 or 3.
inline constexpr int32_t kShortSpanPixels[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 0, 0, 0},
    {0, 1, 1, 2, 0, 0, 0, 0}, {0, 1, 2, 3, 0, 1, 2, 3}, {0, 1, 2, 3, 1, 2, 3, 4},
    {0, 1, 2, 3, 2, 3, 4, 5}, {0, 1, 2, 3, 3, 4, 5, 6}};

// The texture's values at the n pixels at out (n from 1 to 7) of a run that starts at texel
// coordinates u and v and steps by du and dv, in two stores laid out by kShortSpanPixels.
inline void drawShortSpan(uint16_t* out, int n, const uint16_t* texture, uint32_t u, uint32_t v,
                          uint32_t du, uint32_t dv) {
    I32x8 k;
    std::memcpy(&k, kShortSpanPixels[n], sizeof k);
    const __m128i t = runTexels8(texture, u, v, du, dv, k);
    if (n >= 4) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), t);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n - 4), _mm_unpackhi_epi64(t, t));
    } else if (n >= 2) {
        const uint32_t first = uint32_t(_mm_cvtsi128_si32(t));
        const uint32_t last = uint32_t(_mm_extract_epi32(t, 1));
        std::memcpy(out, &first, 4);
        std::memcpy(out + n - 2, &last, 4);
    } else {
        *out = uint16_t(_mm_cvtsi128_si32(t));
    }
}

// fillPerspective in groups of eight pixels with no pixel by pixel loop at a span's end, for a
// rule that takes a group (GroupRule): every group of eight from the span's start, then the eight
// that end the span, whose first lanes may overlap the group before or reach back into the run
// before. The last run takes its two groups without a branch on its length: its first eight
// (where it has fewer, the second group again), and the eight that end the span; what those two
// read is read before anything is stored (storeOver), so that the pixels they overlap come out
// as drawn once. A span shorter than eight goes pixel by pixel, or for a rule that may draw a
// pixel twice (kRedrawSafe), in two stores of lanes laid out by kShortSpanPixels.
template <class Rule>
[[gnu::always_inline]] inline void fillPerspectiveGroups(uint16_t* row, int x0, int x1,
                                                         Perspective p, Rule& rule) {
    const int count = x1 - x0;
    if (count <= 0) return;
    const float z = 1.0f / p.wz;
    uint32_t u = static_cast<uint32_t>(truncToInt(p.uz * z));
    uint32_t v = static_cast<uint32_t>(truncToInt(p.vz * z));
    uint16_t* out = row + x0;
    const uint16_t* texture = rule.texture();
    if (count < 8) {
        const auto [du, dv, run] = nextRun(p, u, v, count);
        if constexpr (Rule::kRedrawSafe) {
            drawShortSpan(out, run, texture, u, v, du, dv);
        } else {
            for (int k = 0; k < run; ++k) {
                rule(out + k, texelIndex(u, v), k);
                u += du;
                v += dv;
            }
        }
        return;
    }
    const I32x8 lanes = {0, 1, 2, 3, 4, 5, 6, 7};
    // The last run's groups: where the runs of sixteen before it end, or the eight before the
    // span's end where that lies before them.
    const int lastGroup = count - 8, firstGroup = std::min((count - 1) & ~15, lastGroup);
    const auto firstBefore = rule.before(out + firstGroup, firstGroup);
    const auto lastBefore = rule.before(out + lastGroup, lastGroup);
    uint32_t duBefore = 0, dvBefore = 0;
    int left = count, g = 0;
    for (; left > 16; left -= 16, g += 16) {
        const auto [du, dv, run] = nextRun(p, u, v, left);
        rule.group(out + g, g, runTexels8(texture, u, v, du, dv, lanes), rule.before(out + g, g));
        rule.group(out + g + 8, g + 8, runTexels8(texture, u, v, du, dv, lanes + 8),
                   rule.before(out + g + 8, g + 8));
        u += 16 * du;
        v += 16 * dv;
        duBefore = du;
        dvBefore = dv;
    }
    const auto [du, dv, run] = nextRun(p, u, v, left);
    const int last = run - 8, first = std::min(last, 0);
    rule.group(out + firstGroup, firstGroup,
               runTexels8(texture, u, v, du, dv, lanes + first, duBefore, dvBefore), firstBefore);
    rule.group(out + lastGroup, lastGroup,
               runTexels8(texture, u, v, du, dv, lanes + last, duBefore, dvBefore), lastBefore);
}
#endif

template <class Rule>
[[gnu::always_inline]] inline void fillPerspective(uint16_t* row, int x0, int x1, Perspective p,
                                                   Rule& rule) {
#if defined(__AVX2__) && !defined(TARVEL_SPANFILL_MASKED)
    if constexpr (GroupRule<Rule>) return fillPerspectiveGroups(row, x0, x1, p, rule);
#endif
    float z = 1.0f / p.wz;
    uint32_t u = static_cast<uint32_t>(truncToInt(p.uz * z));
    uint32_t v = static_cast<uint32_t>(truncToInt(p.vz * z));
    uint16_t* pixel = row + x0;
    int k = 0;
    for (int left = x1 - x0; left > 0;) {
        const auto [du, dv, run] = nextRun(p, u, v, left);
        left -= run;
        int done = 0;
#if defined(TARVEL_SPANFILL_MASKED)
        // A plain int stands for the run: clang 14 refuses a structured binding named inside a
        // requires-expression.
        if constexpr (requires(const Texels16& at, int count) {
                          rule.run16(pixel, k, at, __mmask16(), count);
                      }) {
            // The whole run in one group of sixteen lanes, those past its end masked.
            rule.run16(pixel, k, Texels16(u, v, du, dv), first16(run), run);
            u += uint32_t(run) * du;
            v += uint32_t(run) * dv;
            pixel += run;
            k += run;
            continue;
        }
#endif
        if constexpr (GroupRule<Rule>) {
            // A rule that takes eight pixels at a time.
            if (run >= 8) {
                TexelSteps steps(u, v, du, dv);
                for (; run - done >= 8; done += 8)
                    rule.group(pixel + done, k + done, steps.next8(rule.texture()),
                               rule.before(pixel + done, k + done));
                u = steps.u();
                v = steps.v();
            }
        }
        for (; done < run; ++done) {
            rule(pixel + done, texelIndex(u, v), k + done);
            u += du;
            v += dv;
        }
        pixel += run;
        k += run;
    }
}

// The pixel rules of the perspective fillers. `pixels` is the texture at the plain level as
// target pixels, 0 exactly where the texel is the transparent 0; the lit rules read the 12-bit
// texels, and their brightness steps at every pixel, drawn or not, from the span's first pixel's
// (at(k)). The deferred rules draw only where the depth test let them; the keyed ones take the
// pixel's depth where they draw. Each rule draws pixel k of the span from its texel index, and
// (GroupRule) pixels [k, k + 8) at out from their values in its texture(), each from its own
// place and what before() read there alone (kRedrawSafe: a rule that reads nothing, whose pixel
// drawn twice comes out as drawn once).
template <bool Masked>
struct TexturedRule {
    const uint16_t* pixels;
    const uint8_t* mask;
    void operator()(uint16_t* pixel, uint32_t index, int k) {
        if (!Masked || mask[k]) *pixel = pixels[index];
    }
    static constexpr bool kRedrawSafe = !Masked;
    const uint16_t* texture() const { return pixels; }
    struct Nothing {};
    Nothing before(const uint16_t*, int) const requires(!Masked) { return {}; }
    void group(uint16_t* out, int, __m128i values, Nothing) requires(!Masked) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), values);
    }
#if defined(TARVEL_SPANFILL_MASKED)
    // A run of pixels (the lanes of `lanes`) at out, their texel indices in at.
    void run16(uint16_t* out, int, const Texels16& at, __mmask16 lanes, int) requires(!Masked) {
        _mm256_mask_storeu_epi16(out, lanes, fetch16(pixels, at));
    }
#endif
};

// Keyed texels are drawn where they are not behind the depth already at their pixel (ties
// show), and take their own depth there: base + dx * x, x counted from column 0 of the row.
struct KeyedDepth {
    float* depth;  // of the span's first pixel
    float base, dx;
    int32_t x0;  // the span's first pixel
    // Whether pixel k of the span shows; if so, it takes its depth.
    bool take(int k) {
        const float w = base + dx * float(x0 + k);
        if (!(w >= depth[k])) return false;
        depth[k] = w;
        return true;
    }
    // The depths of pixels [k, k + 8) of the span.
    struct Depths8 {
        __m128 low, high;
    };
    Depths8 read8(int k) const { return {_mm_loadu_ps(depth + k), _mm_loadu_ps(depth + k + 4)}; }
    // Pixels [k, k + 8) of the span, whose depths were d: the lanes (16 bits each) that show
    // where `drawn` is set, which take their depths.
    __m128i take8(int k, __m128i drawn, Depths8 d) {
        const __m128i x = _mm_add_epi32(_mm_set1_epi32(x0 + k), _mm_setr_epi32(0, 1, 2, 3));
        const __m128 w0 =
            _mm_add_ps(_mm_set1_ps(base), _mm_mul_ps(_mm_set1_ps(dx), _mm_cvtepi32_ps(x)));
        const __m128 w1 = _mm_add_ps(
            _mm_set1_ps(base),
            _mm_mul_ps(_mm_set1_ps(dx), _mm_cvtepi32_ps(_mm_add_epi32(x, _mm_set1_epi32(4)))));
        const __m128 d0 = d.low, d1 = d.high;
        const __m128i shows = _mm_packs_epi32(_mm_castps_si128(_mm_cmpge_ps(w0, d0)),
                                              _mm_castps_si128(_mm_cmpge_ps(w1, d1)));
        const __m128i taken = _mm_and_si128(shows, drawn);
        const __m128 take0 = _mm_castsi128_ps(_mm_unpacklo_epi16(taken, taken));
        const __m128 take1 = _mm_castsi128_ps(_mm_unpackhi_epi16(taken, taken));
        _mm_storeu_ps(depth + k, _mm_or_ps(_mm_and_ps(take0, w0), _mm_andnot_ps(take0, d0)));
        _mm_storeu_ps(depth + k + 4, _mm_or_ps(_mm_and_ps(take1, w1), _mm_andnot_ps(take1, d1)));
        return taken;
    }
};

struct KeyedRule {
    const uint16_t* pixels;
    KeyedDepth depth;
    void operator()(uint16_t* pixel, uint32_t index, int k) {
        const uint16_t value = pixels[index];
        if (value && depth.take(k)) *pixel = value;
    }
    static constexpr bool kRedrawSafe = false;
    const uint16_t* texture() const { return pixels; }
    struct Before {
        __m128i pixels;
        KeyedDepth::Depths8 depths;
    };
    Before before(const uint16_t* out, int k) const { return {load8(out), depth.read8(k)}; }
    void group(uint16_t* out, int k, __m128i value, const Before& b) {
        storeOver(out, b.pixels, depth.take8(k, nonZero16(value), b.depths), value);
    }
};

struct BlendRule {
    const uint16_t* pixels;
    uint32_t blendMask;
    const uint8_t* mask;
    void operator()(uint16_t* pixel, uint32_t index, int k) {
        const uint16_t value = pixels[index];
        if (value && mask[k]) *pixel = blend(value, *pixel, blendMask);
    }
    static constexpr bool kRedrawSafe = false;
    const uint16_t* texture() const { return pixels; }
    __m128i before(const uint16_t* out, int) const { return load8(out); }
    void group(uint16_t* out, int k, __m128i value, __m128i old) {
        blendOver(out, old, nonZero16(value) & tested8(mask + k), value,
                  _mm_set1_epi16(int16_t(blendMask)));
    }
#if defined(TARVEL_SPANFILL_MASKED)
    void run16(uint16_t* out, int k, const Texels16& at, __mmask16 lanes, int) {
        const __m256i value = fetch16(pixels, at);
        blend16(out, shown16(mask + k, _mm256_mask_test_epi16_mask(lanes, value, value)), value,
                blendMask);
    }
#endif
};

struct LitKeyedRule {
    const uint16_t* shade;
    const uint16_t* texels;
    uint32_t brightness, step;
    KeyedDepth depth;
    void operator()(uint16_t* pixel, uint32_t index, int k) {
        const uint32_t texel = texels[index];
        if (texel && depth.take(k)) *pixel = shade[(texel << 1) | shadeLevel(at(k))];
    }
    static constexpr bool kRedrawSafe = false;
    const uint16_t* texture() const { return texels; }
    using Before = KeyedRule::Before;
    Before before(const uint16_t* out, int k) const { return {load8(out), depth.read8(k)}; }
    void group(uint16_t* out, int k, __m128i t, const Before& b) {
        const __m128i value = BrightnessSteps(at(k), step).shade8(shade, t);
        storeOver(out, b.pixels, depth.take8(k, nonZero16(t), b.depths), value);
    }
    // The brightness at pixel k of the span.
    uint32_t at(int k) const { return brightness + uint32_t(k) * step; }
};

struct LitBlendRule {
    const uint16_t* shade;
    const uint16_t* texels;
    uint32_t brightness, step;
    uint32_t blendMask;
    const uint8_t* mask;
    const uint16_t* channels = nullptr;  // the shade table by channel, if the caller has it
    void operator()(uint16_t* pixel, uint32_t index, int k) {
        const uint32_t texel = texels[index];
        if (texel && mask[k])
            *pixel = blend(shade[(texel << 1) | shadeLevel(at(k))], *pixel, blendMask);
    }
    static constexpr bool kRedrawSafe = false;
    const uint16_t* texture() const { return texels; }
    __m128i before(const uint16_t* out, int) const { return load8(out); }
    void group(uint16_t* out, int k, __m128i t, __m128i old) {
        const __m128i value = BrightnessSteps(at(k), step).shade8(shade, t);
        blendOver(out, old, nonZero16(t) & tested8(mask + k), value,
                  _mm_set1_epi16(int16_t(blendMask)));
    }
#if defined(TARVEL_SPANFILL_MASKED)
    void run16(uint16_t* out, int k, const Texels16& texels16, __mmask16 lanes, int) {
        const __m256i t = fetch16(texels, texels16);
        const __m256i value = litColours16(shade, channels, t, at(k), step);
        blend16(out, shown16(mask + k, _mm256_mask_test_epi16_mask(lanes, t, t)), value, blendMask);
    }
#endif
    uint32_t at(int k) const {
        return brightness + uint32_t(k) * step;
    }
};

// Whole spans of the deferred perspective kinds, by the rules above.

[[gnu::always_inline]] inline void fillBlend(uint16_t* row, int x0, int x1, const Perspective& p,
                                             const uint16_t* pixels, uint32_t blendMask,
                                             const uint8_t* mask) {
    BlendRule rule{pixels, blendMask, mask};
    fillPerspective(row, x0, x1, p, rule);
}

[[gnu::always_inline]] inline void fillLitBlend(uint16_t* row, int x0, int x1, const Perspective& p,
                                                const uint16_t* shade, const uint16_t* texels,
                                                uint32_t brightness, uint32_t step,
                                                uint32_t blendMask, const uint8_t* mask,
                                                const uint16_t* channels = nullptr) {
    LitBlendRule rule{shade, texels, brightness, step, blendMask, mask, channels};
    fillPerspective(row, x0, x1, p, rule);
}

#if defined(__AVX2__)
// truncToInt in eight lanes.
inline __m256i truncToInt8(__m256 value) {
    // The conversion answers the lowest integer for NaN and for everything out of range: where
    // the value is that high, all its bits flip to the highest; NaN gives 0.
    const __m256i fast = _mm256_cvttps_epi32(value);
    const __m256i high =
        _mm256_castps_si256(_mm256_cmp_ps(value, _mm256_set1_ps(2147483648.0f), _CMP_GE_OQ));
    const __m256i ordered = _mm256_castps_si256(_mm256_cmp_ps(value, value, _CMP_ORD_Q));
    return _mm256_and_si256(_mm256_xor_si256(fast, high), ordered);
}

// Four 32-bit fields side by side at `offset` bytes into each of spans[0, count) (count from 1
// to 8), as a vector each, lane k from span k (lanes past count repeat the last span): each
// span's four in half a register, transposed.
inline void spanFields(const PerspectiveSpan* spans, int count, size_t offset, __m256 (&field)[4]) {
    auto at = [&](int k) {
        return reinterpret_cast<const float*>(
            reinterpret_cast<const char*>(spans + std::min(k, count - 1)) + offset);
    };
    __m256 span[4];
    for (int k = 0; k < 4; ++k) span[k] = _mm256_loadu2_m128(at(k + 4), at(k));
    const __m256 low01 = _mm256_unpacklo_ps(span[0], span[1]);
    const __m256 low23 = _mm256_unpacklo_ps(span[2], span[3]);
    const __m256 high01 = _mm256_unpackhi_ps(span[0], span[1]);
    const __m256 high23 = _mm256_unpackhi_ps(span[2], span[3]);
    field[0] = _mm256_shuffle_ps(low01, low23, 0x44);
    field[1] = _mm256_shuffle_ps(low01, low23, 0xEE);
    field[2] = _mm256_shuffle_ps(high01, high23, 0x44);
    field[3] = _mm256_shuffle_ps(high01, high23, 0xEE);
}
static_assert(offsetof(PerspectiveSpan, vz) == offsetof(PerspectiveSpan, uz) + 4 &&
              offsetof(PerspectiveSpan, wz) == offsetof(PerspectiveSpan, uz) + 8 &&
              offsetof(PerspectiveSpan, x1) == offsetof(PerspectiveSpan, x0) + 4 &&
              offsetof(PerspectiveSpan, brightness) == offsetof(PerspectiveSpan, x0) + 8 &&
              sizeof(PerspectiveSpan) >= offsetof(PerspectiveSpan, x0) + 16);

// Eight 32-bit lanes to memory.
template <class Value>
inline void store8(Value* to, __m256i lanes) {
    static_assert(sizeof(Value) == 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), lanes);
}

// The runs of up to eight spans, one run of each span at a time: nextRun in eight lanes, each
// lane the same float steps as nextRun on its own, and texel steps that address the same texels.
class RunLanes8 {
public:
    // The runs of spans[0, count), count from 1 to 8; columns: the spans' x0, x1 and brightness
    // (spanFields).
    RunLanes8(const PerspectiveSpan* spans, int count, const PerspectiveShared& s,
              __m256 (&columns)[4])
        : uz16_(_mm256_set1_ps(s.uz16)),
          vz16_(_mm256_set1_ps(s.vz16)),
          wz16_(_mm256_set1_ps(s.wz16)) {
        __m256 perspective[4];
        spanFields(spans, count, offsetof(PerspectiveSpan, uz), perspective);
        spanFields(spans, count, offsetof(PerspectiveSpan, x0), columns);
        uz_ = perspective[0];
        vz_ = perspective[1];
        wz_ = perspective[2];
        const __m256i spansHere =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        left_ = _mm256_and_si256(spansHere, _mm256_sub_epi32(_mm256_castps_si256(columns[1]),
                                                             _mm256_castps_si256(columns[0])));
        const __m256 z = _mm256_div_ps(_mm256_set1_ps(1.0f), wz_);
        u_ = truncToInt8(_mm256_mul_ps(uz_, z));
        v_ = truncToInt8(_mm256_mul_ps(vz_, z));
    }

    // The lanes whose spans have pixels left: the spans the next runs are of.
    unsigned live() const {
        return unsigned(_mm256_movemask_ps(
            _mm256_castsi256_ps(_mm256_cmpgt_epi32(left_, _mm256_setzero_si256()))));
    }

    // A run of each span: texel coordinates at its first pixel and steps, and the pixels of the
    // span from there on.
    struct Run {
        __m256i u, v, du, dv, left;
    };
    // The texel coordinates and steps of a run of each span, by span.
    struct BySpan {
        uint32_t u[8], v[8], du[8], dv[8];
        void take(const Run& run) {
            store8(u, run.u);
            store8(v, run.v);
            store8(du, run.du);
            store8(dv, run.dv);
        }
    };
    // The next run of every span; moves on past it.
    Run next() {
        const __m256i sixteen = _mm256_set1_epi32(16);
        const __m256i n = _mm256_min_epi32(left_, sixteen);
        // A whole run moves p on by its 16-pixel steps times 1.0f, which is exact.
        const __m256 part = _mm256_mul_ps(_mm256_cvtepi32_ps(n), _mm256_set1_ps(0.0625f));
        uz_ = _mm256_add_ps(uz_, _mm256_mul_ps(uz16_, part));
        vz_ = _mm256_add_ps(vz_, _mm256_mul_ps(vz16_, part));
        wz_ = _mm256_add_ps(wz_, _mm256_mul_ps(wz16_, part));
        const __m256 next = _mm256_div_ps(_mm256_set1_ps(1.0f), wz_);
        const __m256i whole = _mm256_cmpgt_epi32(left_, _mm256_set1_epi32(15));
        // kReciprocal[n] for n below 16: the entry of n's low three bits in the half its bit 3
        // picks.
        const __m256 perPixel =
            _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(kReciprocal), n),
                             _mm256_permutevar8x32_ps(_mm256_loadu_ps(kReciprocal + 8), n),
                             _mm256_castsi256_ps(_mm256_slli_epi32(n, 28)));
        auto step = [&](__m256 z, __m256i from) {
            const __m256 to = _mm256_mul_ps(z, next);
            // Whole runs: (end - start) >> 4 in 64 bits, whose low 28 bits are those of the
            // difference's low word shifted; the bits above them reach only bits 28 and up of
            // the coordinates, which address no texel.
            const __m256i wholeStep = _mm256_srli_epi32(_mm256_sub_epi32(truncToInt8(to), from), 4);
            // The last one: by its reciprocal.
            const __m256i lastStep =
                truncToInt8(_mm256_mul_ps(_mm256_sub_ps(to, _mm256_cvtepi32_ps(from)), perPixel));
            return _mm256_blendv_epi8(lastStep, wholeStep, whole);
        };
        const Run run{u_, v_, step(uz_, u_), step(vz_, v_), left_};
        u_ = _mm256_add_epi32(u_, _mm256_slli_epi32(run.du, 4));
        v_ = _mm256_add_epi32(v_, _mm256_slli_epi32(run.dv, 4));
        left_ = _mm256_sub_epi32(left_, sixteen);
        return run;
    }

private:
    __m256 uz_, vz_, wz_;
    __m256i u_, v_, left_;
    const __m256 uz16_, vz16_, wz16_;
};

#endif

#if defined(__AVX2__) && !defined(TARVEL_SPANFILL_MASKED)
// The runs of up to eight spans (RunLanes8), by span, with the steps of the run before each.
class SpanRuns8 {
public:
    SpanRuns8(const PerspectiveSpan* spans, int count, const PerspectiveShared& s)
        : lanes_(spans, count, s, columns_) {}
    unsigned live() const { return lanes_.live(); }
    // Works out the next run of every span, in run, and moves on past it.
    void next() {
        const RunLanes8::Run next = lanes_.next();
        run.steps.take(next);
        store8(run.duBefore, du_);
        store8(run.dvBefore, dv_);
        store8(run.left, next.left);
        du_ = next.du;
        dv_ = next.dv;
    }

    // The runs next() worked out, by span: texel coordinates at the first pixel and steps, the
    // steps of the run before, and the pixels of the span from the run's first on.
    struct {
        RunLanes8::BySpan steps;
        uint32_t duBefore[8], dvBefore[8];
        int32_t left[8];
    } run;

private:
    __m256 columns_[4];
    RunLanes8 lanes_;
    __m256i du_ = _mm256_setzero_si256(), dv_ = _mm256_setzero_si256();
};

// Spans drawn by a rule that takes groups of eight pixels (GroupRule), rule(span) being a span's,
// as fillPerspectiveGroups draws each: the runs' set-up goes eight spans at a time in lanes
// (SpanRuns8), and each run, with its values from there, is drawn in groups of eight from its
// start, the last run's two groups (the eight from its start or before, the eight that end the
// span) reaching back into the run before where the run is shorter; what those two read is read
// before anything of the span is drawn. A span shorter than eight goes as in
// fillPerspectiveGroups.
template <class RuleOf>
[[gnu::always_inline]] inline void perspectiveSpans8(const PerspectiveSpan* spans, int count,
                                                     const PerspectiveShared& shared, RuleOf rule) {
    using Rule = decltype(rule(*spans));
    using Before = decltype(rule(*spans).before(nullptr, 0));
    const uint16_t* texture = shared.image;
    const I32x8 lanes = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int first = 0; first < count; first += 8) {
        const PerspectiveSpan* group = spans + std::min(first, count);
        const int spansHere = std::min(count - first, 8);
        [[maybe_unused]] Before firstBefore[8], lastBefore[8];
        if constexpr (!Rule::kRedrawSafe) {
            for (int i = 0; i < spansHere; ++i) {
                const PerspectiveSpan& span = group[i];
                const int pixels = span.x1 - span.x0;
                if (pixels < 8) continue;
                uint16_t* out = span.row + span.x0;
                const int firstGroup = std::min((pixels - 1) & ~15, pixels - 8);
                firstBefore[i] = rule(span).before(out + firstGroup, firstGroup);
                lastBefore[i] = rule(span).before(out + pixels - 8, pixels - 8);
            }
        }
        SpanRuns8 runs(group, spansHere, shared);
        for (int k = 0; unsigned live = runs.live(); ++k) {
            runs.next();
            const auto& r = runs.run;
            for (unsigned left = live; left != 0; left &= left - 1) {
                const int i = __builtin_ctz(left);
                const PerspectiveSpan& span = group[i];
                Rule spanRule = rule(span);
                const int at = 16 * k;
                uint16_t* out = span.row + span.x0 + at;
                const uint32_t u = r.steps.u[i], v = r.steps.v[i];
                const uint32_t du = r.steps.du[i], dv = r.steps.dv[i];
                const int run = r.left[i];
                if (run > 16) {
                    spanRule.group(out, at, runTexels8(texture, u, v, du, dv, lanes),
                                   spanRule.before(out, at));
                    spanRule.group(out + 8, at + 8, runTexels8(texture, u, v, du, dv, lanes + 8),
                                   spanRule.before(out + 8, at + 8));
                } else if (span.x1 - span.x0 >= 8) {
                    const int last = run - 8, before = std::min(last, 0);
                    const uint32_t duBefore = r.duBefore[i], dvBefore = r.dvBefore[i];
                    auto groupBefore = [&](Before(&read)[8], int from) {
                        if constexpr (Rule::kRedrawSafe)
                            return spanRule.before(out + from, at + from);
                        else
                            return read[i];
                    };
                    spanRule.group(
                        out + before, at + before,
                        runTexels8(texture, u, v, du, dv, lanes + before, duBefore, dvBefore),
                        groupBefore(firstBefore, before));
                    spanRule.group(
                        out + last, at + last,
                        runTexels8(texture, u, v, du, dv, lanes + last, duBefore, dvBefore),
                        groupBefore(lastBefore, last));
                } else if constexpr (Rule::kRedrawSafe) {
                    drawShortSpan(out, run, texture, u, v, du, dv);
                } else {
                    for (int j = 0; j < run; ++j)
                        spanRule(out + j, texelIndex(u + uint32_t(j) * du, v + uint32_t(j) * dv),
                                 j);
                }
            }
        }
    }
}
#endif

#if defined(TARVEL_SPANFILL_MASKED)
// The runs of up to eight keyed spans (RunLanes8), by span, with what the keyed loop reads of each.
class KeyedRuns {
public:
    // spans[0, count), count from 1 to 8.
    KeyedRuns(const PerspectiveSpan* spans, int count, const PerspectiveShared& s)
        : lanes_(spans, count, s, columns_),
          column_(_mm256_cvtepi32_ps(_mm256_castps_si256(columns_[0]))),
          brightness_(_mm256_castps_si256(columns_[2])),
          step16_(_mm256_set1_epi32(int32_t(16 * s.step))) {}

    unsigned live() const { return lanes_.live(); }

    // Works out the next run of every span, in run, and moves on past it.
    void next() {
        const RunLanes8::Run next = lanes_.next();
        run.steps.take(next);
        // The window about the first texel (windowAbout in lanes).
        const __m256i first = as<__m256i>(texelIndex(as<U32x8>(next.u), as<U32x8>(next.v)));
        const __m256i window =
            _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(first, _mm256_set1_epi32(15)),
                                              _mm256_setzero_si256()),
                             _mm256_set1_epi32(65536 - 32));
        store8(run.window, window);
        const __m256i n = _mm256_min_epi32(next.left, _mm256_set1_epi32(16));
        store8(run.lanes,
               _mm256_sub_epi32(_mm256_sllv_epi32(_mm256_set1_epi32(1), n), _mm256_set1_epi32(1)));
        _mm256_storeu_ps(run.column, column_);
        store8(run.brightness, brightness_);
        column_ = _mm256_add_ps(column_, _mm256_set1_ps(16.0f));
        brightness_ = _mm256_add_epi32(brightness_, step16_);
    }

    // The runs next() worked out, by span: texel coordinates at the first pixel and steps, the
    // start of the texel window about the first one, the run's lanes (of sixteen), its first
    // column (a float) and brightness there.
    struct {
        RunLanes8::BySpan steps;
        uint32_t window[8], lanes[8];
        float column[8];
        uint32_t brightness[8];
    } run;

private:
    __m256 columns_[4];
    RunLanes8 lanes_;
    __m256 column_;
    __m256i brightness_;
    const __m256i step16_;
};

// fillKeyedSpans sixteen pixels at a time in a loop of the keyed kinds' own: the runs' set-up
// goes eight spans at a time in lanes (KeyedRuns), and each run takes its values from there; as
// each pixel belongs to one run, the spans' runs are drawn one run of each span at a time. Each
// value is the one fillPerspective and the keyed rules would have: the depth plane's columns are
// floats (exact, as columns lie far below 2^24); the texels are read through one window about
// the run's first texel where all sixteen lie in it, else through fetchNearEnds, a choice that,
// as shade16's lowest level, only picks one of two ways to the same values.
template <bool Lit>
[[gnu::always_inline]] inline void keyedSpans16(const PerspectiveSpan* spans, int count,
                                                const PerspectiveShared& shared) {
    // Copies the compiler can keep in registers: the stores could otherwise alias them.
    const PerspectiveShared s = shared;
    const __m512i lanes = lanes16();
    const __m512 columns = _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512 dx = _mm512_set1_ps(s.dx);
    const __m256i windowSize = _mm256_set1_epi16(32);
    [[maybe_unused]] const __m512i steps =
        _mm512_mullo_epi32(_mm512_set1_epi32(int32_t(s.step)), lanes);
    // Where the brightness goes down, a run's lowest level is usually its last pixel's.
    [[maybe_unused]] const __m256i lowestLane = _mm256_set1_epi16(int32_t(s.step) < 0 ? 15 : 0);
    for (int first = 0; first < count; first += 8) {
        const PerspectiveSpan* group = spans + first;
        KeyedRuns runs(group, std::min(count - first, 8), s);
        for (int k = 0; unsigned live = runs.live(); ++k) {
            runs.next();
            for (unsigned left = live; left != 0; left &= left - 1) {
                const int i = __builtin_ctz(left);
                const PerspectiveSpan& span = group[i];
                const int x = span.x0 + 16 * k;
                const auto& r = runs.run;
                const __m512i index = texelIndices16(stepped16(r.steps.u[i], r.steps.du[i]),
                                                     stepped16(r.steps.v[i], r.steps.dv[i]));
                // index - from lies in [0, 32) exactly where its low 16 bits do, as index lies
                // in [0, 65536) and from in [0, 65504].
                const uint32_t from = r.window[i];
                const __m256i offset = _mm256_sub_epi16(_mm512_cvtepi32_epi16(index),
                                                        _mm256_set1_epi16(int16_t(from)));
                const __mmask16 inWindow = _mm256_cmplt_epu16_mask(offset, windowSize);
                __m256i t;
                if (_kortestc_mask16_u8(inWindow, inWindow))
                    t = _mm512_castsi512_si256(_mm512_permutexvar_epi16(
                        _mm512_castsi256_si512(offset), _mm512_loadu_si512(s.image + from)));
                else
                    t = fetchNearEnds(s.image, index);
                // Keyed texels are drawn where they are not behind the depth at their pixel.
                float* depth = span.depth + x;
                const __mmask16 drawn = _mm256_mask_test_epi16_mask(__mmask16(r.lanes[i]), t, t);
                const __m512 w = _mm512_add_ps(
                    _mm512_set1_ps(span.base),
                    _mm512_mul_ps(dx, _mm512_add_ps(_mm512_set1_ps(r.column[i]), columns)));
                const __mmask16 shows = _mm512_mask_cmp_ps_mask(
                    drawn, w, _mm512_maskz_loadu_ps(drawn, depth), _CMP_GE_OQ);
                _mm512_mask_storeu_ps(depth, shows, w);
                uint16_t* out = span.row + x;
                if constexpr (Lit) {
                    const __m256i levels = shadeLevels16(
                        _mm512_add_epi32(_mm512_set1_epi32(int32_t(r.brightness[i])), steps));
                    const __m256i lowest = _mm256_permutexvar_epi16(lowestLane, levels);
                    _mm256_mask_storeu_epi16(
                        out, shows,
                        shade16(
                            s.shade, s.channels, t, levels,
                            uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(lowest))) & 0xFFFF,
                            lowest));
                } else {
                    _mm256_mask_storeu_epi16(out, shows, t);
                }
            }
        }
    }
}
#endif

// spans[0, count), which lie on different rows (a triangle's), each drawn by the rule that
// rule(span) gives it, as fillPerspective would draw them one after another.
template <class RuleOf>
[[gnu::always_inline]] inline void fillPerspectiveSpans(const PerspectiveSpan* spans, int count,
                                                        const PerspectiveShared& s, RuleOf rule) {
#if defined(__AVX2__) && !defined(TARVEL_SPANFILL_MASKED)
    perspectiveSpans8(spans, count, s, rule);
#else
    for (const PerspectiveSpan* span = spans; span != spans + count; ++span) {
        const Perspective p{span->uz, span->vz, span->wz, s.uz16, s.vz16, s.wz16};
        auto spanRule = rule(*span);
        fillPerspective(span->row, span->x0, span->x1, p, spanRule);
    }
#endif
}

// spans[0, count), which lie on different rows (a triangle's), as the keyed rules (Lit: the lit
// ones) would draw them one after another; each span's depths are its row's.
template <bool Lit>
[[gnu::always_inline]] inline void fillKeyedSpans(const PerspectiveSpan* spans, int count,
                                                  const PerspectiveShared& s) {
#if defined(TARVEL_SPANFILL_MASKED)
    keyedSpans16<Lit>(spans, count, s);
#else
    fillPerspectiveSpans(spans, count, s, [&](const PerspectiveSpan& span) {
        const KeyedDepth depth{span.depth + span.x0, span.base, s.dx, span.x0};
        if constexpr (Lit)
            return LitKeyedRule{s.shade, s.image, span.brightness, s.step, depth};
        else
            return KeyedRule{s.image, depth};
    });
#endif
}

// This build's fillers, out of line. Each one is what the renderer would otherwise inline: where
// this build has a wider path than the baseline's, it takes it.
constexpr FillerTable fillerTable() {
    return {
        .textured =
            [](uint16_t* row, int x0, int x1, const Perspective& p, const uint16_t* pixels) {
                TexturedRule<false> rule{pixels, nullptr};
                fillPerspective(row, x0, x1, p, rule);
            },
        .texturedLit =
            [](uint16_t* row, int x0, int x1, const uint16_t* shade, const uint16_t* texels,
               uint32_t u, uint32_t v, uint32_t du, uint32_t dv, uint32_t brightness, uint32_t step,
               uint32_t remainder, [[maybe_unused]] const uint16_t* channels) {
#if defined(TARVEL_SPANFILL_MASKED)
                fillTexturedLitWide(row, x0, x1, shade, channels, texels, u, v, du, dv, brightness,
                                    step, remainder);
#else
                fillTexturedLit<false>(row, x0, x1, shade, texels, u, v, du, dv, brightness, step,
                                       remainder);
#endif
            },
        .texturedSpans =
            [](const PerspectiveSpan* spans, int count, const PerspectiveShared& s) {
                fillPerspectiveSpans(spans, count, s, [&](const PerspectiveSpan&) {
                    return TexturedRule<false>{s.image, nullptr};
                });
            },
        .blendSpans =
            [](const PerspectiveSpan* spans, int count, const PerspectiveShared& s) {
                fillPerspectiveSpans(spans, count, s, [&](const PerspectiveSpan&) {
                    return BlendRule{s.image, s.blendMask, s.shown};
                });
            },
        .litBlendSpans =
            [](const PerspectiveSpan* spans, int count, const PerspectiveShared& s) {
                fillPerspectiveSpans(spans, count, s, [&](const PerspectiveSpan& span) {
                    return LitBlendRule{s.shade,     s.image, span.brightness, s.step,
                                        s.blendMask, s.shown, s.channels};
                });
            },
        .keyedSpans = fillKeyedSpans<false>,
        .litKeyedSpans = fillKeyedSpans<true>,
        .blend = fillBlend,
        .litBlend = fillLitBlend,
        .gouraudBlend = fillGouraudBlend,
        .flatBlend = fillFlatBlend,
    };
}

}  // namespace TARVEL_SPANFILL_ISA

}  // namespace spanfill
