#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "foundation/LinkList.h"
#include "platform/Speech.h"
#include "voice/VoiceText.h"

// A firm word of a recognised text, kept in the client's word list.
class CvoiceWord : public ClinkNode {
public:
    CvoiceWord(const std::string& text, uint32_t id, uint32_t offset)
        : text(text), length(static_cast<uint16_t>(text.size())), id(id), offset(offset) {}
    std::string text;
    uint16_t length;
    uint32_t id;      // the engine's word identifier
    uint32_t offset;  // character offset in the stream of stored words
};

// The editor's client of the speech layer: one session for a window, a vocabulary defined from a
// grammar file, the speech focus and the microphone; the engine's notifications are digested into
// a few texts and flags that its user reads. Runs on the user-interface thread only.
class VTProxy {
public:
    VTProxy();
    ~VTProxy();
    VTProxy(const VTProxy&) = delete;
    VTProxy& operator=(const VTProxy&) = delete;

    // The return code of the last speech call, 0 on success.
    int connect(const char* name, uintptr_t window, int32_t connectionId, intptr_t firstOption);
    void disconnect();
    void receiveMessage(SmHandle handle);
    // 1 on success.
    int defineGrammar(const char* path, const char* vocabulary);
    int enableVocab(const char* vocabulary);
    // The listening flag afterwards.
    int requestFocus();
    int micOn();
    int micOff();
    int stopDictation();

    // Each fetch clears its pending flag.
    const char* getStatusText();
    const char* getRecognizedText();
    const char* getVocabName() const { return vocabName.c_str(); }
    int32_t getAnnotation();
    void resetWords();

    int processRecognizedPhrase(const SmMsg& msg);

    // Reports accumulate until fetched (severities: 1 information, 3 to 5 progress, 8 error,
    // 255 reset).
    __attribute__((format(printf, 3, 4))) void status(int32_t severity, const char* format, ...);
    __attribute__((format(printf, 2, 3))) void appendRecognized(const char* format, ...);

    int32_t listening = 0;
    int32_t statusPending = 0;
    int32_t recognizedPending = 0;
    int32_t annotationPending = 0;
    int32_t annotationType = SM_ANNOTATION_NONE;
    int32_t wordsChanged = 0;
    CvoiceText<256> statusText;
    size_t statusAppend = 0;
    int32_t statusSeverity = 0;
    CvoiceText<256> recognizedText;
    CvoiceText<512> phraseText;
    CvoiceText<256> vocabName;
    CvoiceText<256> annotationText;
    int32_t annotationValue = 0;
    CvoiceText<8000> vocabWords;
    std::string language;  // five characters, '_' the third
    int16_t audioLevel = 0;
    int32_t micState = 0xFFFF;
    int32_t focusState = 0;
    int32_t engineState = 0;
    std::string applicationName;
    ClinkList wordList;
    CvoiceWord* currentWord = nullptr;
    int32_t connected = 0;
    std::string user = " No Data ", enrollment = " No Data ", task = " No Data ";
    CvoiceText<256> infirmText;
    int32_t wordOffset = 0;

private:
    void queryUser(const SmMsg& reply);
    bool isVocabDefined(const char* vocabulary, bool& defined);
    void onRecognizedText(const SmMsg& msg);
    int onRecognizedWord(const SmMsg& msg);
    void storeWords(const SmWord& word);
    void focusNotification(const SmMsg& msg);
    void engineError(const SmMsg& msg, int32_t rc);
    // The error status of a failed call: the format gets the code's description and the code.
    __attribute__((format(printf, 2, 0))) void callError(const char* format, int rc);
    // The call succeeded, or answered the harmless code; else its error status is reported.
    __attribute__((format(printf, 4, 0))) bool accepted(int rc, int harmless, const char* format);
    // Asks the engine for the next word; a refusal is reported as an error status.
    bool askForNextWord();
};
