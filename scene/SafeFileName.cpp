#include "scene/SafeFileName.h"

std::string safeFileName(std::string_view name) {
    std::string safe(name);
    for (size_t i = 0; i < safe.size(); ++i) {
        char& c = safe[i];
        if (c == '/' || c == '\\' || c == ':') c = '_';
        if (c == '.' && i + 1 < safe.size() && safe[i + 1] == '.') c = safe[i + 1] = '_';
    }
    if (safe.empty()) safe.push_back('_');
    return safe;
}
