#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Speech.h"

// Messages of the speech engine as the voice tests push them.

inline SmAnnotation none() {
    return {};
}
inline SmAnnotation number(int32_t n) {
    return {SM_ANNOTATION_NUMBER, n, {}};
}
inline SmAnnotation text(const std::string& t) {
    return {SM_ANNOTATION_TEXT, 0, t};
}

inline SmMessage message(int32_t type) {
    SmMessage m;
    m.type = type;
    return m;
}

// A recognised phrase of the "tarvel" vocabulary.
inline SmMessage phrase(const std::vector<std::string>& words,
                        const std::vector<SmAnnotation>& annotations, int32_t state = 0) {
    SmMessage m = message(SM_RECOGNIZED_PHRASE);
    m.firmWords.emplace();
    for (const std::string& word : words) m.firmWords->push_back({word, 1, "tarvel"});
    m.annotations = annotations;
    m.phraseState = state;
    m.vocabName = "tarvel";
    return m;
}

// The phrase of a command number, its last word carrying the number.
inline SmMessage command(int32_t n) {
    return phrase({"say", "it"}, {none(), number(n)});
}

inline SmMessage engineError(std::optional<int32_t> severity) {
    SmMessage m = message(SM_REPORT_ENGINE_ERROR);
    m.rc = SM_RC_AUDIO_FAILURE;
    m.severity = severity;
    return m;
}

inline SmMessage engineState(int32_t state) {
    SmMessage m = message(SM_ENGINE_STATE);
    m.engineState = state;
    return m;
}

inline SmMessage micState(int32_t state) {
    SmMessage m = message(SM_MIC_STATE);
    m.micState = state;
    return m;
}

inline SmMessage focus(const std::string& application, int32_t state) {
    SmMessage m = message(SM_FOCUS_NOTIFICATION);
    m.application = application;
    m.focusState = state;
    return m;
}

// The calls of a successful connection of "Tarvel" to the window.
inline std::vector<std::string> connectCalls(const std::string& handle, int window) {
    return {
        "SmApiVersionCheck 4.0",
        "SmOpen applicationName=\"Tarvel - hWnd=" + handle +
            "\" windowHandle=" + std::to_string(window) + " connectionId=64180",
        "SmConnect userId=\"\" enrollId=\"\" task=\"\" recognize=1",
        "SmSet 1 0",
        "SmSet 12 1",
        "SmSet 15 1",
        "SmSet 14 1",
        "SmSet 16 1",
    };
}
