#pragma once

#include <QPointer>
#include <memory>

#include "platform/Ui.h"

class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;

namespace platform {

// The ui service on Qt: message boxes, the progress bar over the status bar's second pane, the
// name prompt and the file dialogs.
class QtUi : public Ui {
public:
    QtUi();
    ~QtUi() override;

    // parent: the main window, owner of the boxes; statusBar: where progress bars go.
    void setParent(QWidget* parent) { parent_ = parent; }
    void setStatusBar(QStatusBar* statusBar, QWidget* progressPane) {
        statusBar_ = statusBar;
        progressPane_ = progressPane;
    }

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

private:
    void repaintProgress();

    QPointer<QWidget> parent_;
    QPointer<QStatusBar> statusBar_;
    QPointer<QWidget> progressPane_;
    QProgressBar* progress_ = nullptr;
    int progressDepth_ = 0;
    int paintedWidth_ = -1;  // the filled width last painted
    // The Cancel button of a cancellable bar, and what keeps every other input out meanwhile.
    class CancelGate;
    std::unique_ptr<CancelGate> gate_;
};

}  // namespace platform
