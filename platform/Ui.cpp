/*
 * Gives out the one current dialog backend and implements the headless one, which opens no window:
 * it records what was asked and answers from queues filled beforehand. An empty queue gives a
 * cautious default or a cancelled dialog. The backend is looked up again at each call, so
 * replacing it while a progress bar is open sends the rest of that bar's calls to the new one.
 */
#include "platform/Ui.h"

#include <cstdio>

#include "platform/HeadlessUi.h"

namespace platform {

namespace {

// Built at first use, so it is ready even for a call made while other statics are being
// constructed.
HeadlessUi& builtInUi() {
    static HeadlessUi headless;
    return headless;
}

Ui* g_ui = nullptr;

Answer cautiousAnswer(Buttons buttons) {
    switch (buttons) {
        case Buttons::ok:
            return Answer::ok;
        case Buttons::okCancel:
            return Answer::cancel;
        case Buttons::yesNo:
            return Answer::no;
        case Buttons::yesNoCancel:
            return Answer::cancel;
        case Buttons::abortRetryIgnore:
            // Answering retry here could bring the same box back forever in an unattended run.
            return Answer::ignore;
    }
    return Answer::ok;
}

template <class T>
std::optional<std::string> takeScripted(std::deque<T>& script) {
    if (script.empty()) return std::nullopt;
    auto value = script.front();
    script.pop_front();
    return value;
}

}  // namespace

Ui& ui() {
    return g_ui ? *g_ui : builtInUi();
}

void setUi(Ui* backend) {
    g_ui = backend;
}

void showMessage(const std::string& text) {
    ui().messageBox(text, kDefaultTitle, Buttons::ok, Icon::none);
}

Answer HeadlessUi::messageBox(const std::string& text, const std::string& title, Buttons buttons,
                              Icon icon, Language language) {
    boxes.push_back({text, title, buttons, icon, language});
    if (echoToStderr) std::fputs(text.c_str(), stderr);
    if (answers.empty()) return cautiousAnswer(buttons);
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

void HeadlessUi::progressBegin(int range) {
    progress.push_back({range, 1, 0, false});
    ++openProgressBars;
}

void HeadlessUi::progressStep() {
    if (progress.empty()) return;
    ++progress.back().steps;
    ++progress.back().position;
}

void HeadlessUi::progressSetPosition(int position) {
    if (!progress.empty()) progress.back().position = position;
}

void HeadlessUi::progressBeginCancellable(int range) {
    progressBegin(range);
    // progressBegin has just added a record, so back() is valid.
    progress.back().cancellable = true;
}

bool HeadlessUi::progressCancelled() {
    if (progress.empty() || !progress.back().cancellable) return false;
    // With cancelAfterPolls at 3 the polls answer false, false, true and stay true; 0 cancels at
    // the first poll and a negative value never does.
    const int polls = ++progress.back().polls;
    return cancelAfterPolls >= 0 && polls >= cancelAfterPolls;
}

void HeadlessUi::progressEnd() {
    // The record stays in the list, so a finished bar can still be inspected.
    if (!progress.empty()) progress.back().ended = true;
    --openProgressBars;
}

std::optional<std::string> HeadlessUi::askName(const std::string&, const std::string&) {
    return takeScripted(names);
}

std::optional<std::string> HeadlessUi::openFileName(const std::string& filter,
                                                    const std::string& folder) {
    fileDialogs.push_back({false, filter, folder, {}});
    return takeScripted(fileNames);
}

std::optional<std::string> HeadlessUi::saveFileName(const std::string& filter,
                                                    const std::string& folder,
                                                    const std::string& defaultExtension) {
    // Open and save dialogs draw on the same fileNames queue, so a script lists its answers in the
    // order the dialogs appear.
    fileDialogs.push_back({true, filter, folder, defaultExtension});
    return takeScripted(fileNames);
}

}  // namespace platform
