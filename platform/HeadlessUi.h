#pragma once

#include <deque>
#include <vector>

#include "platform/Ui.h"

namespace platform {

// The ui service without a screen: records every box and progress call and answers from a
// script. With the script empty, boxes take their cautious answer: OK, No, Cancel or Ignore.
class HeadlessUi : public Ui {
public:
    struct Box {
        std::string text;
        std::string title;
        Buttons buttons;
        Icon icon;
        Language language;
    };
    struct Progress {
        int range = 0;
        int position = 0;
        int steps = 0;
        bool ended = false;
        bool cancellable = false;
        int polls = 0;  // progressCancelled calls
    };

    Answer messageBox(const std::string& text, const std::string& title, Buttons buttons, Icon icon,
                      Language language = Language::french) override;
    void progressBegin(int range) override;
    void progressStep() override;
    void progressSetPosition(int position) override;
    void progressEnd() override;
    void progressBeginCancellable(int range) override;
    bool progressCancelled() override;
    std::optional<std::string> askName(const std::string& title,
                                       const std::string& initial) override;
    std::optional<std::string> openFileName(const std::string& filter,
                                            const std::string& folder) override;
    std::optional<std::string> saveFileName(const std::string& filter, const std::string& folder,
                                            const std::string& defaultExtension) override;

    // Scripted answers, taken in order.
    std::deque<Answer> answers;
    std::deque<std::optional<std::string>> names;
    std::deque<std::optional<std::string>> fileNames;

    // What was shown.
    struct FileDialog {
        bool save;
        std::string filter;
        std::string start;  // the folder, with the proposed name when there is one
        std::string defaultExtension;
    };
    std::vector<Box> boxes;
    std::vector<FileDialog> fileDialogs;
    std::vector<Progress> progress;
    int openProgressBars = 0;
    // A cancellable bar answers Cancel from this many polls on; -1: never.
    int cancelAfterPolls = -1;

    // Also writes each box's text to stderr (for command-line tools).
    bool echoToStderr = false;
};

// Installs a HeadlessUi for the lifetime of a scope (tests).
class ScopedHeadlessUi : public HeadlessUi {
public:
    ScopedHeadlessUi() { setUi(this); }
    ~ScopedHeadlessUi() override { setUi(nullptr); }
};

}  // namespace platform
