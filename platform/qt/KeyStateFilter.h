#pragma once

#include <QObject>

namespace platform {

// Fills the key-state table from every key event of the application and clears it when the
// application is deactivated (a key released elsewhere must not stay held).
class KeyStateFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The editor's key number for a Qt key event (0 when it has none).
int keyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers);

}  // namespace platform
