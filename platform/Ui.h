#pragma once

#include <optional>
#include <string>

// The editor's dialogs as a service: message boxes, the progress bar over the status bar, the
// name prompt and the file dialogs. The editor installs its Qt backend; tests and batch tools use
// the headless one (HeadlessUi.h), which is also what runs until another is installed.
namespace platform {

enum class Buttons { ok, okCancel, yesNo, yesNoCancel, abortRetryIgnore };
enum class Icon { none, error, warning, question, information };
enum class Answer { ok, cancel, abort, retry, ignore, yes, no };
// The language of a box's text, which its buttons speak too: the editor's boxes are French but
// for the few whose texts are English (the memory error boxes), so that each reads in one.
enum class Language { french, english };

// Title given to boxes shown without one, as the framework's own message box shows them.
inline constexpr const char* kDefaultTitle = "Tarvel";

class Ui {
public:
    virtual ~Ui() = default;

    virtual Answer messageBox(const std::string& text, const std::string& title, Buttons buttons,
                              Icon icon, Language language = Language::french) = 0;

    // Progress bar: shown with position 1, range 0..range and step 1.
    virtual void progressBegin(int range) = 0;
    virtual void progressStep() = 0;
    virtual void progressSetPosition(int position) = 0;
    virtual void progressEnd() = 0;
    // A progress bar that the user may stop: a Cancel button beside it, and Escape. While it is
    // shown no other input reaches the editor. The operation asks progressCancelled() between
    // its units of work, on this thread; the bar is removed by progressEnd().
    virtual void progressBeginCancellable(int range) { progressBegin(range); }
    // Lets the user's answer in; true once Cancel (or Escape) was pressed.
    virtual bool progressCancelled() { return false; }

    // A name typed by the user, or nothing when cancelled.
    virtual std::optional<std::string> askName(const std::string& title,
                                               const std::string& initial) = 0;
    // A chosen file path, or nothing when cancelled. filter as "Rooms (*.erm)".
    virtual std::optional<std::string> openFileName(const std::string& filter,
                                                    const std::string& folder) = 0;
    virtual std::optional<std::string> saveFileName(const std::string& filter,
                                                    const std::string& folder,
                                                    const std::string& defaultExtension) = 0;
};

Ui& ui();
// Installs a backend (not owned); null goes back to the built-in headless one.
void setUi(Ui* backend);

// A message box with the OK button and the default title.
void showMessage(const std::string& text);

// The progress bar for one operation: removed on every exit, exceptions included.
class ProgressBar {
public:
    enum Kind { plain, cancellable };
    explicit ProgressBar(int range, Kind kind = plain) {
        if (kind == cancellable)
            ui().progressBeginCancellable(range);
        else
            ui().progressBegin(range);
    }
    ~ProgressBar() { ui().progressEnd(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void step() { ui().progressStep(); }
    void setPosition(int position) { ui().progressSetPosition(position); }
    bool cancelled() { return ui().progressCancelled(); }
};

}  // namespace platform
