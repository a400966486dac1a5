#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether a phrase that the grammar search chose stands for what was said. The grammar search
// always ends on its best phrase, however little the speech resembles it; so the phrase is
// aligned alone to the utterance, and the alignment is held against three things:
// - speech that the phrase's words leave out: loud frames before its first word, after its last
//   one, or in a silence between two (the phrase said inside a longer sentence, or a word said
//   that the phrase has no room for);
// - words squeezed to their shortest: a word of several sounds given hardly more frames than they
//   need at the least (a word the speech does not hold, aligned where there is no room for it);
// - a free decode of the same audio with everyday English: how far the phrase's acoustic score
//   falls short of it, over the whole utterance and over its worst word (another word said in
//   place of a phrase word, or the words in another order);
// - a free decode of the same audio as sounds, any sound after any: how far the phrase falls
//   short of it over the utterance. The everyday decode finds a better or a worse path from one
//   recording to the next; the sounds do not depend on which words it happened to find;
// - the phrase aligned again with room for sounds between its words: how much better it fits so
//   (a short word said that the phrase has no room for, stretched into its neighbours).
// The same measures taken on that second alignment judge it as well: where the first squeezed a
// word whose start the model hears as silence, the second often places it whole.
namespace platform {

// One stretch of a decoded path: a word, a silence or a filler, over frames first..last.
struct ScoredStretch {
    std::string word;
    int first = 0;
    int last = -1;
    int32_t score = 0;  // acoustic, in the decoder's scaled log units
    int phones = 0;     // 0 for silences, fillers and the sounds of a free decode or a gap
    bool isWord() const { return phones > 0; }
    int frames() const { return last - first + 1; }
};

struct PhraseEvidence {
    std::vector<ScoredStretch> phrase;          // the phrase aligned alone; empty: it could not be
    std::vector<ScoredStretch> free;            // the free decode
    std::vector<ScoredStretch> sounds;          // the free decode of sounds
    std::vector<ScoredStretch> phraseWithGaps;  // aligned with room for sounds between its words
                                                // (the sounds are not words)
    std::vector<double> frameLevels;            // dB of full scale, one per decoder frame (10 ms)
};

struct PhraseLimits {
    int mostLoudFramesWithoutWords = 15;  // around the words, or in one pause between two
    int leastSpareFrames = 2;             // beyond three frames a sound, for every word of several
    double mostMeanShortfall = 16;        // per frame, under the free decode
    double mostWordShortfall = 60;        // per frame of the worst word
    double mostSoundShortfall = 10;       // per frame, under the decode of sounds
    double mostGapGain = 575;             // over the utterance, in the decoder's units
};

struct PhraseVerdict {
    bool aligned = false;
    int loudFramesWithoutWords = 0;  // around the words, or in the loudest pause between
    int spareFrames = 0;             // of the word that has fewest
    double meanShortfall = 0;
    double worstWordShortfall = 0;
    double soundShortfall = 0;
    double gapGain = 0;  // of the alignment with room for sounds between words over the other

    bool within(const PhraseLimits& limits) const;
    // Within any one of them.
    bool withinAny(const std::vector<PhraseLimits>& alternatives) const;
};

// On the phrase aligned alone.
PhraseVerdict judgePhrase(const PhraseEvidence& evidence);
// On the phrase aligned with room for sounds between its words; not aligned if it could not be.
PhraseVerdict judgePhraseWithGaps(const PhraseEvidence& evidence);

// Whether the phrase is taken: within any of `aloneLimits` as aligned alone, or within any of
// `gapLimits` as aligned with gaps.
bool phraseTaken(const PhraseVerdict& alone, const PhraseVerdict& withGaps,
                 const std::vector<PhraseLimits>& aloneLimits,
                 const std::vector<PhraseLimits>& gapLimits);

}  // namespace platform
