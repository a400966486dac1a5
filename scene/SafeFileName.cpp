/*
 * Turns object names into single file names and finds the files of a set whose names would meet,
 * so an export can refuse them before it writes.
 */
#include "scene/SafeFileName.h"

#include <cctype>
#include <map>

std::string safeFileName(std::string_view name) {
    std::string safe(name);
    for (size_t i = 0; i < safe.size(); ++i) {
        char& c = safe[i];
        if (c == '/' || c == '\\' || c == ':') c = '_';
        // Both dots are replaced at once, so "..." becomes "__." while the single dot of "a.b"
        // stays.
        if (c == '.' && i + 1 < safe.size() && safe[i + 1] == '.') c = safe[i + 1] = '_';
    }
    if (safe.empty()) safe.push_back('_');
    return safe;
}

std::string sharedFiles(const std::vector<CfileOfSet>& files) {
    // The files by their name folded to lower case, each with everything that would go in it.
    std::map<std::string, size_t> byFolded;
    std::vector<std::vector<const CfileOfSet*>> groups;
    for (const CfileOfSet& file : files) {
        std::string folded = file.fileName;
        for (char& c : folded)
            if (static_cast<unsigned char>(c) < 0x80)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // try_emplace leaves an existing entry alone, so a folded name keeps the index of its
        // first group, and the groups stay in first-seen order.
        const auto [at, added] = byFolded.try_emplace(folded, groups.size());
        if (added) groups.emplace_back();
        groups[at->second].push_back(&file);
    }
    std::string lines;
    for (const auto& group : groups) {
        if (group.size() < 2) continue;
        for (size_t i = 0; i < group.size(); ++i) lines += (i ? ", " : "") + group[i]->what;
        lines += ": " + group[0]->fileName + "\n";
    }
    return lines;
}
