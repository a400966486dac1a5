// The box of a "-vocal" start that cannot listen: it names what is missing.
#include <gtest/gtest.h>

#include "platform/Speech.h"
#include "platform/speech/SphinxSpeech.h"
#include "tests/support/PostBox.h"
#include "tests/support/SpokenAudio.h"
#include "tests/support/TestFiles.h"
#include "voice/VoiceCommand.h"
#include "voice/VoiceSetupText.h"

// Pairs each failure code with the full text of its box. The three paths differ, so a text built
// with the wrong one fails; a missing microphone and a general audio failure have no path in their
// text.
TEST(VoiceSetupText, EachCauseNamesItsFile) {
    const CvoiceSources sources{"/home/u/vorn/tarvel/speech/tarvel.fsg", "/tmp/say.wav",
                                "/usr/share/model"};
    const struct {
        int failure;
        // The accented letters are single bytes, \xe9 and \xe8. A hex escape takes in every hex
        // digit after it, so the literal is split before "es": unsplit, its first "e" would become
        // part of the escape.
        const char* text;
    } cases[] = {
        {SM_RC_NO_AUDIO_INPUT,
         "Aucun microphone : les commandes vocales sont d\xe9sactiv\xe9"
         "es."},
        {SM_RC_AUDIO_FILE_UNUSABLE,
         "Fichier audio illisible (WAV 16 kHz mono 16 bits attendu) /tmp/say.wav : les "
         "commandes vocales sont d\xe9sactiv\xe9"
         "es."},
        {SM_RC_MODEL_MISSING,
         "Mod\xe8le acoustique introuvable /usr/share/model : les commandes vocales sont "
         "d\xe9sactiv\xe9"
         "es."},
        {SM_RC_GRAMMAR_UNREADABLE,
         "Grammaire vocale introuvable ou illisible /home/u/vorn/tarvel/speech/tarvel.fsg : les "
         "commandes vocales sont d\xe9sactiv\xe9"
         "es."},
        {SM_RC_GRAMMAR_MALFORMED,
         "Grammaire vocale incorrecte /home/u/vorn/tarvel/speech/tarvel.fsg : les commandes "
         "vocales sont d\xe9sactiv\xe9"
         "es."},
        {SM_RC_WORDS_NOT_IN_DICTIONARY,
         "Mots de la grammaire /home/u/vorn/tarvel/speech/tarvel.fsg absents du dictionnaire : "
         "les commandes vocales sont d\xe9sactiv\xe9"
         "es."},
        {SM_RC_AUDIO_FAILURE,
         "Les commandes vocales sont d\xe9sactiv\xe9"
         "es."},
    };
    for (const auto& c : cases) EXPECT_EQ(voiceDisabledText(c.failure, sources), c.text);
}

// Started from a folder without the grammar, the microphone goes on but nothing could be heard:
// the failure that the box reports is the grammar's.
TEST(VoiceSetupText, AMissingGrammarIsTheFailureEvenWhileListening) {
    testing_support::TempFolder folder;
    // A readable recording, so that the audio input is not the failure found first.
    testing_support::writeSilence(folder.file("quiet.wav"), 0.2);
    testing_support::PostBox box;
    platform::SphinxSpeechSettings settings;
    settings.inputFile = folder.file("quiet.wav");
    settings.paced = false;
    // The lambda holds box by reference, so box is declared before the engine and outlives it.
    settings.post = [&box](uintptr_t w, int32_t c, SmHandle h) { box.post(w, c, h); };
    platform::SphinxSpeechEngine engine(settings);
    setSpeechEngine(&engine);
    {
        // The inner block ends the voice session while its engine is still set; the engine is
        // taken away only afterwards.
        CvoiceCommand voice;
        voice.start(1, folder.file("vorn/tarvel/speech/tarvel.fsg").c_str());
        EXPECT_EQ(engine.firstFailure(), SM_RC_GRAMMAR_UNREADABLE);
    }
    setSpeechEngine(nullptr);
}
