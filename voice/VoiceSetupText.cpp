/*
 * Builds the French, Latin-1 message for a voice start that failed, choosing the wording by
 * failure code and naming the file or folder concerned.
 */
#include "voice/VoiceSetupText.h"

#include "platform/Speech.h"

namespace {

// Latin-1, as every text of the user interface.
constexpr const char* kDisabled =
    " : les commandes vocales sont d\xe9sactiv\xe9"
    "es.";

}  // namespace

// Only the source that matches the code is read; an unlisted code names none.
std::string voiceDisabledText(int failure, const CvoiceSources& sources) {
    switch (failure) {
        case SM_RC_NO_AUDIO_INPUT:
            return std::string("Aucun microphone") + kDisabled;
        case SM_RC_AUDIO_FILE_UNUSABLE:
            return "Fichier audio illisible (WAV 16 kHz mono 16 bits attendu) " +
                   sources.inputFile + kDisabled;
        case SM_RC_MODEL_MISSING:
            return "Mod\xe8le acoustique introuvable " + sources.modelFolder + kDisabled;
        case SM_RC_GRAMMAR_UNREADABLE:
            return "Grammaire vocale introuvable ou illisible " + sources.grammar + kDisabled;
        case SM_RC_GRAMMAR_MALFORMED:
            return "Grammaire vocale incorrecte " + sources.grammar + kDisabled;
        case SM_RC_WORDS_NOT_IN_DICTIONARY:
            return "Mots de la grammaire " + sources.grammar + " absents du dictionnaire" +
                   kDisabled;
        // Also reached with code 0, when no failure was recorded but listening did not start. The
        // literal is split because "\xe9" would otherwise take the following 'e' as another hex
        // digit.
        default:
            return std::string(
                "Les commandes vocales sont d\xe9sactiv\xe9"
                "es.");
    }
}
