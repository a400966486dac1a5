#include "platform/speech/SphinxSpeech.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "platform/DebugSink.h"
#include "platform/Paths.h"

namespace platform {

namespace {

constexpr const char* kVersion = "4.0";
constexpr int kBlock = 512;  // samples read at a time (32 ms)
// An utterance with less loud speech than this, or quieter, is no command: a cough, a click, a
// distant voice.
constexpr size_t kShortestSpeech = 16000 / 5;
constexpr int kQuietestPeak = 1000;
// The free decode that every command phrase is held against: everyday English, by the language
// model that comes with the acoustic model. Its beams are narrower than the grammar's: it only
// has to find a good path, not the best one, and a wide one would take seconds.
constexpr const char* kEverydayEnglish = "<everyday English>";
constexpr double kEverydayBeam = 1e-48;
constexpr double kEverydayWordBeam = 7e-29;
constexpr double kCheckerBeam = 1e-80;
// Its second pass reports acoustic scores 2^10 times finer than the grammar searches.
constexpr int kEverydayScoreShift = 10;
// The second reference: the dictionary's sounds, each a word of its own, any after any.
constexpr const char* kAnySounds = "<any sounds>";
constexpr const char* kSoundWordPrefix = "sound_";

// The search that aligns the grammar's phrase alone.
std::string alignmentSearch(const std::string& vocab, size_t phrase) {
    return vocab + "/" + std::to_string(phrase);
}

// The search that aligns it with room for sounds between its words.
std::string gappedAlignmentSearch(const std::string& vocab, size_t phrase) {
    return vocab + "/" + std::to_string(phrase) + "/gaps";
}

int phoneCount(ps_decoder_t* decoder, const char* word) {
    char* pronunciation = ps_lookup_word(decoder, word);
    int phones = 0;
    for (const char* c = pronunciation; c && *c; ++c)
        if (*c != ' ' && (c == pronunciation || c[-1] == ' ')) ++phones;
    std::free(pronunciation);
    return phones;
}

// Sets the decoder's beams for the searches made next.
void setBeams(cmd_ln_t* config, double beam, double wordBeam) {
    cmd_ln_set_float_r(config, "-beam", beam);
    cmd_ln_set_float_r(config, "-pbeam", beam);
    cmd_ln_set_float_r(config, "-wbeam", wordBeam);
}

// Defines the search of any sounds after any: every sound that the dictionary's pronunciations
// use becomes a word of the checker's own. Gives the JSGF rule of one such sound, or "" when the
// search could not be defined.
std::string defineAnySounds(ps_decoder_t* checker, const std::string& dictionary) {
    std::ifstream in(dictionary);
    std::set<std::string> sounds;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string sound;
        words >> sound;  // the word itself
        while (words >> sound) sounds.insert(sound);
    }
    if (sounds.empty()) return "";
    std::string alternatives;
    for (const std::string& sound : sounds) {
        const std::string word = kSoundWordPrefix + sound;
        if (ps_add_word(checker, word.c_str(), sound.c_str(), FALSE) < 0) return "";
        alternatives += (alternatives.empty() ? "" : " | ") + word;
    }
    const std::string soundRule = "<sound> = " + alternatives + ";\n";
    const std::string jsgf =
        "#JSGF V1.0;\ngrammar sounds;\npublic <sounds> = <sound>+;\n" + soundRule;
    return ps_set_jsgf_string(checker, kAnySounds, jsgf.c_str()) == 0 ? soundRule : "";
}

// Gives `to` the whole state of `from`'s cepstral mean: the mean and what it is learned from.
void copyCepstralMean(const cmn_t& from, cmn_t& to) {
    std::copy(from.cmn_mean, from.cmn_mean + from.veclen, to.cmn_mean);
    std::copy(from.sum, from.sum + from.veclen, to.sum);
    to.nframe = from.nframe;
}

bool isFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

SmMessage notification(int32_t type) {
    SmMessage message;
    message.type = type;
    return message;
}

}  // namespace

