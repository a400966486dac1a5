#pragma once

namespace platform {

// Qt's own texts in French, as the editor's: the buttons of the message boxes, the file
// dialogs' questions. False when Qt's French translations are not installed (Debian's
// qt6-translations-l10n); the boxes then keep Qt's English.
bool installQtFrench();

}  // namespace platform
