// The voice commands: starting, routing the main window's commands, and the command each number
// runs; at the end, spoken phrases through the real recogniser.
#include <gtest/gtest.h>

#include "editor/CommandIds.h"
#include "editor/EditMode.h"
#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"
#include "platform/HeadlessUi.h"
#include "platform/ScriptedSpeech.h"
#include "platform/speech/SphinxSpeech.h"
#include "scene/Scene.h"
#include "scene/SceneInstance.h"
#include "scene/SceneModel.h"
#include "tests/support/PostBox.h"
#include "tests/support/SpokenAudio.h"
#include "tests/support/TestFiles.h"
#include "tests/voice/VoiceFixtures.h"
#include "voice/VoiceCommand.h"

using platform::ScriptedSpeechEngine;

namespace {

constexpr intptr_t kVoice = CvoiceCommand::kConnectionId;

// Records the menu commands run; a command may act while it runs (a dialog's own event loop).
struct RecordingTarget : CvoiceCommandTarget {
    void runCommand(int id) override {
        commands.push_back(id);
        if (during) during(id);
    }
    bool modalOpen() override { return modal; }
    void retryLater() override { ++retries; }

    std::vector<int> commands;
    std::function<void(int)> during;
    bool modal = false;
    int retries = 0;
};

class VoiceCommands : public ::testing::Test {
protected:
    VoiceCommands() {
        setSpeechEngine(&engine);
        voice->setTarget(&target);
        g_scene.resetAll();
        g_curMode = &g_roomMode;
        g_focusPoint = Cvector3();
    }
    ~VoiceCommands() override {
        voice.reset();
        setSpeechEngine(nullptr);
        g_scene.resetAll();
        g_curMode = nullptr;
    }
    void start() {
        voice->start(0x10, "c:\\vorn\\tarvel\\speech\\tarvel.fsg");
        engine.log.clear();
    }
    // The engine's notification as the main window's command; the result of the routing.
    int say(const SmMessage& message) {
        return voice->onCommand(kVoice, intptr_t(engine.push(message)));
    }

    ScriptedSpeechEngine engine;
    RecordingTarget target;
    platform::ScopedHeadlessUi ui;
    std::unique_ptr<CvoiceCommand> voice = std::make_unique<CvoiceCommand>();
};

}  // namespace

TEST_F(VoiceCommands, StartAttemptsEveryStepWhateverCameBefore) {
    engine.rc["SmRequestFocus"] = SM_RC_MIC_OFF;
    EXPECT_EQ(voice->start(0x10, "c:\\vorn\\tarvel\\speech\\tarvel.fsg"), 1);
    std::vector<std::string> expected = connectCalls("0x0000000000000010", 16);
    expected.insert(expected.end(),
                    {
                        "SmQueryVocabs",
                        "SmDefineGrammar tarvel c:\\vorn\\tarvel\\speech\\tarvel.fsg",
                        "SmEnableVocab tarvel",
                        "SmRequestFocus",
                        "SmMicOn",
                        "SmRecognizeNextWord",
                    });
    EXPECT_EQ(engine.log, expected);
    EXPECT_EQ(voice->listening, 1);
    EXPECT_EQ(voice->statusPending, 0);
    EXPECT_TRUE(ui.boxes.empty());

    // Nothing works: each step is still attempted, and nothing is shown.
    ScriptedSpeechEngine broken;
    for (const char* call : {"SmOpen", "SmQueryVocabs", "SmEnableVocab", "SmRequestFocus"})
        broken.rc[call] = SM_RC_NO_ENGINE;
    setSpeechEngine(&broken);
    CvoiceCommand other;
    EXPECT_EQ(other.start(0x10, "tarvel.fsg"), 1);
    EXPECT_EQ(broken.log, (std::vector<std::string>{
                              "SmApiVersionCheck 4.0",
                              "SmOpen applicationName=\"Tarvel - hWnd=0x0000000000000010\" "
                              "windowHandle=16 connectionId=64180",
                              "SmQueryVocabs", "SmEnableVocab tarvel", "SmRequestFocus"}));
    EXPECT_EQ(other.listening, 0);
    EXPECT_TRUE(ui.boxes.empty());
    setSpeechEngine(&engine);
}

