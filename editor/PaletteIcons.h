#pragma once

#include <QIcon>

// The palette buttons' pictures, drawn here at start: one distinct picture for each command.
inline constexpr int kPaletteIconSize = 24;
QIcon paletteIcon(int commandId);
