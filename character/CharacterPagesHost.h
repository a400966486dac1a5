#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the character pages need from the editor around them: the current edit mode, the
// new-skeleton and new-animation dialogs, the file dialogs with their folder rule, and the Skel
// window's place among the windows. Each page holds the one the editor hands it; until then (and
// in tests) the mode is not the modeler's and every dialog is cancelled.
enum class PageFileKind { skeleton, animation };

class CcharacterPagesHost {
public:
    virtual ~CcharacterPagesHost() = default;

    // The modeler mode is the current edit mode.
    virtual bool modelerModeActive() const { return false; }
    // The new-skeleton dialog over the model names: the model chosen (empty for none), or
    // nothing when cancelled.
    virtual std::optional<std::string> askSkeletonModel() { return std::nullopt; }
    // The new-animation dialog over the skeleton definition names: the one chosen, or nothing.
    virtual std::optional<std::string> askAnimSkeleton() { return std::nullopt; }
    // The save dialog of an export proposing a file name; the whole chosen path, or nothing.
    virtual std::optional<std::string> chooseExportFile(PageFileKind, const std::string&) {
        return std::nullopt;
    }
    // The open dialog of the animation import; the whole chosen path, or nothing.
    virtual std::optional<std::string> chooseImportFile() { return std::nullopt; }
    // Shows the Skel window in front of the others; when it was hidden the windows are tiled
    // vertically.
    virtual void showSkelWindow() {}
};

// The path with its extension made ext: the part after the file name's last dot replaced, or
// "." and ext added when the name has none.
std::string withExtension(const std::string& path, std::string_view ext);

// The posed character built again and the Skel window asked to redraw.
void rebuildCharacterAndRedraw();
