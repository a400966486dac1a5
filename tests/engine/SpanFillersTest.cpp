// The fillers' fast forms against the pixel rules written out one pixel at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/SpanFillerTable.h"
#include "engine/SpanFillers.h"
#include "tests/engine/InstructionSetPrinter.h"

namespace {

// Takes the top bits of a brightness in steps of 2048 and caps the result at 31, so 5000 reads as
// level 2 and 70000, whose shift gives 34, as level 31. A value that has wrapped below 0 is huge
// when unsigned and so also reads as 31.
uint32_t levelOf(uint32_t brightness) {
    return std::min(brightness >> 11, 31u);
}

// Every table entry distinct, so that a wrong index shows.
std::vector<uint16_t> shadeTable() {
    // A colour's 32 levels lie side by side, so an entry's index is colour * 32 + level, the same
    // layout as ShadeByChannel::shade.
    std::vector<uint16_t> shade(4096 * 32);
    for (size_t i = 0; i < shade.size(); ++i) shade[i] = uint16_t(i * 2654435761u >> 7);
    return shade;
}

// A shade table made as the renderer makes it, each entry the OR of its three channels' values at
// its level (spanfill::kChannelLevels), here random values in a 5-6-5 layout.
struct ShadeByChannel {
    // The constructor fills channels first and then builds shade by reading it back through at().
    // The lit fillers receive both tables while the pixel rules read only shade, so the two must
    // agree entry for entry.
    std::vector<uint16_t> channels, shade;
    ShadeByChannel() : channels(3 * spanfill::kChannelLevels * 16), shade(4096 * 32) {
        // The fixed seed gives the same table on every run, so a failing round can be repeated.
        std::mt19937 random(3);
        const uint32_t fields[3] = {0xF800, 0x07E0, 0x001F};
        // Levels are filled in ascending order because any level past 31 copies level 31 of the
        // same channel, which must already be there. The copies give the same cap in channels that
        // levelOf gives when shade is read.
        for (int k = 0; k < 3; ++k)
            for (int level = 0; level < spanfill::kChannelLevels; ++level)
                for (int bits = 0; bits < 16; ++bits)
                    channels[size_t((k * spanfill::kChannelLevels + level) * 16 + bits)] =
                        level > 31 ? at(k, 31, bits) : uint16_t(random() & fields[k]);
        // A 12-bit colour index splits into three groups of four bits, one for each channel: 0xABC
        // reads bits 0xA of channel 0, 0xB of channel 1 and 0xC of channel 2. The masks in fields
        // do not overlap, so the OR packs the three values without one disturbing another.
        for (uint32_t c = 0; c < 4096; ++c)
            for (uint32_t level = 0; level < 32; ++level)
                shade[c * 32 + level] = uint16_t(
                    at(0, level, c >> 8) | at(1, level, (c >> 4) & 15) | at(2, level, c & 15));
    }
    // Entries are ordered by channel, then level, then the four colour bits. Channel 1, level 2,
    // bits 3 is entry (kChannelLevels + 2) * 16 + 3.
    uint16_t at(int k, uint32_t level, uint32_t bits) const {
        return channels[(size_t(k) * spanfill::kChannelLevels + level) * 16 + bits];
    }
};

// 100 random pixels, and their depth-test results: all set when whole, else three in four.
template <class Pick>
void randomRow(Pick& pick, bool whole, std::vector<uint16_t>& row, std::vector<uint8_t>& mask) {
    // With whole set the mask is still filled, with ones, so a reference loop can go on reading it
    // while the filler is handed a null mask. Pick is a template parameter because the callers'
    // lambdas differ in type, one working in int and another in int64_t.
    row.resize(100);
    mask.resize(100);
    for (size_t x = 0; x < 100; ++x) {
        row[x] = uint16_t(pick(0, 0xFFFF));
        mask[x] = uint8_t(whole || pick(0, 3) != 0);
    }
}

// A texture of 12-bit texels (colour index times 16, one in five transparent) and the same as
// target pixels (0 where transparent).
struct Images {
    // Both arrays are indexed alike, and a texel is 0 exactly where its pixel is 0, so lit and
    // unlit rules see the same transparent places.
    std::vector<uint16_t> texels, pixels;
    Images() : texels(65536), pixels(65536) {
        for (size_t i = 0; i < texels.size(); ++i) {
            // The OR with 0x10 keeps an opaque texel from coming out as 0, which would read as
            // transparent, and leaves the low four bits clear. Texel 2 becomes 0x3C70 and its
            // pixel 0x3C71, while texels 0, 5 and 10 are 0 in both arrays.
            texels[i] = i % 5 == 0 ? 0 : uint16_t(((i * 40503u) & 0xFFF0) | 0x10);
            pixels[i] = texels[i] ? uint16_t(texels[i] | 1) : 0;
        }
    }
};

// Each instruction set's fillers, through the table the renderer calls, against the pixel rules;
// a set this processor does not run (or TARVEL_SPAN_FILLERS caps off) is skipped.
class SpanFillersOf : public ::testing::TestWithParam<spanfill::InstructionSet> {
protected:
    // GTEST_SKIP returns from SetUp before fillers is set, and googletest then does not run the
    // test body. A body can therefore use fillers without checking it for null.
    void SetUp() override {
        if (!spanfill::runs(GetParam()))
            GTEST_SKIP() << spanfill::nameOf(GetParam()) << " does not run here (processor or "
                         << "TARVEL_SPAN_FILLERS)";
        fillers = &spanfill::fillersFor(GetParam());
    }
    const spanfill::FillerTable* fillers = nullptr;
};

}  // namespace

