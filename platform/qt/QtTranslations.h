#pragma once

#include <memory>

class QTranslator;

namespace platform {

// Qt's own texts in French, as the editor's: the buttons of the message boxes, the file
// dialogs' questions, for as long as the translator returned lives. Null when Qt's French
// translations are not installed (Debian's qt6-translations-l10n); the boxes then keep Qt's
// English.
std::unique_ptr<QTranslator> installQtFrench();

}  // namespace platform
