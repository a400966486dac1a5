#include "platform/qt/QtUi.h"

#include <algorithm>
#include <cstdint>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

#include "platform/qt/ModalScope.h"

namespace platform {

namespace {

// Stored texts are Windows-1252 bytes; Latin-1 is what the editor's fields show.
QString fromBytes(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
std::string toBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

QMessageBox::StandardButtons standardButtons(Buttons buttons) {
    switch (buttons) {
        case Buttons::ok:
            return QMessageBox::Ok;
        case Buttons::okCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::yesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::yesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case Buttons::abortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
        case Icon::none:
            return QMessageBox::NoIcon;
        case Icon::error:
            return QMessageBox::Critical;
        case Icon::warning:
            return QMessageBox::Warning;
        case Icon::question:
            return QMessageBox::Question;
        case Icon::information:
            return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

Answer answerOf(int button, Buttons buttons) {
    switch (button) {
        case QMessageBox::Ok:
            return Answer::ok;
        case QMessageBox::Cancel:
            return Answer::cancel;
        case QMessageBox::Abort:
            return Answer::abort;
        case QMessageBox::Retry:
            return Answer::retry;
        case QMessageBox::Ignore:
            return Answer::ignore;
        case QMessageBox::Yes:
            return Answer::yes;
        case QMessageBox::No:
            return Answer::no;
        default:
            // Closing the box: what its Escape button means.
            switch (buttons) {
                case Buttons::ok:
                    return Answer::ok;
                case Buttons::yesNo:
                    return Answer::no;
                case Buttons::abortRetryIgnore:
                    return Answer::abort;
                default:
                    return Answer::cancel;
            }
    }
}

}  // namespace

// While a cancellable bar is shown the operation runs on this thread and lets events in between
// its units of work: this filter lets through only what paints and the Cancel button's own
// input; Escape anywhere cancels too. No frame runs meanwhile (the modal scope).
class QtUi::CancelGate : public QObject {
public:
    explicit CancelGate(QWidget* statusBar) : button_(new QPushButton("Annuler", statusBar)) {
        connect(button_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
        qApp->installEventFilter(this);
        clock_.start();
    }
    ~CancelGate() override {
        qApp->removeEventFilter(this);
        delete button_;
    }

    QPushButton* button() const { return button_; }
    bool poll() {
        // A few times a second is enough to answer a click; passes may be far quicker.
        if (clock_.elapsed() >= 30) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            clock_.restart();
        }
        return cancelled_;
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) cancelled_ = true;
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
                // A window hands its mouse events on to the widget under the mouse, where they
                // are sorted.
                return !target->isWindowType() && target != button_;
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::Drop:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::TabletPress:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                return true;
            case QEvent::Close:
                // The window stays until the operation has ended.
                event->ignore();
                return true;
            default:
                return false;
        }
    }

private:
    QPushButton* button_;
    QElapsedTimer clock_;
    ModalScope modal_;
    bool cancelled_ = false;
};

QtUi::QtUi() = default;
QtUi::~QtUi() = default;

Answer QtUi::messageBox(const std::string& text, const std::string& title, Buttons buttons,
                        Icon icon, Language language) {
    QMessageBox box(boxIcon(icon), fromBytes(title), fromBytes(text), standardButtons(buttons),
                    parent_);
    // Qt's own texts are French (installQtFrench); an English box says its buttons in English.
    if (language == Language::english) {
        static const struct {
            QMessageBox::StandardButton button;
            const char* text;
        } kEnglish[] = {{QMessageBox::Ok, "OK"},         {QMessageBox::Cancel, "Cancel"},
                        {QMessageBox::Yes, "&Yes"},      {QMessageBox::No, "&No"},
                        {QMessageBox::Abort, "&Abort"},  {QMessageBox::Retry, "&Retry"},
                        {QMessageBox::Ignore, "&Ignore"}};
        for (const auto& english : kEnglish)
            if (QAbstractButton* button = box.button(english.button))
                button->setText(QString::fromLatin1(english.text));
    }
    return answerOf(execModal(box), buttons);
}

void QtUi::progressBegin(int range) {
    if (progressDepth_++ > 0 || !statusBar_) return;
    progress_ = new QProgressBar(statusBar_);
    progress_->setTextVisible(false);
    const int height = statusBar_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QRect pane = progressPane_ ? progressPane_->geometry() : statusBar_->rect();
    progress_->setGeometry(pane.left(), statusBar_->height() - height, pane.width(), height);
    progress_->setRange(0, range);
    progress_->setValue(1);
    progress_->show();
    progress_->repaint();
    paintedWidth_ = -1;
}

void QtUi::progressStep() {
    if (!progress_) return;
    progress_->setValue(progress_->value() + 1);
    repaintProgress();
}

void QtUi::progressSetPosition(int position) {
    if (!progress_) return;
    progress_->setValue(position);
    repaintProgress();
}

void QtUi::repaintProgress() {
    // No event processing while editor code runs, so the bar is painted here; but a paint costs
    // far more than a step of most operations (a level's thousands of cells), so only a step
    // that changes the filled width is painted.
    const int64_t span = std::max(1, progress_->maximum() - progress_->minimum());
    const auto filled =
        int(int64_t(progress_->value() - progress_->minimum()) * progress_->width() / span);
    if (filled == paintedWidth_) return;
    paintedWidth_ = filled;
    progress_->repaint();
}

void QtUi::progressEnd() {
    if (progressDepth_ > 0 && --progressDepth_ > 0) return;
    gate_.reset();
    delete progress_;
    progress_ = nullptr;
}

void QtUi::progressBeginCancellable(int range) {
    progressBegin(range);
    if (!progress_ || gate_) return;
    gate_ = std::make_unique<CancelGate>(statusBar_);
    // The button takes the right end of the bar's place.
    QPushButton* button = gate_->button();
    const QRect bar = progress_->geometry();
    const int width = std::min(button->sizeHint().width(), bar.width() / 2);
    const int height = std::max(bar.height(), button->sizeHint().height());
    progress_->setGeometry(bar.left(), bar.top(), bar.width() - width, bar.height());
    button->setGeometry(bar.right() + 1 - width, statusBar_->height() - height, width, height);
    button->show();
    button->repaint();
}

bool QtUi::progressCancelled() {
    return gate_ && gate_->poll();
}

std::optional<std::string> QtUi::askName(const std::string& title, const std::string& initial) {
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(fromBytes(title));
    dialog.setTextValue(fromBytes(initial));
    if (execModal(dialog) != QDialog::Accepted) return std::nullopt;
    return toBytes(dialog.textValue());
}

namespace {

// Qt's own file dialog, which the editor can close when it quits (a native one it could not).
std::optional<std::string> runFileDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace

std::optional<std::string> QtUi::openFileName(const std::string& filter,
                                              const std::string& folder) {
    QFileDialog dialog(parent_, QString(), QString::fromStdString(folder),
                       QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog);
}

std::optional<std::string> QtUi::saveFileName(const std::string& filter, const std::string& folder,
                                              const std::string& defaultExtension) {
    QFileDialog dialog(parent_, QString(), QString::fromStdString(folder),
                       QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromStdString(defaultExtension));
    return runFileDialog(dialog);
}

}  // namespace platform