std::string SphinxSpeechSettings::defaultModelFolder() {
    return TARVEL_SPEECH_MODEL_DIR;
}

// Keeps the worker stopped while the decoder changes, then lets it go on where it was.
class SphinxSpeechEngine::WorkerPause {
public:
    explicit WorkerPause(SphinxSpeechEngine& engine)
        : engine_(engine), running_(engine.worker_.joinable()) {
        if (running_) engine_.stopWorker();
    }
    ~WorkerPause() {
        if (running_ && engine_.micLive_) engine_.startWorker();
    }

private:
    SphinxSpeechEngine& engine_;
    bool running_;
};

SphinxSpeechEngine::SphinxSpeechEngine(SphinxSpeechSettings settings)
    : settings_(std::move(settings)) {}

SphinxSpeechEngine::~SphinxSpeechEngine() {
    stopWorker();
    input_.reset();
    if (everyday_) ps_free(everyday_);
    if (everydayConfig_) cmd_ln_free_r(everydayConfig_);
    if (checker_) ps_free(checker_);
    if (checkerConfig_) cmd_ln_free_r(checkerConfig_);
    if (decoder_) ps_free(decoder_);
    if (config_) cmd_ln_free_r(config_);
}

int SphinxSpeechEngine::fail(int rc) {
    if (firstFailure_ == 0) firstFailure_ = rc;
    return rc;
}

int SphinxSpeechEngine::answer(SmMsg* reply, int rc, SmMessage message) {
    message.rc = rc;
    if (reply) *reply = std::make_shared<const SmMessage>(std::move(message));
    return rc;
}

void SphinxSpeechEngine::post(SmMessage message) {
    const SmHandle handle = messages_.add(std::move(message));
    if (settings_.post) settings_.post(window_, connectionId_, handle);
}

// --- Session

int SphinxSpeechEngine::versionCheck(const char* wanted, std::string* version) {
    if (version) *version = kVersion;
    const int asked = speechVersionNumber(wanted);
    if (asked < 0) return SM_RC_INVALID_ARGUMENT;
    return asked > speechVersionNumber(kVersion) ? SM_RC_OLD_VERSION : SM_RC_OK;
}

int SphinxSpeechEngine::open(const std::vector<SmArg>& args) {
    if (open_) return SM_RC_ALREADY_OPEN;
    const SmArg* name = findSmArg(args, "applicationName");
    const SmArg* window = findSmArg(args, "windowHandle");
    const SmArg* id = findSmArg(args, "connectionId");
    if (!name || !window || !id || name->isNumber || !window->isNumber || !id->isNumber)
        return SM_RC_INVALID_ARGUMENT;
    application_ = name->text;
    window_ = static_cast<uintptr_t>(window->value);
    connectionId_ = static_cast<int32_t>(id->value);
    open_ = true;
    return SM_RC_OK;
}