// Runs every TEST_P of the fixture once for each entry of kInstructionSets and puts the set's name
// into the test's name. Googletest takes only letters, digits and underscores there, and the names
// must differ, so nameOf has to keep to that.
INSTANTIATE_TEST_SUITE_P(InstructionSet, SpanFillersOf,
                         ::testing::ValuesIn(spanfill::kInstructionSets),
                         [](const auto& info) { return spanfill::nameOf(info.param); });

TEST(SpanFillers, GouraudRunsMatchThePixelRule) {
    const std::vector<uint16_t> shade = shadeTable();
    std::mt19937 random(5);
    // The 64-bit bounds let one helper serve both the full unsigned range and the full signed
    // range of 32-bit words used below.
    auto pick = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(random);
    };
    for (int k = 0; k < 20000; ++k) {
        // The shift leaves the low five bits clear for the level, so base | level equals base +
        // level as long as the level stays at or below 31.
        const uint32_t base = uint32_t(pick(0, 4095)) << 5;
        // Gentle and steep slopes, from anywhere, including where the words wrap.
        uint32_t brightness = uint32_t(k % 7 == 0 ? pick(0, 0xFFFFFFFF) : pick(0, 70000));
        // A negative step becomes a large unsigned number, and adding it modulo 2^32 is the same
        // as subtracting. Brightness may therefore pass below 0 without undefined behaviour, and
        // the fast form has to wrap in the same way.
        uint32_t step = uint32_t(k % 3 == 0 ? pick(-4000, 4000) : pick(-130, 130));
        if (k % 11 == 0) step = uint32_t(pick(INT32_MIN, INT32_MAX));
        // The two ends are drawn independently, so x1 may equal x0 or lie to its left. The
        // reference loop draws nothing then, and fillGouraud must leave the row alone too.
        const int x0 = int(pick(0, 40)), x1 = int(pick(0, 200));
        // Both rows start out as 7 and are compared over all 256 pixels, so a write outside the
        // span shows as well as a wrong colour inside it.
        std::vector<uint16_t> fast(256, 7), slow(256, 7);
        spanfill::fillGouraud(fast.data(), x0, x1, shade.data(), base, brightness, step);
        uint32_t b = brightness;
        for (int x = x0; x < x1; ++x, b += step) slow[x] = shade[base | levelOf(b)];
        ASSERT_EQ(fast, slow) << brightness << " step " << int32_t(step) << " [" << x0 << ", " << x1
                              << ")";
    }
}

