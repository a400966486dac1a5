/*
 * Builds the evidence of one decoded utterance by hand and checks whether a phrase is accepted as
 * having been said. A baseline of one plain utterance is copied for each case, and the case then
 * alters the alignments, scores or loudness that matter to it. The result is judged both with and
 * without gaps between the words, and the two verdicts are held against the engine's default
 * limits, ordinary and guarded. A last test pins the exact figures of a verdict, so a change in
 * how shortfalls are averaged shows there rather than as a shifted decision.
 */
#include "platform/speech/PhraseCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/speech/SphinxSpeech.h"

using platform::judgePhrase;
using platform::judgePhraseWithGaps;
using platform::PhraseEvidence;
using platform::PhraseLimits;
using platform::ScoredStretch;

namespace {

// "quit now" said plainly over 80 frames: silence, the two words, silence; both free decodes
// found the same path with the same scores.
PhraseEvidence plainlySaid() {
    PhraseEvidence e;
    // Each stretch gives its text, first and last frame (both inclusive, so 20 to 39 is 20
    // frames), score and number of sounds. A score nearer zero is a better fit.
    e.phrase = {{"<sil>", 0, 19, -400, 0},
                {"quit", 20, 39, -2000, 4},
                {"now", 40, 59, -1500, 2},
                {"<sil>", 60, 79, -400, 0}};
    e.free = e.phrase;
    e.sounds = e.phrase;
    // One level per frame, 0 to 79, to match the stretches; the loud frames 20 to 59 are exactly
    // those of the two words.
    e.frameLevels.assign(80, -60.0);
    for (int f = 20; f < 60; ++f) e.frameLevels[f] = -25.0;
    return e;
}

}  // namespace