int SphinxSpeechEngine::connect(const std::vector<SmArg>&, SmMsg* reply) {
    int rc = open_ ? SM_RC_OK : SM_RC_NOT_OPEN;
    const std::string hmm = settings_.modelFolder;
    const std::string dict = hmm + "/../cmudict-en-us.dict";
    if (rc == SM_RC_OK && !decoder_) {
        if (!isFile(hmm + "/mdef") || !isFile(dict)) {
            rc = fail(SM_RC_MODEL_MISSING);
        } else {
            // Wide beams: the short garbage alternatives must not prune the long phrases early.
            // Utterances are cut by the engine's own speech detector, and the decoder hears
            // them whole: its own silence removal and noise tracking start from the first
            // frames heard, so that a quiet start of listening made them take dither for
            // speech and then mishear the phrase that followed.
            config_ =
                cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict", dict.c_str(),
                            "-logfn", "/dev/null", "-beam", "1e-80", "-wbeam", "1e-60", "-pbeam",
                            "1e-80", "-remove_silence", "no", "-remove_noise", "no", nullptr);
            decoder_ = config_ ? ps_init(config_) : nullptr;
            const std::string english = hmm + "/../en-us.lm.bin";
            // The checker and the everyday decoder score every senone, so that the scores of
            // their searches compare.
            const auto checkerConfig = [&] {
                return cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict",
                                   dict.c_str(), "-logfn", "/dev/null", "-remove_silence", "no",
                                   "-remove_noise", "no", "-compallsen", "yes", nullptr);
            };
            checkerConfig_ = checkerConfig();
            everydayConfig_ = checkerConfig();
            if (checkerConfig_) setBeams(checkerConfig_, kCheckerBeam, kCheckerBeam);
            if (everydayConfig_) setBeams(everydayConfig_, kEverydayBeam, kEverydayWordBeam);
            const bool canCheck = decoder_ && checkerConfig_ && everydayConfig_ && isFile(english);
            checker_ = canCheck ? ps_init(checkerConfig_) : nullptr;
            everyday_ = canCheck ? ps_init(everydayConfig_) : nullptr;
            if (checker_ && everyday_ &&
                ps_set_lm_file(everyday_, kEverydayEnglish, english.c_str()) == 0)
                soundRule_ = defineAnySounds(checker_, dict);
            if (soundRule_.empty()) {
                for (ps_decoder_s** decoder : {&checker_, &everyday_, &decoder_})
                    if (*decoder) ps_free(std::exchange(*decoder, nullptr));
                rc = fail(SM_RC_MODEL_MISSING);
                for (cmd_ln_s** config : {&config_, &checkerConfig_, &everydayConfig_})
                    if (*config) cmd_ln_free_r(std::exchange(*config, nullptr));
            }
            if (decoder_) {
                const cmn_t* cmn = ps_get_feat(decoder_)->cmn_struct;
                initialMean_.assign(cmn->cmn_mean, cmn->cmn_mean + cmn->veclen);
            }
        }
    }
    SmMessage user;
    if (rc == SM_RC_OK) {
        connected_ = true;
        const char* name = std::getenv("USER");
        user.userId = name ? name : "";
        user.enrollId = "default";
        user.task = "commands";
        user.languages = std::vector<std::string>{"en_US"};
    }
    return this->answer(reply, rc, std::move(user));
}

int SphinxSpeechEngine::disconnect(SmMsg* reply) {
    if (!connected_) return answer(reply, SM_RC_NOT_CONNECTED);
    stopWorker();
    input_.reset();
    micLive_ = false;
    connected_ = false;
    focus_ = false;
    vocabs_.clear();
    enabled_.clear();
    return answer(reply, SM_RC_OK);
}

int SphinxSpeechEngine::close() {
    if (!open_) return SM_RC_NOT_OPEN;
    if (connected_) disconnect(nullptr);
    open_ = false;
    messages_.clear();
    return SM_RC_OK;
}

int SphinxSpeechEngine::set(int, intptr_t, SmMsg* reply) {
    return answer(reply, connected_ ? SM_RC_OK : SM_RC_NOT_CONNECTED);
}

// --- Vocabularies

int SphinxSpeechEngine::queryVocabs(SmMsg* reply) {
    if (!connected_) return answer(reply, SM_RC_NOT_CONNECTED);
    SmMessage list;
    list.vocabList.emplace();
    for (const auto& [name, grammar] : vocabs_) list.vocabList->push_back(name);
    return answer(reply, SM_RC_OK, std::move(list));
}