TEST_P(SpanFillersOf, LitTextureCarriesTheRemainderAsThePixelRuleDoes) {
    const ShadeByChannel table;
    const std::vector<uint16_t>& shade = table.shade;
    std::vector<uint16_t> texels(65536);
    // Clearing the low four bits makes a texel its colour index times 16, so doubling it gives the
    // start of that colour's 32 levels: 0x1230 << 1 is 0x2460, which is 0x123 * 32.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint16_t((i * 40503u) & 0xFFF0);
    std::mt19937 random(9);
    auto pick = [&](int64_t lo, int64_t hi) {
        return uint32_t(std::uniform_int_distribution<int64_t>(lo, hi)(random));
    };
    // The remainders live outside the loop and pass from one span to the next, so an error in one
    // span's remainder would also spoil the spans after it. They are compared after each span.
    uint32_t remainderFast = 0, remainderSlow = 0;
    for (int k = 0; k < 4000; ++k) {
        // Coordinates have eight fraction bits, so a step of 256 moves one texel a pixel. Negative
        // steps wrap as unsigned words, and brightness can likewise fall below 0 within a long
        // span.
        uint32_t u = pick(0, 0xFFFFFF), v = pick(0, 0xFFFFFF), du = pick(-900, 900),
                 dv = pick(-900, 900), brightness = pick(256, 65024), step = pick(-300, 300);
        // Every other span about a texel a pixel along the texture's rows, the wide build's
        // usual case, with gentle changes of brightness.
        if (k % 4 < 2) {
            du = pick(-300, 300);
            dv = pick(-12, 12);
            step = pick(-100, 100);
        }
        // Spans of any length, in the middle of a row whose other pixels must stay.
        const int n = int(pick(1, 64));
        std::vector<uint16_t> fast(80, 7), slow(80, 7);
        // The fast side must come before the reference loop, since that loop advances u, v and
        // brightness in place. The same holds for ditherRemainder, which needs the brightness the
        // span started with.
        fillers->texturedLit(fast.data(), 8, 8 + n, shade.data(), texels.data(), u, v, du, dv,
                             brightness, step, remainderFast, table.channels.data());
        // Gives in one call the remainder that the loop below reaches by stepping through n
        // pixels, starting from the remainder the filler was given.
        remainderFast = spanfill::ditherRemainder(remainderFast, brightness, step, n);
        for (int x = 8; x < 8 + n; ++x) {
            // The row comes from bits 8 to 15 of v and the column from u >> 8, which is not cut to
            // 256, so a larger u carries on into later rows. With u = 0x12345 and v = 0x0600 the
            // sum is 0x0600 + 0x0123 = 0x0723, row 7, column 0x23; the last mask wraps at the
            // texture's end.
            uint32_t texel = texels[((v & 0xFF00) + (u >> 8)) & 0xFFFF];
            // What is lost in rounding down to a level is added to the next pixel. From remainder
            // 0 at a steady brightness of 5000, h is 5000, 5904 and 6808, giving levels 2, 2 and 3
            // and remainders 904, 1808 and 664, so the levels average out near 5000 / 2048.
            uint32_t h = brightness + remainderSlow;
            remainderSlow = h & 0x7FF;
            slow[x] = shade[(texel << 1) | levelOf(h)];
            u += du;
            v += dv;
            brightness += step;
        }
        ASSERT_EQ(fast, slow);
        ASSERT_EQ(remainderFast, remainderSlow);
    }
}

namespace {

// The same rule with only its pixel-by-pixel form, so that the perspective filler takes no wider
// path.
template <class Rule>
struct OneByOne {
    // Held by reference, so a rule that changes as it draws keeps its state from pixel to pixel.
    // The rule must be a named object that outlives this wrapper.
    Rule& rule;
    void operator()(uint16_t* pixel, uint32_t index, int k) { rule(pixel, index, k); }
};

}  // namespace