TEST(PhraseCheck, APhraseIsTakenOnlyWhenItFitsWhatWasSaid) {
    // The limits the engine uses.
    const platform::SphinxSpeechSettings settings;
    const auto taken = [](const PhraseEvidence& e, const std::vector<PhraseLimits>& alone,
                          const std::vector<PhraseLimits>& withGaps) {
        // Both judgements go in together, since a phrase that the plain alignment places badly can
        // still be taken on its alignment with gaps.
        return platform::phraseTaken(judgePhrase(e), judgePhraseWithGaps(e), alone, withGaps);
    };
    const struct {
        const char* what;
        std::function<void(PhraseEvidence&)> change;
        bool taken;
        // The guarded limits are the stricter ones: no case here is taken by them and refused by
        // the ordinary limits.
        bool takenGuarded;
    } cases[] = {
        {"said plainly", [](PhraseEvidence&) {}, true, true},
        {"not alignable", [](PhraseEvidence& e) { e.phrase.clear(); }, false, false},
        {"a click before it",
         [](PhraseEvidence& e) {
             // Ten loud frames outside the words are tolerated; the next case makes it twenty, and
             // is refused.
             for (int f = 5; f < 15; ++f) e.frameLevels[f] = -25.0;
         },
         true, true},
        {"inside a longer sentence",
         [](PhraseEvidence& e) {
             for (int f = 0; f < 20; ++f) e.frameLevels[f] = -25.0;
         },
         false, false},
        {"a word squeezed in where there is no room for it",
         [](PhraseEvidence& e) {
             // Six frames for two sounds is the bare minimum of three each, and the word scores
             // -150 a frame where the free decode has -75. Frames 46 to 59 are also loud under a
             // silence.
             e.phrase[2] = {"now", 40, 45, -900, 2};
             e.phrase[3] = {"<sil>", 46, 79, -700, 0};
         },
         false, false},
        {"a word said between two that the phrase has no room for",
         [](PhraseEvidence& e) {
             e.phrase = {{"<sil>", 0, 19, -400, 0},
                         {"quit", 20, 33, -1600, 4},
                         {"<sil>", 34, 50, -1000, 0},
                         {"now", 51, 59, -800, 2},
                         {"<sil>", 60, 79, -400, 0}};
             // The free decode agrees with the phrase here, so what speaks against it is the 17
             // loud frames, 34 to 50, that it calls silence.
             e.free = e.phrase;
         },
         false, false},
        {"a word of one sound said at its quickest",
         [](PhraseEvidence& e) {
             e.phrase[2] = {"a", 40, 42, -300, 1};
             e.phrase[3] = {"<sil>", 43, 79, -700, 0};
             e.free = e.phrase;
             // The word now ends at frame 42, so the frames after it must be quiet or they would
             // count as speech without a word.
             for (int f = 43; f < 60; ++f) e.frameLevels[f] = -60.0;
         },
         true, true},
        {"another word in place of one",
         [](PhraseEvidence& e) {
             e.free[1] = {"close", 20, 39, -500, 4};
         },
         false, false},
        {"a little worse than the free decode",
         [](PhraseEvidence& e) {
             // 900 short over the word's 20 frames is 45 a frame; the next case, at 700 or 35 a
             // frame, passes the guarded limits too.
             e.free[2] = {"now", 40, 59, -600, 2};
         },
         true, false},
        {"a little worse than the free decode, and as good as the sounds",
         [](PhraseEvidence& e) {
             e.free[2] = {"now", 40, 59, -800, 2};
         },
         true, true},
        {"a little worse than the free decode and the sounds",
         [](PhraseEvidence& e) {
             e.free[2] = {"now", 40, 59, -800, 2};
             e.sounds[2] = {"sound_N", 40, 59, -1200, 0};
         },
         true, false},
        {"well short of the free decode, and as good as the sounds",
         [](PhraseEvidence& e) {
             // 1200 over 20 frames is 60 a frame for the word, but only 15 a frame over all 80.
             e.free[2] = {"now", 40, 59, -300, 2};
         },
         true, false},
        {"far short of the free decode over the utterance",
         [](PhraseEvidence& e) {
             // The worst word still falls short by 60 a frame, as in the case before; the extra
             // 200 on the first word raises the mean to 1400 / 80 = 17.5, which is too much.
             e.free[1] = {"quit", 20, 39, -1800, 4};
             e.free[2] = {"now", 40, 59, -300, 2};
         },
         false, false},
        {"a short word said between two, that the phrase stretches over",
         [](PhraseEvidence& e) {
             // The gap takes frames 36 to 39 from the first word and improves the score from -2000
             // to -1400, a sign that something else was said there.
             e.phraseWithGaps = {{"<sil>", 0, 19, -400, 0},
                                 {"quit", 20, 35, -1300, 4},
                                 {"sound_DH", 36, 39, -100, 0},
                                 {"now", 40, 59, -1500, 2},
                                 {"<sil>", 60, 79, -400, 0}};
         },
         false, false},
        {"sounds between two words that fit a little better than the words",
         [](PhraseEvidence& e) {
             // Here the same split gains only 100, from -2000 to -1900, which is no evidence of
             // another word.
             e.phraseWithGaps = {{"<sil>", 0, 19, -400, 0},
                                 {"quit", 20, 35, -1600, 4},
                                 {"sound_T", 36, 39, -300, 0},
                                 {"now", 40, 59, -1500, 2},
                                 {"<sil>", 60, 79, -400, 0}};
         },
         true, true},
        {"a first word whose start the alignment alone took for silence, placed whole with gaps",
         [](PhraseEvidence& e) {
             // Alone, the first word has 11 frames for four sounds, less than three each, and loud
             // frames 20 to 36 lie under silence. With gaps it gets 16 frames and starts where the
             // sound does.
             e.phrase = {{"<sil>", 0, 36, -1100, 0},
                         {"quit", 37, 47, -1500, 4},
                         {"now", 48, 59, -1200, 2},
                         {"<sil>", 60, 79, -400, 0}};
             e.phraseWithGaps = {{"<sil>", 0, 19, -400, 0},
                                 {"quit", 20, 35, -1700, 4},
                                 {"sound_T", 36, 39, -300, 0},
                                 {"now", 40, 59, -1500, 2},
                                 {"<sil>", 60, 79, -400, 0}};
         },
         true, false},
        {"a short word said between two, left to the sounds of a gap",
         [](PhraseEvidence& e) {
             e.phrase = {{"<sil>", 0, 19, -400, 0},
                         {"quit", 20, 33, -1600, 4},
                         {"<sil>", 34, 49, -1000, 0},
                         {"now", 50, 59, -800, 2},
                         {"<sil>", 60, 79, -400, 0}};
             e.free = e.phrase;
             // The sounds fill the whole stretch between the words, 34 to 49, and score -700
             // against -1000 for silence.
             e.phraseWithGaps = {{"<sil>", 0, 19, -400, 0},
                                 {"quit", 20, 33, -1600, 4},
                                 {"sound_DH", 34, 41, -300, 0},
                                 {"sound_AH", 42, 49, -400, 0},
                                 {"now", 50, 59, -800, 2},
                                 {"<sil>", 60, 79, -400, 0}};
         },
         false, false},
        {"far worse than the sounds",
         [](PhraseEvidence& e) {
             // The free decode still agrees with the phrase, so only the comparison with the
             // sounds, 1000 or 50 a frame better over the first word, can refuse it.
             e.sounds[1] = {"sound_K", 20, 39, -1000, 0};
         },
         false, false},
    };
    for (const auto& c : cases) {
        // Fresh evidence for each case, as the changes edit it in place and would otherwise add
        // up.
        PhraseEvidence evidence = plainlySaid();
        c.change(evidence);
        EXPECT_EQ(taken(evidence, settings.phraseLimits, settings.phraseLimitsWithGaps), c.taken)
            << c.what;
        EXPECT_EQ(taken(evidence, settings.guardedLimits, settings.guardedLimitsWithGaps),
                  c.takenGuarded)
            << c.what;
    }
}

TEST(PhraseCheck, ShortfallsAreTakenOverTheFramesBothPathsCover) {
    PhraseEvidence evidence = plainlySaid();
    // The free decode heard another word over the first word's frames, and stops early: the
    // last silence is not covered, and counts for nothing.
    evidence.free = {
        {"<s>", 0, 19, -400, 0}, {"close", 20, 39, -500, 4}, {"now", 40, 59, -1500, 2}};
    const auto verdict = judgePhrase(evidence);
    EXPECT_TRUE(verdict.aligned);
    // The first word scores -2000 against -500 for what was heard over the same 20 frames: 75 a
    // frame.
    EXPECT_DOUBLE_EQ(verdict.worstWordShortfall, 1500.0 / 20);
    // Divided by the 60 frames both paths cover, not the phrase's 80: 25 a frame.
    EXPECT_DOUBLE_EQ(verdict.meanShortfall, 1500.0 / 60);
    EXPECT_DOUBLE_EQ(verdict.soundShortfall, 0.0);
    EXPECT_DOUBLE_EQ(verdict.gapGain, 0.0);  // no alignment with gaps: nothing gained
    // The tightest word counts: the first has 20 frames for four sounds at three frames each,
    // leaving 8, while the second would leave 14.
    EXPECT_EQ(verdict.spareFrames, 20 - 3 * 4);
    EXPECT_EQ(verdict.loudFramesWithoutWords, 0);
}
