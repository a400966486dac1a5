#pragma once

#include <string>
#include <string_view>
#include <vector>

class CobjectLookup;

namespace platform {
class PendingFiles;
}

// A list file that a room file set holds beside its object file and room file, kept by a layer
// above the scene (the character lists). Its name is the room prefix followed by its suffix.
class CroomFilePart {
public:
    enum class Read { read, missing, refused };

    virtual ~CroomFilePart() = default;

    // The file is the room prefix followed by this suffix.
    virtual const char* suffix() const = 0;
    // Empties the open list.
    virtual void reset() = 0;
    // True when the open list holds nothing that a save would write.
    virtual bool empty() const = 0;
    // Writes the open list into pending, where it waits to replace the file along with the
    // room's other files; false when it could not be written (its message shown).
    virtual bool save(const std::string& fileName, platform::PendingFiles& pending) = 0;
    // Reads the file aside: the open list stays as it is until adopt. The objects the file names
    // are looked up among those of the room being read. A missing file reads as an empty list; a
    // refused one has shown its reading message and reads as an empty list too.
    virtual Read read(const std::string& fileName, const CobjectLookup& objects) = 0;
    // What the last read read becomes the open list.
    virtual void adopt() = 0;
};

// The parts of a room file set beyond the object and room files, in the order they are written
// and read. Each layer that keeps such a list registers its part; the set does not own them.
//
// A part whose file was refused when the room was read is not written over by later saves of
// that room, so that what it holds is not replaced by less. While its list is empty the first
// such save says so; once the list holds work of its own, every save asks whether that work is to
// replace the unreadable file, so the work is never left unsaved without a word.
class CroomFileSet {
public:
    // Adds a part after those added before; a part already added stays where it is.
    void add(CroomFilePart& part);
    const std::vector<CroomFilePart*>& parts() const { return parts_; }

    // Empties every part's list; files refused before are forgotten (a new room begins).
    void reset();
    // Writes every part in order into pending, stopping at the first that fails.
    bool save(std::string_view prefix, platform::PendingFiles& pending);
    // The files written by the last save replaced their targets: refused files that the user
    // chose to replace are no longer kept.
    void saved();
    // Reads every part aside in order (nothing open changes), then adopt makes what was read
    // the open lists.
    void read(std::string_view prefix, const CobjectLookup& objects);
    void adopt();
    // The files refused when the open room was read, which saves leave as they are.
    bool keepsRefusedFiles() const { return !kept_.empty(); }

private:
    struct KeptFile {
        std::string name;
        bool told = false;
        bool replacing = false;  // written by the save under way, at the user's word
    };

    // Whether the part is written over its kept file this time; tells the user either way.
    static bool replaceKept(KeptFile& kept, const CroomFilePart& part);

    std::vector<CroomFilePart*> parts_;
    std::vector<KeptFile> kept_;
    std::vector<KeptFile> refusedByRead_;
};
