#pragma once

#include <functional>
#include <string_view>

#include "platform/File.h"

// One transfer of a scene file with the editor's failure model: a file that cannot be opened
// shows "Can't open file ..."; a file exception while the body runs shows "Error while saving
// ..." or "Error while reading ..." and discards a file being written. True when the body ran to
// its end and the file was closed (a written file then replaces its target).
bool transferFile(std::string_view fileName, platform::File::Mode mode,
                  const std::function<void(platform::File&)>& body);