TEST_F(VoiceCommands, VocabularyIsTheGrammarFileNameInLowerCase) {
    const struct {
        const char* path;
        const char* vocabulary;
    } cases[] = {
        {"c:\\vorn\\tarvel\\speech\\tarvel.fsg", "tarvel"},
        {"/x/Tarvel.Gram", "tarvel"},
        {"Commands.fsg", "commands"},
        {"c:\\speech\\NoExtension", "noextension"},
        {"a.b\\c", "c"},
    };
    for (const auto& c : cases) EXPECT_EQ(CvoiceCommand::vocabularyOf(c.path), c.vocabulary);
}

TEST_F(VoiceCommands, EachNumberRunsItsCommand) {
    start();
    const struct {
        int32_t number;
        int command;  // 0: none
        const char* box;
    } cases[] = {
        {1, ID_FILE_EXIT, nullptr},
        {2, 0, nullptr},
        {3, 0, nullptr},
        {4, ID_FILE_LOAD, nullptr},
        {5, 0, nullptr},
        {6, ID_FILE_SAVE, nullptr},
        {7, ID_FILE_SAVE_AS, nullptr},
        {8, ID_WINDOW_TILE_HORZ, nullptr},
        {9, ID_WINDOW_TILE_VERT, nullptr},
        {10, ID_WINDOW_MODELER, nullptr},
        {11, ID_WINDOW_TEXTURE, nullptr},
        {12, ID_WINDOW_PREVIEW, nullptr},
        {13, ID_WINDOW_SKEL, nullptr},
        {14, ID_MODULE_PROPERTIES, nullptr},
        {15, ID_WINDOW_CASCADE, nullptr},
        {17, 0, "Unexpected Annotation"},
        {-1, 0, "Unexpected Annotation"},
    };
    for (const auto& c : cases) {
        target.commands.clear();
        ui.boxes.clear();
        EXPECT_EQ(say(command(c.number)), 0) << c.number;
        EXPECT_EQ(target.commands, c.command ? std::vector<int>{c.command} : std::vector<int>{})
            << c.number;
        EXPECT_EQ(ui.boxes.size(), c.box ? 1u : 0u) << c.number;
        if (c.box && !ui.boxes.empty()) {
            EXPECT_EQ(ui.boxes[0].text, c.box);
        }
        EXPECT_EQ(voice->lastText, "say it") << c.number;
        EXPECT_EQ(g_curMode, &g_roomMode) << c.number;
    }
}

TEST_F(VoiceCommands, ModelEditingAndRoomModeFollowTheCurrentInstance) {
    start();
    // No current instance, a light, a generated model: model editing does not start.
    EXPECT_EQ(say(command(0)), 0);
    EXPECT_EQ(g_curMode, &g_roomMode);
    g_scene.current = g_scene.newModelInstance(Cvector3(512, 0, 0), CsceneObject::LIGHT, "lamp");
    say(command(0));
    EXPECT_EQ(g_curMode, &g_roomMode);
    g_scene.current = g_scene.newModelInstance(Cvector3(0, 0, 512), CsceneObject::MODEL, "!wall");
    say(command(0));
    EXPECT_EQ(g_curMode, &g_roomMode);

    CsceneInstance* crate =
        g_scene.newModelInstance(Cvector3(1024, 0, 0), CsceneObject::MODEL, "crate");
    g_scene.current = crate;
    instanceModel(crate)->anchor = Cvector3(1, 2, 3);
    say(command(0));
    EXPECT_EQ(g_curMode, &g_modelerMode);
    say(command(16));
    EXPECT_EQ(g_curMode, &g_roomMode);
    EXPECT_EQ(g_focusPoint, instanceModel(crate)->modelToWorld(Cvector3(1, 2, 3)));
    // Room mode again while it is current: the focus point still moves to the anchor.
    g_focusPoint = Cvector3();
    say(command(16));
    EXPECT_EQ(g_curMode, &g_roomMode);
    EXPECT_EQ(g_focusPoint, instanceModel(crate)->modelToWorld(Cvector3(1, 2, 3)));
    // Without a current instance, room mode is not chosen by voice.
    g_curMode = &g_modelerMode;
    g_scene.current = nullptr;
    say(command(16));
    EXPECT_EQ(g_curMode, &g_modelerMode);
    EXPECT_TRUE(target.commands.empty());
}

