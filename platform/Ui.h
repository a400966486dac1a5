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

// Title given to boxes shown without one, as the framework's own message box shows them.
inline constexpr const char* kDefaultTitle = "Tarvel";

class Ui {
public:
    virtual ~Ui() = default;

    virtual Answer messageBox(const std::string& text, const std::string& title, Buttons buttons,
                              Icon icon) = 0;

    // Progress bar: shown with position 1, range 0..range and step 1.
    virtual void progressBegin(int range) = 0;
    virtual void progressStep() = 0;
    virtual void progressSetPosition(int position) = 0;
    virtual void progressEnd() = 0;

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
    explicit ProgressBar(int range) { ui().progressBegin(range); }
    ~ProgressBar() { ui().progressEnd(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void step() { ui().progressStep(); }
    void setPosition(int position) { ui().progressSetPosition(position); }
};

}  // namespace platform