int SphinxSpeechEngine::defineGrammar(const char* vocab, const char* path, SmMsg* reply) {
    if (!connected_) return answer(reply, SM_RC_NOT_CONNECTED);
    if (vocabs_.count(vocab)) return answer(reply, SM_RC_VOCAB_DEFINED);
    SpeechGrammar grammar;
    const std::string file = resolvePath(path);
    if (const int rc = readSpeechGrammar(file, grammar, nullptr)) return answer(reply, fail(rc));
    WorkerPause pause(*this);
    std::vector<std::string> missing;
    for (const std::string& word : grammar.words()) {
        char* pronunciation = ps_lookup_word(decoder_, word.c_str());
        if (!pronunciation) missing.push_back(word);
        std::free(pronunciation);
    }
    if (!missing.empty()) {
        SmMessage words;
        words.vocWords = std::move(missing);
        return answer(reply, fail(SM_RC_WORDS_NOT_IN_DICTIONARY), std::move(words));
    }
    if (ps_set_jsgf_file(decoder_, vocab, file.c_str()) != 0)
        return answer(reply, fail(SM_RC_GRAMMAR_MALFORMED));
    // Each command phrase alone, to align it with what was said, and again with room for sounds
    // between its words.
    for (size_t i = 0; i < grammar.phrases.size(); ++i) {
        const SpeechPhrase& phrase = grammar.phrases[i];
        if (phrase.number < 0) continue;
        std::string words, gappedWords;
        for (const std::string& word : phrase.words) {
            words += (words.empty() ? "" : " ") + word;
            gappedWords += (gappedWords.empty() ? "" : " [<gap>] ") + word;
        }
        const std::string jsgf = "#JSGF V1.0;\ngrammar phrase;\npublic <phrase> = " + words + ";\n";
        const std::string gapped =
            "#JSGF V1.0;\ngrammar phrase;\npublic <phrase> = " + gappedWords +
            ";\n<gap> = <sound>+;\n" + soundRule_;
        if (ps_set_jsgf_string(checker_, alignmentSearch(vocab, i).c_str(), jsgf.c_str()) != 0 ||
            ps_set_jsgf_string(checker_, gappedAlignmentSearch(vocab, i).c_str(), gapped.c_str()) !=
                0)
            return answer(reply, fail(SM_RC_GRAMMAR_MALFORMED));
    }
    vocabs_[vocab] = std::move(grammar);
    return answer(reply, SM_RC_OK);
}

int SphinxSpeechEngine::enableVocab(const char* vocab, SmMsg* reply) {
    if (!connected_) return answer(reply, SM_RC_NOT_CONNECTED);
    if (!vocabs_.count(vocab)) return answer(reply, fail(SM_RC_UNKNOWN_VOCAB));
    if (enabled_ != vocab) {
        WorkerPause pause(*this);
        if (ps_set_search(decoder_, vocab) != 0)
            return answer(reply, fail(SM_RC_GRAMMAR_MALFORMED));
        enabled_ = vocab;
    }
    return answer(reply, SM_RC_OK);
}

int SphinxSpeechEngine::disableVocab(const char* vocab, SmMsg* reply) {
    if (!connected_) return answer(reply, SM_RC_NOT_CONNECTED);
    if (!vocabs_.count(vocab)) return answer(reply, SM_RC_UNKNOWN_VOCAB);
    if (enabled_ == vocab) {
        WorkerPause pause(*this);
        enabled_.clear();
    }
    return answer(reply, SM_RC_OK);
}

// --- Focus and microphone

void SphinxSpeechEngine::postMicState(int32_t state) {
    SmMessage message = notification(SM_MIC_STATE);
    message.micState = state;
    post(std::move(message));
}

int SphinxSpeechEngine::requestFocus(SmMsg* reply) {
    if (!connected_) return answer(reply, SM_RC_NOT_CONNECTED);
    if (!focus_) {
        focus_ = true;
        post(notification(SM_FOCUS_GRANTED));
        SmMessage focus = notification(SM_FOCUS_NOTIFICATION);
        focus.focusState = SM_FOCUS_STATE_GRANTED;
        focus.application = application_;
        post(std::move(focus));
    }
    return answer(reply, micLive_ ? SM_RC_OK : SM_RC_MIC_OFF);
}