TEST_F(VoiceCommands, NoStaleOrUnrecognisedNumberRuns) {
    start();
    // An unrecognised phrase may carry a number: it runs nothing, nor does what follows.
    say(phrase({"tile", "vertically"}, {none(), number(9)}, SM_PHRASE_UNRECOGNIZED));
    EXPECT_EQ(voice->lastText, "?? tile vertically");
    say(message(SM_FOCUS_GRANTED));
    say(micState(SM_MIC_ON));
    EXPECT_TRUE(target.commands.empty());
    EXPECT_EQ(voice->annotationPending, 0);
    // A phrase without a number runs nothing.
    say(phrase({"the"}, {none()}));
    EXPECT_TRUE(target.commands.empty());
    EXPECT_EQ(voice->lastText, "the");
}

TEST_F(VoiceCommands, RoutingOfTheMainWindowsCommands) {
    // Not started: the engine's command is still taken, and nothing is read.
    EXPECT_EQ(say(command(9)), 0);
    EXPECT_TRUE(target.commands.empty());
    EXPECT_TRUE(engine.log.empty());
    // The high word of the first parameter does not matter.
    EXPECT_EQ(voice->onCommand(0x10000 | kVoice, 0), 0);
    EXPECT_EQ(voice->onCommand(ID_FILE_LOAD, 0), 1);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(voice->onCommand(CvoiceCommand::kHelpCommand, 0), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "No Help available for this sample program");
}

TEST_F(VoiceCommands, ACommandArrivingInsideADialogRunsAfterItCloses) {
    start();
    // The open-room dialog is open while "quit" arrives (its own event loop delivers it).
    std::vector<std::string> order;
    target.during = [&](int id) {
        order.push_back("begin " + std::to_string(id));
        if (id == ID_FILE_LOAD) {
            target.modal = true;
            EXPECT_EQ(say(command(1)), 0);
            target.modal = false;
        }
        order.push_back("end " + std::to_string(id));
    };
    say(command(4));
    EXPECT_EQ(order,
              (std::vector<std::string>{"begin 40013", "end 40013", "begin 40001", "end 40001"}));
    // A notification while a box is open waits for the retry after it.
    target.modal = true;
    order.clear();
    say(command(15));
    say(command(14));
    EXPECT_TRUE(order.empty());
    EXPECT_GE(target.retries, 1);
    voice->resumeDeferred();
    EXPECT_TRUE(order.empty());
    target.modal = false;
    voice->resumeDeferred();
    EXPECT_EQ(order,
              (std::vector<std::string>{"begin 57650", "end 57650", "begin 40011", "end 40011"}));
}

// --- Spoken, through the real recogniser

