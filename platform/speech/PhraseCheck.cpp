#include "platform/speech/PhraseCheck.h"

#include <algorithm>
#include <limits>

#include "platform/speech/SpeechDetector.h"

namespace platform {

namespace {

// A frame is loud as the speech detector has it: well over the quietest frame heard around the
// utterance (here the background), and not near digital silence.
constexpr SpeechDetector::Settings kDetector{};
// An HMM state lasts a frame at the least, and each sound has three.
constexpr int kFramesPerPhoneAtLeast = 3;
// A word's shortfall is taken over this many frames at the least, so that one short word that
// happens to fit badly does not weigh as a long one.
constexpr int kShortestWordFrames = 10;

struct Shortfall {
    double score = 0;  // of the phrase's stretch under the free decode, over the covered frames
    int covered = 0;
};

// The free decode's score over the stretch's frames (each of its stretches counted by the share
// of its frames that fall inside) against the stretch's own, over the frames both cover.
Shortfall shortfallOf(const ScoredStretch& stretch, const std::vector<ScoredStretch>& free) {
    Shortfall result;
    double freeScore = 0;
    for (const ScoredStretch& other : free) {
        const int overlap =
            std::min(stretch.last, other.last) - std::max(stretch.first, other.first) + 1;
        if (overlap <= 0 || other.frames() <= 0) continue;
        result.covered += overlap;
        freeScore += double(other.score) * overlap / other.frames();
    }
    if (result.covered > 0)
        result.score = freeScore - double(stretch.score) * result.covered / stretch.frames();
    return result;
}

// The reference's score against the phrase's, per frame over all the frames both cover.
double meanShortfallOf(const std::vector<ScoredStretch>& phrase,
                       const std::vector<ScoredStretch>& reference) {
    double total = 0;
    int covered = 0;
    for (const ScoredStretch& s : phrase) {
        if (s.frames() <= 0) continue;
        const Shortfall shortfall = shortfallOf(s, reference);
        total += shortfall.score;
        covered += shortfall.covered;
    }
    return covered > 0 ? total / covered : 0.0;
}

double totalScore(const std::vector<ScoredStretch>& path) {
    double total = 0;
    for (const ScoredStretch& s : path) total += s.score;
    return total;
}

// The measures taken on one alignment of the phrase.
PhraseVerdict judgeAlignment(const std::vector<ScoredStretch>& alignment,
                             const PhraseEvidence& evidence) {
    PhraseVerdict verdict;
    const ScoredStretch* firstWord = nullptr;
    const ScoredStretch* lastWord = nullptr;
    for (const ScoredStretch& s : alignment)
        if (s.isWord() && s.frames() > 0) {
            if (!firstWord) firstWord = &s;
            lastWord = &s;
        }
    verdict.aligned = firstWord != nullptr;
    if (!verdict.aligned) return verdict;

    verdict.spareFrames = std::numeric_limits<int>::max();
    verdict.worstWordShortfall = -std::numeric_limits<double>::infinity();
    for (const ScoredStretch& s : alignment) {
        if (s.frames() <= 0 || !s.isWord()) continue;
        const Shortfall shortfall = shortfallOf(s, evidence.free);
        // A word of one sound ("a") is often said at its quickest.
        if (s.phones > 1)
            verdict.spareFrames =
                std::min(verdict.spareFrames, s.frames() - kFramesPerPhoneAtLeast * s.phones);
        if (shortfall.covered > 0)
            verdict.worstWordShortfall =
                std::max(verdict.worstWordShortfall,
                         shortfall.score / std::max(shortfall.covered, kShortestWordFrames));
    }
    verdict.meanShortfall = meanShortfallOf(alignment, evidence.free);
    verdict.soundShortfall = meanShortfallOf(alignment, evidence.sounds);
    if (!evidence.phraseWithGaps.empty())
        verdict.gapGain = totalScore(evidence.phraseWithGaps) - totalScore(evidence.phrase);
    if (verdict.worstWordShortfall < -1e300) verdict.worstWordShortfall = 0;

    // The loud frames that the phrase's words leave: before and after them, and in each pause
    // between two of them (the stretches without words there, taken together: a silence, or a
    // gap's sounds).
    const std::vector<double>& levels = evidence.frameLevels;
    if (!levels.empty()) {
        const double quietest = *std::min_element(levels.begin(), levels.end());
        const double loud = std::max(quietest + kDetector.aboveBackgroundDb, kDetector.quietestDb);
        const auto loudFrames = [&](int first, int last) {
            int count = 0;
            for (int f = std::max(first, 0); f <= std::min(last, int(levels.size()) - 1); ++f)
                count += levels[f] > loud;
            return count;
        };
        // Before and after count together: the longer sentence may go on at either end.
        verdict.loudFramesWithoutWords = loudFrames(0, firstWord->first - 1) +
                                         loudFrames(lastWord->last + 1, int(levels.size()) - 1);
        int pauseFirst = -1, pauseLast = -1;
        const auto endPause = [&] {
            if (pauseFirst >= 0)
                verdict.loudFramesWithoutWords =
                    std::max(verdict.loudFramesWithoutWords, loudFrames(pauseFirst, pauseLast));
            pauseFirst = -1;
        };
        for (const ScoredStretch& s : alignment) {
            if (s.isWord() || s.frames() <= 0 || s.first <= firstWord->last ||
                s.last >= lastWord->first) {
                endPause();
                continue;
            }
            if (pauseFirst < 0) pauseFirst = s.first;
            pauseLast = s.last;
        }
        endPause();
    }
    return verdict;
}

}  // namespace

bool PhraseVerdict::within(const PhraseLimits& limits) const {
    return aligned && loudFramesWithoutWords <= limits.mostLoudFramesWithoutWords &&
           spareFrames >= limits.leastSpareFrames && meanShortfall <= limits.mostMeanShortfall &&
           worstWordShortfall <= limits.mostWordShortfall &&
           soundShortfall <= limits.mostSoundShortfall && gapGain <= limits.mostGapGain;
}

bool PhraseVerdict::withinAny(const std::vector<PhraseLimits>& alternatives) const {
    return std::any_of(alternatives.begin(), alternatives.end(),
                       [this](const PhraseLimits& limits) { return within(limits); });
}

PhraseVerdict judgePhrase(const PhraseEvidence& evidence) {
    return judgeAlignment(evidence.phrase, evidence);
}

PhraseVerdict judgePhraseWithGaps(const PhraseEvidence& evidence) {
    return judgeAlignment(evidence.phraseWithGaps, evidence);
}

bool phraseTaken(const PhraseVerdict& alone, const PhraseVerdict& withGaps,
                 const std::vector<PhraseLimits>& aloneLimits,
                 const std::vector<PhraseLimits>& gapLimits) {
    return alone.withinAny(aloneLimits) || withGaps.withinAny(gapLimits);
}

}  // namespace platform