int SphinxSpeechEngine::micOn(SmMsg* reply) {
    if (!connected_) return answer(reply, SM_RC_NOT_CONNECTED);
    if (micLive_) return answer(reply, SM_RC_MIC_ALREADY_ON);
    stopWorker();  // one that ended with its input
    int rc = SM_RC_OK;
    input_ = settings_.inputFile.empty()
                 ? openMicrophone(&rc)
                 : openAudioFile(resolvePath(settings_.inputFile), settings_.paced, &rc);
    if (rc != SM_RC_OK) return answer(reply, fail(rc));
    micLive_ = true;
    postMicState(SM_MIC_ON);
    startWorker();
    return answer(reply, SM_RC_OK);
}

int SphinxSpeechEngine::micOff(SmMsg* reply) {
    if (!connected_) return answer(reply, SM_RC_NOT_CONNECTED);
    stopWorker();
    input_.reset();
    if (!micLive_.exchange(false)) return answer(reply, SM_RC_MIC_ALREADY_OFF);
    postMicState(SM_MIC_OFF_STATE);
    return answer(reply, SM_RC_OK);
}

int SphinxSpeechEngine::recognizeNextWord(SmMsg* reply) {
    if (!connected_) return answer(reply, SM_RC_NOT_CONNECTED);
    {
        std::lock_guard lock(armMutex_);
        armedFlag_ = true;
    }
    armed_.notify_all();
    return answer(reply, SM_RC_OK);
}

int SphinxSpeechEngine::receiveMsg(SmHandle handle, SmMsg* reply) {
    if (!open_) return SM_RC_NOT_OPEN;
    return messages_.take(handle, reply);
}

// --- The worker

void SphinxSpeechEngine::startWorker() {
    if (worker_.joinable() || !input_) return;
    stop_ = false;
    worker_ = std::thread([this] { work(); });
}

void SphinxSpeechEngine::stopWorker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(armMutex_);
        stop_ = true;
    }
    armed_.notify_all();
    worker_.join();
}

SmMessage SphinxSpeechEngine::phraseMessage(const Utterance& utterance,
                                            const SpeechGrammar* grammar,
                                            const std::string& vocab) {
    SmMessage message = notification(SM_RECOGNIZED_PHRASE);
    const std::vector<std::string> words = splitWords(utterance.hypothesis);
    const SpeechPhrase* phrase = grammar ? grammar->match(words) : nullptr;
    const bool command = phrase && phrase->number >= 0 && utterance.samples >= kShortestSpeech &&
                         utterance.peak >= kQuietestPeak && utterance.fitsPhrase;
    std::vector<SmWord> firm;
    std::vector<SmAnnotation> annotations;
    const std::vector<std::string> known = grammar ? grammar->words() : std::vector<std::string>{};
    for (const std::string& word : words) {
        uint32_t id = 0;
        for (size_t i = 0; i < known.size(); ++i)
            if (known[i] == word) id = uint32_t(i + 1);
        firm.push_back({word, id, command ? vocab : std::string()});
        annotations.push_back({});
    }
    if (command) annotations.back() = {SM_ANNOTATION_NUMBER, phrase->number, {}};
    message.firmWords = std::move(firm);
    message.annotations = std::move(annotations);
    message.phraseState = command ? 0 : SM_PHRASE_UNRECOGNIZED;
    message.vocabName = command ? vocab : std::string();
    return message;
}

void SphinxSpeechEngine::finishUtterance(Utterance utterance, const std::vector<int16_t>& audio) {
    {
        std::lock_guard lock(armMutex_);
        if (!armedFlag_) return;  // nobody listens: what was said is dropped
        armedFlag_ = false;
    }
    // Checked only when somebody listens: the check takes as long as a second decode.
    utterance.fitsPhrase = fitsPhrase(utterance.hypothesis, audio);
    auto found = vocabs_.find(enabled_);
    post(phraseMessage(utterance, found == vocabs_.end() ? nullptr : &found->second, enabled_));
}