TEST_P(SpanFillersOf, PerspectiveRulesGiveThePixelRule) {
    const ShadeByChannel table;
    const std::vector<uint16_t>& shade = table.shade;
    const Images images;
    const std::vector<uint16_t>& texels = images.texels;
    const std::vector<uint16_t>& pixels = images.pixels;
    std::mt19937 random(11);
    auto pick = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(random);
    };
    const std::vector<uint8_t> allShown(100, 1);
    for (int round = 0; round < 3000; ++round) {
        // The span ends at pixel 90 at the latest, so at least ten of the row's 100 pixels lie
        // after it and would show an overrun.
        const int x0 = int(pick(0, 20)), x1 = x0 + int(pick(1, 70));
        // The fields are the three starting values uz, vz and wz, followed by their changes uz16,
        // vz16 and wz16. The starting wz is at least 0.01, but a negative change can bring it
        // towards 0 or past it along the span.
        spanfill::Perspective p{float(pick(-4000, 4000)),     float(pick(-4000, 4000)),
                                float(pick(1, 400)) / 100.0f, float(pick(-900, 900)),
                                float(pick(-900, 900)),       float(pick(-20, 20)) / 100.0f};
        // Every other span about a texel a pixel along the texture's rows.
        if (round % 2) {
            // Scaling the changes by wz makes the texel step independent of how large wz happens
            // to be, and the small wz16 keeps that step nearly even along the span.
            p.uz16 = p.wz * float(pick(-4096, 4096));
            p.vz16 = p.wz * float(pick(-100, 100));
            p.wz16 = float(pick(-2, 2)) / 100.0f;
        }
        std::vector<uint16_t> row(100);
        std::vector<float> depth(100);
        std::vector<uint8_t> mask(100);
        for (int x = 0; x < 100; ++x) {
            row[size_t(x)] = uint16_t(pick(0, 0xFFFF));
            // About a quarter of the stored depths are minus infinity, below any depth the span
            // can have. The rest share the range of base, so the depth test goes both ways within
            // a span.
            depth[size_t(x)] = pick(0, 3) == 0 ? -INFINITY : float(pick(0, 400)) / 100.0f;
            mask[size_t(x)] = uint8_t(pick(0, 3) != 0);
        }
        const uint32_t brightness = uint32_t(pick(0, 70000));
        const uint32_t step = uint32_t(round % 4 == 1 ? pick(-100, 100) : pick(-600, 600));
        const float base = float(pick(0, 400)) / 100.0f, dx = float(pick(-50, 50)) / 1000.0f;
        // The mask handed to the fillers and rules begins at the span's first pixel, whereas the
        // row pointer begins at the row's. Mixing up the two would shift the pattern by x0.
        const uint8_t* m = mask.data() + x0;
        // Each rule filled by the set's span filler and pixel by pixel, over copies of the same
        // row and depths.
        auto both = [&](auto fill, auto makeRule) {
            // A failed ASSERT inside this lambda returns only from the lambda, so the later
            // comparisons of the same round still run. Each call starts from fresh copies, so one
            // rule's pixels never reach the next.
            std::vector<uint16_t> fastRow = row, slowRow = row;
            std::vector<float> fastDepth = depth, slowDepth = depth;
            fill(fastRow.data(), fastDepth.data() + x0);
            auto slow = makeRule(slowDepth.data() + x0);
            // The wrapper keeps a reference to slow, which is why the rule is stored in a local
            // first.
            OneByOne<decltype(slow)> one{slow};
            spanfill::fillPerspective(slowRow.data(), x0, x1, p, one);
            ASSERT_EQ(fastRow, slowRow) << "round " << round;
            // Comparing the bytes asks for the same bit patterns, so 0 and -0 count as different.
            // The factor 4 is the size of a float.
            ASSERT_EQ(std::memcmp(fastDepth.data(), slowDepth.data(), depth.size() * 4), 0)
                << "round " << round;
        };
        const uint16_t* px = pixels.data();
        both([&](uint16_t* r, float*) { fillers->textured(r, x0, x1, p, px); },
             [&](float*) {
                 return spanfill::TexturedRule<false>{px, nullptr};
             });
        // The fills of several rows, a list of one span here (several rows at once:
        // PerspectiveSpansOfSeveralRowsDrawAsEachRowAlone).
        auto listOfOne = [&](auto fill, bool lit, uint16_t* r, float* d) {
            // A span in a list carries the depths from the row's first pixel, but both passes them
            // from x0, so d - x0 takes that offset back out.
            const spanfill::PerspectiveSpan span{r,    d - x0, p.uz, p.vz,      p.wz,
                                                 base, x0,     x1,   brightness};
            // The first field holds texels for the lit fills and finished target pixels for the
            // others. Handing over the wrong one would draw colour indices as colours.
            const spanfill::PerspectiveShared shared{lit ? texels.data() : px,
                                                     shade.data(),
                                                     table.channels.data(),
                                                     p.uz16,
                                                     p.vz16,
                                                     p.wz16,
                                                     dx,
                                                     step,
                                                     0x7BEF,
                                                     allShown.data()};
            fill(&span, 1, shared);
        };
        auto keyed = [&](bool lit, uint16_t* r, float* d) {
            listOfOne(lit ? fillers->litKeyedSpans : fillers->keyedSpans, lit, r, d);
        };
        both([&](uint16_t* r, float* d) { listOfOne(fillers->texturedSpans, false, r, d); },
             [&](float*) {
                 return spanfill::TexturedRule<false>{px, nullptr};
             });
        // The translucent lists take spans that show whole.
        both([&](uint16_t* r, float* d) { listOfOne(fillers->blendSpans, false, r, d); },
             [&](float*) {
                 return spanfill::BlendRule{px, 0x7BEF, allShown.data()};
             });
        both([&](uint16_t* r, float* d) { listOfOne(fillers->litBlendSpans, true, r, d); },
             [&](float*) {
                 // Built anew for each comparison, so the lit rule starts from the span's own
                 // brightness and not from a state left by another.
                 return spanfill::LitBlendRule{shade.data(), texels.data(), brightness,
                                               step,         0x7BEF,        allShown.data()};
             });
        both([&](uint16_t* r, float* d) { keyed(false, r, d); },
             [&](float* d) {
                 // Here the depth pointer already stands at the span's first pixel, and x0 is
                 // passed along with it.
                 return spanfill::KeyedRule{px, {d, base, dx, x0}};
             });
        both([&](uint16_t* r, float*) { fillers->blend(r, x0, x1, p, px, 0x7BEF, m); },
             [&](float*) {
                 return spanfill::BlendRule{px, 0x7BEF, m};
             });
        both([&](uint16_t* r, float* d) { keyed(true, r, d); },
             [&](float* d) {
                 return spanfill::LitKeyedRule{
                     shade.data(), texels.data(), brightness, step, {d, base, dx, x0}};
             });
        both(
            [&](uint16_t* r, float*) {
                fillers->litBlend(r, x0, x1, p, shade.data(), texels.data(), brightness, step,
                                  0x7BEF, m, table.channels.data());
            },
            [&](float*) {
                return spanfill::LitBlendRule{shade.data(), texels.data(), brightness,
                                              step,         0x7BEF,        m};
            });
    }
}

