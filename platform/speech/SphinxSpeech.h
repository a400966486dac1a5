#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Speech.h"
#include "platform/SpeechGrammar.h"
#include "platform/speech/AudioInput.h"
#include "platform/speech/PhraseCheck.h"
#include "platform/speech/SpeechDetector.h"

struct ps_decoder_s;
struct cmd_ln_s;

namespace platform {

struct SphinxSpeechSettings {
    // The acoustic model folder; the dictionary lies beside it as "cmudict-en-us.dict".
    std::string modelFolder = defaultModelFolder();
    // A WAV file read as if spoken in place of the microphone; empty: the microphone.
    std::string inputFile;
    // The file is delivered no faster than it would be spoken (tests read it at full speed).
    bool paced = true;
    // Posts (connection id, handle) to the session's window; called from any thread.
    std::function<void(uintptr_t window, int32_t command, SmHandle handle)> post;
    // How closely a phrase must fit what was said to be taken: within any one of the limits
    // given. The guarded phrases (given by their numbers: commands that cannot be undone) must
    // fit more closely than the others: either close to the everyday decode, or a little further
    // from it and very close to the sounds.
    std::vector<PhraseLimits> phraseLimits = {{15, 2, 16, 60, 10, 575}};
    std::vector<PhraseLimits> guardedLimits = {{15, 2, 6.5, 60, 7, 575}, {15, 2, 10, 60, 3, 575}};
    // A phrase may instead fit as aligned with room for sounds between its words, where the
    // alignment alone squeezed a word whose start the model hears as silence (the "ba" of
    // "back"). The sounds in the gaps count as speech without words: a gap may hold a burst or
    // a breath, not a word. So held, it may fall a little further short of the everyday
    // decode, which hears some clearly said words ("cascade") as silence and noise. The guarded
    // phrases must fit as aligned alone.
    std::vector<PhraseLimits> phraseLimitsWithGaps = {{8, 2, 18, 66, 10, 575}};
    std::vector<PhraseLimits> guardedLimitsWithGaps;
    std::vector<int32_t> guardedNumbers;

    static std::string defaultModelFolder();
};

// The speech layer over PocketSphinx. While the microphone is on, a worker thread owns the
// decoder and the audio input: it cuts utterances by its speech detector and turns
// each into a recognised phrase, posted while SmRecognizeNextWord has armed the delivery (one
// phrase per arming). Calls that change the decoder stop the worker first and start it again
// after. Notifications are posted from the thread that makes them; posting stops before the
// session closes, and the destructor stops and joins the worker.
class SphinxSpeechEngine : public CspeechEngine {
public:
    explicit SphinxSpeechEngine(SphinxSpeechSettings settings);
    ~SphinxSpeechEngine() override;

    int versionCheck(const char* wanted, std::string* version) override;
    int open(const std::vector<SmArg>& args) override;
    int connect(const std::vector<SmArg>& args, SmMsg* reply) override;
    int disconnect(SmMsg* reply) override;
    int close() override;
    int set(int option, intptr_t value, SmMsg* reply) override;
    int queryVocabs(SmMsg* reply) override;
    int defineGrammar(const char* vocab, const char* path, SmMsg* reply) override;
    int enableVocab(const char* vocab, SmMsg* reply) override;
    int disableVocab(const char* vocab, SmMsg* reply) override;
    int requestFocus(SmMsg* reply) override;
    int micOn(SmMsg* reply) override;
    int micOff(SmMsg* reply) override;
    int recognizeNextWord(SmMsg* reply) override;
    int receiveMsg(SmHandle handle, SmMsg* reply) override;

    // The first failing code of this engine's calls that left voice commands unusable (the
    // decoder, the grammar, the audio input); 0 when none failed.
    int firstFailure() const { return firstFailure_; }
    // The input read at the next microphone-on (tests switch files between utterances).
    void setInputFile(const std::string& path) { settings_.inputFile = path; }

    // What an utterance becomes (public for the tests of the decision): a tagged phrase of the
    // enabled grammar gives its number; anything else, audio too short or too quiet to be a
    // command, or a phrase that does not fit what was said closely enough, gives an unrecognised
    // phrase.
    struct Utterance {
        std::string hypothesis;
        size_t samples = 0;  // louder than the background
        int peak = 0;        // the loudest sample's magnitude
        bool fitsPhrase = true;
    };
    static SmMessage phraseMessage(const Utterance& utterance, const SpeechGrammar* grammar,
                                   const std::string& vocab);

private:
    class WorkerPause;
    class Decoding;

    int fail(int rc);
    void post(SmMessage message);
    // The code, given in the reply too.
    static int answer(SmMsg* reply, int rc, SmMessage message = {});
    void postMicState(int32_t state);
    void startWorker();
    void stopWorker();
    void work();
    // Posts what the utterance became, checked against its audio, when a listener has armed the
    // delivery; drops it otherwise.
    void finishUtterance(Utterance utterance, const std::vector<int16_t>& audio);
    // Whether the hypothesis, when it is a command phrase, fits the utterance's audio.
    bool fitsPhrase(const std::string& hypothesis, const std::vector<int16_t>& audio);
    // Decodes the whole audio with one of the decoder's searches.
    static std::vector<ScoredStretch> decodeWhole(ps_decoder_s* decoder, const char* search,
                                                  const std::vector<int16_t>& audio,
                                                  int scoreShift);

    SphinxSpeechSettings settings_;
    SpeechMessages messages_;
    int firstFailure_ = 0;

    // Session, touched by the calling thread only (the worker reads what it needs before it
    // starts, and nothing changes it while it runs).
    bool open_ = false;
    bool connected_ = false;
    bool focus_ = false;
    std::string application_;
    uintptr_t window_ = 0;
    int32_t connectionId_ = 0;
    cmd_ln_s* config_ = nullptr;
    ps_decoder_s* decoder_ = nullptr;
    // Checks the command phrases that the decoder hears against the whole utterance: their
    // alignments, and the free decode of everyday English. It scores every senone in every frame,
    // so that the scores of its searches over the same audio can be held against each other.
    cmd_ln_s* checkerConfig_ = nullptr;
    ps_decoder_s* checker_ = nullptr;
    // The everyday English decode, on a decoder of its own so that it runs beside the checker's.
    cmd_ln_s* everydayConfig_ = nullptr;
    ps_decoder_s* everyday_ = nullptr;
    std::string soundRule_;           // the JSGF rule <sound>: any one of the checker's sound words
    std::vector<float> initialMean_;  // the decoder's cepstral mean before any speech
    std::map<std::string, SpeechGrammar> vocabs_;
    std::string enabled_;  // the vocabulary the decoder searches; empty: none
    std::unique_ptr<AudioInput> input_;

    // Shared with the worker.
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> micLive_{false};
    std::mutex armMutex_;
    std::condition_variable armed_;
    bool armedFlag_ = false;  // guarded by armMutex_
};

}  // namespace platform