std::vector<ScoredStretch> SphinxSpeechEngine::decodeWhole(ps_decoder_s* decoder,
                                                           const char* search,
                                                           const std::vector<int16_t>& audio,
                                                           int scoreShift) {
    std::vector<ScoredStretch> path;
    if (ps_set_search(decoder, search) != 0) return path;
    ps_start_utt(decoder);
    ps_process_raw(decoder, audio.data(), audio.size(), FALSE, TRUE);
    ps_end_utt(decoder);
    for (ps_seg_t* seg = ps_seg_iter(decoder); seg; seg = ps_seg_next(seg)) {
        ScoredStretch stretch;
        stretch.word = ps_seg_word(seg);
        // The sentence end carries no score of its own, and a grammar's empty steps take no
        // frames, though the decoder gives them one.
        if (stretch.word == "</s>" || stretch.word == "(NULL)") continue;
        int32 acoustic = 0, language = 0, backoff = 0;
        ps_seg_prob(seg, &acoustic, &language, &backoff);
        ps_seg_frames(seg, &stretch.first, &stretch.last);
        stretch.score = acoustic >> scoreShift;
        // Silences, fillers and sounds are not words.
        if (stretch.word[0] != '<' && stretch.word[0] != '[' &&
            stretch.word.rfind(kSoundWordPrefix, 0) != 0)
            stretch.phones = phoneCount(decoder, stretch.word.c_str());
        path.push_back(std::move(stretch));
    }
    return path;
}

bool SphinxSpeechEngine::fitsPhrase(const std::string& hypothesis,
                                    const std::vector<int16_t>& audio) {
    const auto grammar = vocabs_.find(enabled_);
    if (grammar == vocabs_.end()) return true;
    const SpeechPhrase* phrase = grammar->second.match(splitWords(hypothesis));
    if (!phrase || phrase->number < 0) return true;  // no command: nothing to check
    PhraseEvidence evidence;
    const size_t index = size_t(phrase - grammar->second.phrases.data());
    // The checker starts from the cepstral mean that the decoder reached on this utterance, and
    // hears it whole.
    cmn_live_set(ps_get_feat(checker_)->cmn_struct, ps_get_feat(decoder_)->cmn_struct->cmn_mean);
    const std::string alignment = alignmentSearch(enabled_, index);
    evidence.phrase = decodeWhole(checker_, alignment.c_str(), audio, 0);
    // Each decode starts from the cepstral mean that the one before it left, and the limits were
    // read so. The everyday decode, the longest, runs beside the others from the checker's state
    // after the alignment; the checker hears the utterance once more meanwhile (the alignment is
    // the quickest search), which leaves its mean where the everyday decode leaves its own.
    copyCepstralMean(*ps_get_feat(checker_)->cmn_struct, *ps_get_feat(everyday_)->cmn_struct);
    std::jthread everyday([&] {
        evidence.free = decodeWhole(everyday_, kEverydayEnglish, audio, kEverydayScoreShift);
    });
    decodeWhole(checker_, alignment.c_str(), audio, 0);
    evidence.sounds = decodeWhole(checker_, kAnySounds, audio, 0);
    evidence.phraseWithGaps =
        decodeWhole(checker_, gappedAlignmentSearch(enabled_, index).c_str(), audio, 0);
    everyday.join();
    constexpr size_t kFrame = SpeechDetector::kFrame;
    for (size_t i = 0; i + kFrame <= audio.size(); i += kFrame)
        evidence.frameLevels.push_back(SpeechDetector::levelDb(&audio[i], kFrame));
    const PhraseVerdict verdict = judgePhrase(evidence);
    const PhraseVerdict withGaps = judgePhraseWithGaps(evidence);
    const bool guarded = std::count(settings_.guardedNumbers.begin(),
                                    settings_.guardedNumbers.end(), phrase->number) > 0;
    const bool fits = guarded ? phraseTaken(verdict, withGaps, settings_.guardedLimits,
                                            settings_.guardedLimitsWithGaps)
                              : phraseTaken(verdict, withGaps, settings_.phraseLimits,
                                            settings_.phraseLimitsWithGaps);
    char line[640];
    std::snprintf(line, sizeof line,
                  "speech: \"%s\" %s (aligned %d, loud frames without words %d, spare frames %d, "
                  "shortfall %.1f, worst word %.1f, under the sounds %.1f, gained by gaps %.0f; "
                  "with gaps: loud frames without words %d, spare frames %d, shortfall %.1f, "
                  "worst word %.1f, under the sounds %.1f)\n",
                  hypothesis.c_str(), fits ? "taken" : "refused", int(verdict.aligned),
                  verdict.loudFramesWithoutWords, verdict.spareFrames, verdict.meanShortfall,
                  verdict.worstWordShortfall, verdict.soundShortfall, verdict.gapGain,
                  withGaps.loudFramesWithoutWords, withGaps.spareFrames, withGaps.meanShortfall,
                  withGaps.worstWordShortfall, withGaps.soundShortfall);
    debugOutput(line);
    return fits;
}