// Every span length up to a few runs, from even and odd pixels: the wide fillers' groups at a
// span's ends (overlapping ones, those that reach back into the run before, the short spans')
// give each rule's pixels and depths and leave those around the span as they were.
TEST_P(SpanFillersOf, PerspectiveSpansOfEveryLengthEndAsThePixelRuleDoes) {
    const ShadeByChannel table;
    const uint16_t* shade = table.shade.data();
    const Images images;
    const uint16_t* px = images.pixels.data();
    const uint16_t* texels = images.texels.data();
    // Texel steps that change from run to run: across the texture's rows, and along them.
    const spanfill::Perspective views[] = {
        {1200.0f, 800.0f, 0.5f, 2100.0f, 700.0f, 0.25f},
        {-3000.0f, 25000.0f, 2.0f, 4096.0f, -60.0f, -0.09f},
    };
    // Over 40 pixels the brightness falls from 30000 to 21030, that is from level 14 to level 10
    // before any remainder, so the longer spans cross several levels.
    constexpr uint32_t kBrightness = 30000, kStep = uint32_t(-230);
    constexpr float kBase = 1.0f, kDx = 0.01f;
    std::vector<uint8_t> mask(64);
    // Hides the third pixel of every four counted from the span's start. From length 3 on, a span
    // has both shown and hidden pixels.
    for (size_t k = 0; k < mask.size(); ++k) mask[k] = uint8_t(k % 4 != 2);
    const std::vector<uint8_t> allShown(64, 1);
    const uint8_t* m = mask.data();
    for (const spanfill::Perspective& p : views) {
        for (int x0 : {0, 1, 7}) {
            for (int n = 1; n <= 40; ++n) {
                const int x1 = x0 + n;
                // Eight pixels follow the span, and x0 of 1 or 7 leaves some before it, so a wide
                // group that writes past either end changes a pixel that is compared.
                std::vector<uint16_t> row(size_t(x1 + 8));
                std::vector<float> depth(row.size());
                for (size_t x = 0; x < row.size(); ++x) {
                    // Neighbouring pixels all differ, so a blend that reads the wrong target pixel
                    // gives a wrong result. Stored depths are 2 at every third pixel and 0
                    // elsewhere, on either side of the span's depth, which starts from 1 and
                    // changes by only 0.01 a pixel.
                    row[x] = uint16_t(0xA000 + x * 77);
                    depth[x] = x % 3 ? 0.0f : 2.0f;
                }
                // The set's filler and the pixel rule over copies of the same row and depths.
                auto both = [&](const char* kind, auto fill, auto makeRule) {
                    std::vector<uint16_t> fastRow = row, slowRow = row;
                    std::vector<float> fastDepth = depth, slowDepth = depth;
                    fill(fastRow.data(), fastDepth.data());
                    auto slow = makeRule(slowDepth.data() + x0);
                    OneByOne<decltype(slow)> one{slow};
                    spanfill::fillPerspective(slowRow.data(), x0, x1, p, one);
                    ASSERT_EQ(fastRow, slowRow) << kind << " [" << x0 << ", " << x1 << ")";
                    // Comparing by value is enough here, as no stored or computed depth is NaN.
                    ASSERT_EQ(fastDepth, slowDepth) << kind << " [" << x0 << ", " << x1 << ")";
                };
                both(
                    "textured", [&](uint16_t* r, float*) { fillers->textured(r, x0, x1, p, px); },
                    [&](float*) {
                        return spanfill::TexturedRule<false>{px, nullptr};
                    });
                both(
                    "blend",
                    [&](uint16_t* r, float*) { fillers->blend(r, x0, x1, p, px, 0x7BEF, m); },
                    [&](float*) {
                        return spanfill::BlendRule{px, 0x7BEF, m};
                    });
                both(
                    "lit blend",
                    [&](uint16_t* r, float*) {
                        fillers->litBlend(r, x0, x1, p, shade, texels, kBrightness, kStep, 0x7BEF,
                                          m, table.channels.data());
                    },
                    [&](float*) {
                        return spanfill::LitBlendRule{shade, texels, kBrightness, kStep, 0x7BEF, m};
                    });
                auto listOfOne = [&](auto fill, bool lit, uint16_t* r, float* d) {
                    const spanfill::PerspectiveSpan span{r,     d,  p.uz, p.vz,       p.wz,
                                                         kBase, x0, x1,   kBrightness};
                    const spanfill::PerspectiveShared shared{lit ? texels : px,
                                                             shade,
                                                             table.channels.data(),
                                                             p.uz16,
                                                             p.vz16,
                                                             p.wz16,
                                                             kDx,
                                                             kStep,
                                                             0x7BEF,
                                                             allShown.data()};
                    fill(&span, 1, shared);
                };
                auto keyed = [&](bool lit, uint16_t* r, float* d) {
                    listOfOne(lit ? fillers->litKeyedSpans : fillers->keyedSpans, lit, r, d);
                };
                both(
                    "textured list",
                    [&](uint16_t* r, float* d) { listOfOne(fillers->texturedSpans, false, r, d); },
                    [&](float*) {
                        return spanfill::TexturedRule<false>{px, nullptr};
                    });
                both(
                    "blend list",
                    [&](uint16_t* r, float* d) { listOfOne(fillers->blendSpans, false, r, d); },
                    [&](float*) {
                        return spanfill::BlendRule{px, 0x7BEF, allShown.data()};
                    });
                both(
                    "lit blend list",
                    [&](uint16_t* r, float* d) { listOfOne(fillers->litBlendSpans, true, r, d); },
                    [&](float*) {
                        return spanfill::LitBlendRule{shade, texels, kBrightness,
                                                      kStep, 0x7BEF, allShown.data()};
                    });
                both(
                    "keyed", [&](uint16_t* r, float* d) { keyed(false, r, d); },
                    [&](float* d) {
                        return spanfill::KeyedRule{px, {d, kBase, kDx, x0}};
                    });
                both(
                    "lit keyed", [&](uint16_t* r, float* d) { keyed(true, r, d); },
                    [&](float* d) {
                        return spanfill::LitKeyedRule{
                            shade, texels, kBrightness, kStep, {d, kBase, kDx, x0}};
                    });
            }
        }
    }
}

