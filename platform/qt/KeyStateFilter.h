#pragma once

#include <QObject>

class QKeyEvent;

namespace platform {

// Fills the key-state table from every key event of the application and clears it when the
// application is deactivated (a key released elsewhere must not stay held).
class KeyStateFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The editor's key number for a Qt key (0 when it has none).
int keyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers);
// The same for a key event, with the digit row read by its position, as the classic key numbers
// are: '0' to '9' whatever the layout prints on those keys (some need Shift for the digits).
int keyCodeOf(const QKeyEvent& event);

}  // namespace platform