// Hands the detector's utterances to the decoder and what it made of them to the session. The
// grammar's search runs as the audio comes; a command phrase is then checked against the whole
// utterance.
class SphinxSpeechEngine::Decoding : public UtteranceSink {
public:
    explicit Decoding(SphinxSpeechEngine& engine) : engine_(engine) {}
    void begin() override {
        // Every utterance is heard as the first one: the cepstral mean that the decoder learns
        // from speech and silence alike would otherwise drift with what came before, until a
        // later phrase is misheard.
        cmn_live_set(ps_get_feat(engine_.decoder_)->cmn_struct, engine_.initialMean_.data());
        ps_start_utt(engine_.decoder_);
        utterance_ = {};
        audio_.clear();
    }
    void audio(const int16_t* samples, size_t count) override {
        ps_process_raw(engine_.decoder_, samples, count, FALSE, FALSE);
        audio_.insert(audio_.end(), samples, samples + count);
        for (size_t i = 0; i < count; ++i)
            utterance_.peak = std::max(utterance_.peak, std::abs(int(samples[i])));
    }
    void end(size_t loudSamples) override {
        ps_end_utt(engine_.decoder_);
        const char* hypothesis = ps_get_hyp(engine_.decoder_, nullptr);
        utterance_.hypothesis = hypothesis ? hypothesis : "";
        utterance_.samples = loudSamples;
        if (!engine_.stop_) engine_.finishUtterance(utterance_, audio_);
    }

private:
    SphinxSpeechEngine& engine_;
    Utterance utterance_;
    std::vector<int16_t> audio_;  // the utterance so far
};

void SphinxSpeechEngine::work() {
    const bool searching = !enabled_.empty();
    int16_t block[kBlock];
    SpeechDetector detector;
    Decoding decoding(*this);
    bool failed = false;
    while (!stop_) {
        if (input_->waitsForListener()) {
            std::unique_lock lock(armMutex_);
            armed_.wait(lock, [this] { return armedFlag_ || stop_; });
            if (stop_) break;
        }
        const int got = input_->read(block, kBlock);
        if (got == AudioInput::kFailed) {
            failed = true;
            break;
        }
        if (got == AudioInput::kEnded) break;
        if (got == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (searching) detector.feed(block, size_t(got), decoding);
    }
    // The input ended within speech: what was heard so far is the utterance.
    if (searching) detector.finish(decoding);
    if (stop_) return;
    // The input ended or failed by itself: the microphone goes off.
    if (failed) {
        SmMessage error = notification(SM_REPORT_ENGINE_ERROR);
        error.rc = SM_RC_AUDIO_FAILURE;
        error.severity = SM_SEVERITY_ERROR;
        post(std::move(error));
    }
    if (micLive_.exchange(false)) postMicState(SM_MIC_OFF_STATE);
}

}  // namespace platform