// Rows of one triangle go to the textured, keyed and translucent fills several at a time: each row
// as if drawn alone. Batches of up to twenty rows (more than one group of eight), with empty spans,
// single pixels, many short spans, and spans that start at the row's first pixel or end at its
// last.
TEST_P(SpanFillersOf, PerspectiveSpansOfSeveralRowsDrawAsEachRowAlone) {
    const ShadeByChannel table;
    const Images images;
    std::mt19937 random(17);
    auto pick = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(random);
    };
    // The order matters: a kind's number picks its entry in fills further down, so a new kind must
    // take the same place in both.
    enum class Kind { textured, keyed, litKeyed, blend, litBlend };
    constexpr int kRows = 20, kWidth = 100;
    const std::vector<uint8_t> allShown(kWidth, 1);
    for (int round = 0; round < 1500; ++round) {
        // Kinds repeat every five rounds and the special row shapes every four or eight, numbers
        // with no common factor, so each kind meets each shape over the 1500 rounds.
        const Kind kind = Kind(round % 5);
        const bool lit = kind == Kind::litKeyed || kind == Kind::litBlend;
        const float wz16 = float(pick(-2, 2)) / 100.0f;
        const spanfill::PerspectiveShared shared{lit ? images.texels.data() : images.pixels.data(),
                                                 table.shade.data(),
                                                 table.channels.data(),
                                                 float(pick(-4096, 4096)),
                                                 float(pick(-300, 300)),
                                                 wz16,
                                                 float(pick(-50, 50)) / 1000.0f,
                                                 uint32_t(pick(-300, 300)),
                                                 0x7BEF,
                                                 allShown.data()};
        // The rows lie end to end in one buffer, so a span that runs past its row damages the next
        // one and shows in the comparison. Rows beyond count must stay as they were.
        std::vector<uint16_t> rows(kRows * kWidth);
        std::vector<float> depths(kRows * kWidth);
        for (int i = 0; i < kRows * kWidth; ++i) {
            rows[size_t(i)] = uint16_t(pick(0, 0xFFFF));
            depths[size_t(i)] = pick(0, 3) == 0 ? -INFINITY : float(pick(0, 400)) / 100.0f;
        }
        std::vector<uint16_t> slowRows = rows;
        std::vector<float> slowDepths = depths;
        const int count = int(pick(1, kRows));
        std::vector<spanfill::PerspectiveSpan> spans;
        // One round in four has far-off and degenerate rows: texel coordinates beyond 32 bits,
        // 1/z of 0, NaN or next to 0, brightness anywhere. One in eight has only short spans.
        const bool far = round % 4 == 3, shortOnly = round % 8 == 1;
        for (int i = 0; i < count; ++i) {
            // The largest x0 is 30 and the longest span 70, so x1 reaches at most 100, the row's
            // width, without clamping.
            int x0 = int(pick(0, 30)), x1 = x0 + int(shortOnly ? pick(1, 7) : pick(1, 70));
            switch (pick(0, 9)) {
                case 0:
                    x1 = x0;
                    break;  // empty
                case 1:
                    x1 = x0 + 1;
                    break;  // one pixel
                case 2:
                    x0 = 0;
                    break;  // from the row's start
                case 3:
                    x1 = kWidth;
                    break;  // to its end
                case 4:
                    // A span of one to eight pixels that ends at the row's last pixel, leaving no
                    // room to its right for a wider group.
                    x0 = int(pick(kWidth - 8, kWidth - 1)), x1 = kWidth;
                    break;
            }
            float wz = float(pick(1, 400)) / 100.0f;
            // Multiplying by wz makes uz / wz the chosen coordinate, between 0 and 60000. This is
            // done before wz may be replaced below, so uz and vz stay finite even when wz becomes
            // NaN.
            float uz = wz * float(pick(0, 60000)), vz = wz * float(pick(0, 60000));
            uint32_t brightness = uint32_t(pick(0, 70000));
            if (far) {
                const float degenerate[] = {0.0f, NAN, 1e-7f, -1e-7f, wz};
                wz = degenerate[pick(0, 4)];
                uz = float(pick(-1, 1)) * 1e9f + uz;
                vz = float(pick(-1, 1)) * 1e9f + vz;
                brightness = uint32_t(pick(0, UINT32_MAX));
            }
            // These pointers lead into rows, which neither side draws into. The fast copy is
            // pointed at its own buffers below, and the reference side takes only the span's
            // numbers from here.
            spans.push_back({rows.data() + i * kWidth, depths.data() + i * kWidth, uz, vz, wz,
                             float(pick(0, 400)) / 100.0f, x0, x1, brightness});
        }
        std::vector<uint16_t> fastRows = rows;
        std::vector<float> fastDepths = depths;
        std::vector<spanfill::PerspectiveSpan> fast = spans;
        for (int i = 0; i < count; ++i) {
            fast[size_t(i)].row = fastRows.data() + i * kWidth;
            fast[size_t(i)].depth = fastDepths.data() + i * kWidth;
        }
        const spanfill::FillerTable::Spans fills[] = {fillers->texturedSpans, fillers->keyedSpans,
                                                      fillers->litKeyedSpans, fillers->blendSpans,
                                                      fillers->litBlendSpans};
        // One call draws the whole batch, whereas the loop after it goes row by row, so anything
        // carried over from one row to another would show.
        fills[int(kind)](fast.data(), count, shared);
        // Each row by the pixel rule alone.
        for (int i = 0; i < count; ++i) {
            const spanfill::PerspectiveSpan& span = spans[size_t(i)];
            // Joins the row's own starting values with the changes that the batch shares, giving
            // the view this row would have if drawn alone.
            const spanfill::Perspective p{span.uz,     span.vz,     span.wz,
                                          shared.uz16, shared.vz16, shared.wz16};
            uint16_t* row = slowRows.data() + i * kWidth;
            // The list's depth pointer starts at the row's first pixel, so x0 is added here to
            // reach the span's first, which is where the rule counts from.
            const spanfill::KeyedDepth depth{slowDepths.data() + i * kWidth + span.x0, span.base,
                                             shared.dx, span.x0};
            // The rule is taken by value, so every row begins with a fresh one at its own
            // brightness. The wrapper refers to this copy, which lives until the row is done.
            auto byPixels = [&](auto rule) {
                OneByOne<decltype(rule)> one{rule};
                spanfill::fillPerspective(row, span.x0, span.x1, p, one);
            };
            switch (kind) {
                case Kind::textured:
                    byPixels(spanfill::TexturedRule<false>{images.pixels.data(), nullptr});
                    break;
                case Kind::keyed:
                    byPixels(spanfill::KeyedRule{images.pixels.data(), depth});
                    break;
                case Kind::litKeyed:
                    byPixels(spanfill::LitKeyedRule{table.shade.data(), images.texels.data(),
                                                    span.brightness, shared.step, depth});
                    break;
                case Kind::blend:
                    byPixels(spanfill::BlendRule{images.pixels.data(), 0x7BEF, allShown.data()});
                    break;
                case Kind::litBlend:
                    byPixels(spanfill::LitBlendRule{table.shade.data(), images.texels.data(),
                                                    span.brightness, shared.step, 0x7BEF,
                                                    allShown.data()});
                    break;
            }
        }
        ASSERT_EQ(fastRows, slowRows) << "round " << round;
        ASSERT_EQ(std::memcmp(fastDepths.data(), slowDepths.data(), depths.size() * 4), 0)
            << "round " << round;
    }
}