TEST_F(VoiceCommands, SpokenPhrasesRunTheirCommands) {
    if (!testing_support::speechToolsPresent()) GTEST_SKIP() << "espeak-ng or sox is missing";
    testing_support::TempFolder folder;
    const struct {
        const char* phrase;
        int command;      // the menu command it runs; 0: a mode change
        CeditMode* mode;  // the mode afterwards
    } spoken[] = {
        {"edit the model", 0, &g_modelerMode},
        {"back to the room", 0, &g_roomMode},
        {"quit the editor right now", ID_FILE_EXIT, &g_roomMode},
        {"open a room", ID_FILE_LOAD, &g_roomMode},
        {"save everything", ID_FILE_SAVE, &g_roomMode},
        {"save the room as", ID_FILE_SAVE_AS, &g_roomMode},
        {"tile horizontally", ID_WINDOW_TILE_HORZ, &g_roomMode},
        {"tile vertically", ID_WINDOW_TILE_VERT, &g_roomMode},
        {"model window", ID_WINDOW_MODELER, &g_roomMode},
        {"texture window", ID_WINDOW_TEXTURE, &g_roomMode},
        {"preview window", ID_WINDOW_PREVIEW, &g_roomMode},
        {"skeleton editor", ID_WINDOW_SKEL, &g_roomMode},
        {"property sheet", ID_MODULE_PROPERTIES, &g_roomMode},
        {"cascade the windows", ID_WINDOW_CASCADE, &g_roomMode},
        // Other speech, near a phrase or not, runs nothing.
        {"the weather is nice today", 0, &g_roomMode},
        {"open the door please", 0, &g_roomMode},
        {"close the editor right now", 0, &g_roomMode},
        {"save the whales", 0, &g_roomMode},
        {"tile the floor", 0, &g_roomMode},
    };
    constexpr size_t kCommands = 14;
    // Each phrase as a user records it, spoken half a second or three seconds after the editor
    // began to listen, heard from the moment the microphone goes on; in a quiet room, and with
    // a steady hiss under it (the same hiss every run).
    const struct {
        double leadIn;
        bool noise;
    } rooms[] = {{0.5, false}, {3.0, true}};
    for (const auto& room : rooms) {
        SCOPED_TRACE("lead-in " + std::to_string(room.leadIn) + (room.noise ? ", noise" : ""));
        std::vector<std::string> files;
        for (const auto& s : spoken) {
            files.push_back(folder.file(std::to_string(files.size()) + ".wav"));
            ASSERT_TRUE(testing_support::speak(s.phrase, files.back(), room.leadIn, true));
            if (room.noise) {
                ASSERT_TRUE(testing_support::addNoise(files.back(), -41, true));
            }
        }
        g_scene.resetAll();
        g_curMode = &g_roomMode;
        g_scene.current = g_scene.newModelInstance(Cvector3(), CsceneObject::MODEL, "crate");
        testing_support::PostBox box;
        platform::SphinxSpeechSettings settings;
        settings.inputFile = files[0];
        settings.paced = false;
        settings.post = [&box](uintptr_t w, int32_t c, SmHandle h) { box.post(w, c, h); };
        settings.guardedNumbers = {CvoiceCommand::kQuitNumber};
        platform::SphinxSpeechEngine recogniser(settings);
        setSpeechEngine(&recogniser);
        // The session ends before the recogniser goes, whatever failed.
        struct EndSession {
            std::unique_ptr<CvoiceCommand>& voice;
            ~EndSession() {
                voice.reset();
                setSpeechEngine(nullptr);
            }
        } endSession{voice};
        voice = std::make_unique<CvoiceCommand>();
        voice->setTarget(&target);
        voice->start(0x10,
                     (std::string(TARVEL_SOURCE_DIR) + "/vorn/tarvel/speech/tarvel.fsg").c_str());
        int refused = 0;
        for (size_t i = 0; i < std::size(spoken); ++i) {
            SCOPED_TRACE(spoken[i].phrase);
            if (i > 0) {
                recogniser.setInputFile(files[i]);
                ASSERT_EQ(voice->micOn(), 1) << voice->statusText.str();
            }
            // The window's queue: each notification routed as the main window routes it, until
            // the microphone goes off at the end of the recording.
            std::vector<std::string> texts;
            target.commands.clear();
            testing_support::PostBox::Post post;
            do {
                if (!box.next(post)) break;
                voice->lastText.clear();
                voice->onCommand(post.command, intptr_t(post.handle));
                if (!voice->lastText.empty()) texts.push_back(voice->lastText);
            } while (voice->listening);
            ASSERT_EQ(texts.size(), 1u);
            if (i < kCommands && texts[0] == "?? " + std::string(spoken[i].phrase)) {
                // Refused as not fitting closely enough: nothing runs, and the user says it
                // again.
                ++refused;
                EXPECT_TRUE(target.commands.empty());
                g_curMode = spoken[i].mode;
            } else if (i < kCommands) {
                EXPECT_EQ(texts[0], spoken[i].phrase);
                EXPECT_EQ(target.commands, spoken[i].command ? std::vector<int>{spoken[i].command}
                                                             : std::vector<int>{});
                EXPECT_EQ(g_curMode, spoken[i].mode);
            } else {
                EXPECT_EQ(texts[0].substr(0, 2), "??");
                EXPECT_TRUE(target.commands.empty());
            }
        }
        // A phrase is now and then refused, never more than one of the fourteen here.
        EXPECT_LE(refused, 1);
    }
}