// A plain C++ cast from float to int is undefined for NaN and for values out of range, so these
// cases fix what truncToInt must return there.
TEST(FloatToInt, TruncationSaturatesAndTakesNaNAsZero) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // 2147483520 is the largest float below 2^31, as floats of that size lie 128 apart, and must
    // convert exactly, while the next one, 2^31, already saturates. On the negative side -2^31 is
    // itself the smallest int.
    const std::pair<float, int32_t> cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {1.9f, 1},
        {-1.9f, -1},
        {-0.5f, 0},
        {16777216.0f, 16777216},
        {2147483520.0f, 2147483520},
        {2147483648.0f, kMax},
        {3e38f, kMax},
        {INFINITY, kMax},
        {-2147483648.0f, kMin},
        {-3e38f, kMin},
        {-INFINITY, kMin},
        {NAN, 0},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(truncToInt(value), expected) << value;
}

TEST_P(SpanFillersOf, TranslucentGouraudBlendsAsThePixelRuleDoes) {
    const std::vector<uint16_t> shade = shadeTable();
    std::mt19937 random(13);
    auto pick = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(random);
    };
    // Clears the top bit of each 5-6-5 field after a shift right by one, since the field above has
    // dropped its lowest bit there. Pure red 0xF800 shifts to 0x7C00 and is masked to 0x7800, red
    // 15 of 31. Halves are rounded down before adding, so white over white gives 0xF7DE and no
    // field overflows.
    constexpr uint32_t kHalves = 0x7BEF;
    for (int round = 0; round < 5000; ++round) {
        const int x0 = int(pick(0, 20)), x1 = x0 + int(pick(1, 70));
        const uint32_t colourBase = uint32_t(pick(0, 4095)) * 32;
        // Brightness that may step below 0 and wrap, which reads as the top level; gentle
        // steps keep many spans within one level.
        const uint32_t brightness = uint32_t(pick(0, 70000));
        const uint32_t step = uint32_t(round % 3 ? pick(-600, 600) : pick(-40, 40));
        // Every fourth span shows whole (no mask).
        const bool whole = round % 4 == 0;
        std::vector<uint16_t> row;
        std::vector<uint8_t> mask;
        randomRow(pick, whole, row, mask);
        std::vector<uint16_t> fast = row, slow = row;
        // The filler's mask starts at the span's first pixel, while the reference loop indexes the
        // same mask from the row's start. A null mask stands for a span that shows whole, matching
        // the mask of ones that randomRow made.
        fillers->gouraudBlend(fast.data(), x0, x1, shade.data(), colourBase, brightness, step,
                              kHalves, whole ? nullptr : mask.data() + x0);
        uint32_t b = brightness;
        // Brightness advances on hidden pixels too, so a pixel's level depends on its place in the
        // span and not on how many pixels before it were shown.
        for (int x = x0; x < x1; ++x, b += step) {
            const uint16_t colour = shade[colourBase + levelOf(b)];
            if (mask[size_t(x)])
                slow[size_t(x)] =
                    uint16_t(((colour >> 1) & kHalves) + ((slow[size_t(x)] >> 1) & kHalves));
        }
        ASSERT_EQ(fast, slow) << "round " << round;
    }
}

TEST_P(SpanFillersOf, TranslucentFlatDrawsTheCheckerboardAsThePixelRuleDoes) {
    std::mt19937 random(17);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 4000; ++round) {
        // Parity changes every two rounds and whole every four, so eight rounds in a row cover
        // both parities with and without a mask.
        const int x0 = pick(0, 20), x1 = x0 + pick(1, 70), parity = (round >> 1) & 1;
        const bool whole = round % 8 < 4;
        std::vector<uint16_t> row;
        std::vector<uint8_t> mask;
        randomRow(pick, whole, row, mask);
        std::vector<uint16_t> fast = row, slow = row;
        fillers->flatBlend(fast.data(), x0, x1, 0x1234, parity, whole ? nullptr : mask.data() + x0);
        // The pattern follows the row's x and not the distance from x0: parity 0 draws odd pixels
        // and parity 1 even ones. Spans starting at different places in a row therefore fit
        // together into one checkerboard.
        for (int x = x0; x < x1; ++x)
            if ((x + parity) % 2 == 1 && mask[size_t(x)]) slow[size_t(x)] = 0x1234;
        ASSERT_EQ(fast, slow) << "round " << round;
    }
}

// Comparing with widest() relies on the enumerators being declared from narrowest to widest, so a
// new set has to be inserted at its place in that order. Sse2 is expected to run wherever this
// test does, even under a cap.
TEST(SpanFillerTable, EverySetUpToTheWidestRunsAndNoneAboveIt) {
    using spanfill::InstructionSet;
    EXPECT_TRUE(spanfill::runs(InstructionSet::sse2));
    for (InstructionSet set : spanfill::kInstructionSets)
        EXPECT_EQ(spanfill::runs(set), set <= spanfill::widest()) << spanfill::nameOf(set);
}
