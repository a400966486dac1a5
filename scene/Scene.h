#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/HostSlot.h"
#include "foundation/Mesh.h"
#include "scene/BlockCell.h"
#include "scene/LevelMap.h"
#include "scene/MeshEditWatcher.h"
#include "scene/NameHash.h"
#include "scene/ObjectDeletionWatcher.h"
#include "scene/RoomCharacters.h"
#include "scene/RoomFileSet.h"
#include "scene/SceneHost.h"
#include "scene/SceneInstance.h"
#include "scene/SceneObject.h"
#include "scene/TextureWindowLink.h"

class CdialogInput;
class CsceneModel;

// The one world being edited: the placed instances with the current one, the named objects they
// place with the hash that finds them by name, the block grid, the level generator's map and the
// lighting's merged mesh. The scene owns every instance and object on its lists.
//
// Both lists take new entries at their head, so they run newest first; reading a file therefore
// reverses the order in which it was written.
class Cscene : public CobjectLookup {
public:
    Cscene();
    ~Cscene() override;
    Cscene(const Cscene&) = delete;
    Cscene& operator=(const Cscene&) = delete;

    CsceneInstance* instances = nullptr;  // list head
    CsceneInstance* current = nullptr;    // what the edit modes and pages act on; may be none
    CsceneObject* objects = nullptr;      // list head
    std::vector<CblockCell> grid;         // kGridCellCount cells
    ClevelMap levelMap;
    Cmesh lightingMesh;  // the lit copy of the switched-on model instances, for the Preview

    // --- Lifetime and reset

    // Frees every instance and object and the lighting mesh, empties the grid; the name hash is
    // left to the caller.
    void clear();
    // Empties everything, the character lists included; the room has no name ("Modeler").
    void resetAll();
    // The new-scene command: every instance goes, and the generated objects ("!" blocks and "+"
    // objects); the other objects stay, found by name as before. Model editing ends: the room
    // mode becomes current, the picks and the undo copy are dropped.
    void clearGenerated();
    // Asks every view window for a new picture (the scene was emptied or replaced).
    void markViewsForRedraw();
    // Sets the room name (g_roomName) and titles the Modeler window with it.
    void setRoomName(std::string_view name);

    // --- The editor around the scene, handed in once when the editor is wired together; without
    // one (tests, batch tools) nothing is told and every question is cancelled.

    void setHost(CsceneHost* host) { host_.set(host); }
    CsceneHost& host() const { return host_.get(); }
    // Told by the mesh editing and the undo copy of the scene's models.
    void setMeshEditWatcher(CmeshEditWatcher* watcher) { meshEdit_.set(watcher); }
    CmeshEditWatcher& meshEditWatcher() const { return meshEdit_.get(); }
    // Told of every object the scene deletes, before it goes.
    void setObjectDeletionWatcher(CobjectDeletionWatcher* watcher) { deletion_.set(watcher); }
    CobjectDeletionWatcher& objectDeletionWatcher() const { return deletion_.get(); }
    // Whoever builds characters from the scene's objects, told when the room changes under them.
    void setRoomCharacters(CroomCharacters* characters) { characters_.set(characters); }
    CroomCharacters& roomCharacters() const { return characters_.get(); }
    // The Texture window as the face texturing of the scene's models sees it.
    void setTextureWindowLink(CtextureWindowLink* link) { textureWindow_.set(link); }
    CtextureWindowLink& textureWindowLink() const { return textureWindow_.get(); }

    // --- Objects and instances

    // A model (1) or a light (2) at the head of the object list, unnamed and not in the hash;
    // none for another type.
    CsceneObject* newObject(int32_t type);
    // A new instance at the head of the instance list; the current instance does not change.
    CsceneInstance* newInstance(CsceneObject* object, float x, float y, float z,
                                const Cvector3& rotation);
    // A new object of the type and an instance of it at the position. A name given here names the
    // object and enters it in the hash (nameObject), so that it is found by name at once.
    CsceneInstance* newModelInstance(const Cvector3& position, int32_t type,
                                     std::string_view name = {});
    // The current instance moves to the next one, wrapping to the head.
    void nextInstance();
    void deleteInstance(CsceneInstance* instance);
    // Deletes the object with every instance that places it; every reference to it (block bases,
    // the editor's, through objectDeleted) is dropped first.
    void deleteObject(CsceneObject* object);
    // The instances that place the object, from its kept count.
    int countInstancesOf(const CsceneObject* object) const;
    // An instance of the scene takes another object (or none). Every change of a listed
    // instance's object goes through here, so that the objects' instance counts stay exact.
    void placeObject(CsceneInstance* instance, CsceneObject* object);
    // The same for an instance's base model.
    static void setInstanceBase(CsceneInstance* instance, CsceneModel* base);

    // The hash lookup: exact bytes, the first entered of a name wins.
    CsceneObject* findObject(std::string_view name) const override;
    // Enters the object under its name unless a lookup already finds that name; true if entered.
    bool enterObject(CsceneObject* object);
    // Names (or renames) an object and enters it under the new name. Refused (false, nothing
    // changed) when another object already has that name: two objects of one name would bind
    // every instance to one of them once the room is saved and read again.
    bool nameObject(CsceneObject* object, std::string_view name);
    const CnameHash& nameHash() const { return hash_; }

    // The current instance's placement is given to the model it places (model editing starts);
    // the picks and the undo copy, which belonged to whatever was edited before, are dropped.
    void applyInstanceTransform();
    // The room mode's rename-or-copy of the current model, through the new-object dialog.
    void renameCurrentObject(CdialogInput& input);

    // --- Single objects: paths ending in a dot and a three-letter extension

    // Adds the file (".o3d" or ".asc") as a new model named by the path less its folders and
    // extension, cut to 47 bytes. True when a model was added; a name in use, a name of the
    // generated objects ("!", "+") or a file that fails adds nothing.
    bool importObjectFile(std::string_view path);
    int saveCurrentObject(std::string_view path);
    // Replaces the current model's mesh by the file's (".o3d", ".asc", ".3df", ".map"); a file
    // that fails leaves the model as it was.
    int loadCurrentObject(std::string_view path);
    int mergeCurrentObject(std::string_view path);

    // --- Files of a room: the prefix is a path ending in "."

    bool saveObjects(std::string_view prefix);
    bool loadObjects(std::string_view prefix);
    bool saveInstances(std::string_view prefix);
    bool loadInstances(std::string_view prefix);
    // The same files by their full names.
    // With pending, a file saved waits there to replace the previous one (saveRoom).
    bool saveObjectFile(const std::string& fileName, platform::PendingFiles* pending = nullptr);
    bool loadObjectFile(const std::string& fileName);
    bool saveInstanceFile(const std::string& fileName, platform::PendingFiles* pending = nullptr);
    bool loadInstanceFile(const std::string& fileName);
    // The whole room file set: objects, instances, then the parts registered with roomFiles (the
    // character lists). A save writes every file to its temporary, stopping at the first that
    // fails, and replaces the previous files only once all were written: a failure leaves every
    // file of the set as it was. A load reads every file before the open room is replaced, and
    // fails, changing nothing, when the object or the room file cannot be read; a list file that
    // is refused is left out (its message shown). Either way the room name is set only on
    // success.
    bool saveRoom(std::string_view prefix);
    bool loadRoom(std::string_view prefix);
    // The list files of the layers above, each registered in its order.
    CroomFileSet roomFiles;

    // --- Lighting

    // The instances that place a light and are switched on.
    int countLights() const;
    // Lights the switched-on models by the switched-on lamps into the lighting mesh: mode 0 the
    // ambient and the lamps' direct light, mode 1 then radiosity until almost all light has been
    // passed on (the user may stop it). Nothing happens without a lamp. threads: how many
    // threads work, 0 for one per core; the result is the same for any number.
    void computeLighting(int mode, int threads = 0);
    // The most vertices a lighting mesh may have: what the Preview can draw in one frame.
    static constexpr int32_t kLightingVertexLimit = 59999;

    // --- Exports and tools

    // The placement text, columns and rows counted in cells from the focus point; every model
    // used is saved beside it as an object file, the text and the models replacing what was
    // there together. 1 on success; 0 on failure, after one message, with every file as it was.
    // Models whose files would be one file are refused, named in the message.
    int exportPlacementText(std::string_view path, const Cvector3& focus);
    // Every model saved as "TarvelDump\<name>.o3d", all or nothing, with one message on
    // failure (models that would share a file are refused so too); the folder must exist. How
    // many models there are, and how many were written: all of them or none.
    struct DumpCount {
        int models = 0;
        int written = 0;
    };
    DumpCount dumpModels();
    void remapBank(int oldBank, int newBank);
    std::string bankUsageReport() const;

    // --- Random level

    // The "&Génération" command: the generated content (every instance, the "!" and "+"
    // objects) is replaced by a new random level of blocks. A scene holding instances of other
    // objects is generated only when the user agrees to lose them. True when generated.
    bool generateLevel();
    // Some instance places something other than a generated block.
    bool holdsPlacedInstances() const;

    // --- Block grid (cells 512 wide; positions are world coordinates, a cell's block instance
    // stands at its centre, 256 above the cell's floor)

    static CcellCoord worldToCell(float x, float y, float z) { return ::worldToCell(x, y, z); }
    static bool isCellInside(int32_t x, int32_t y, int32_t z) { return ::isCellInside(x, y, z); }
    // A cell inside the grid.
    const CblockCell& cellAt(const CcellCoord& cell) const { return grid[cellIndex(cell)]; }
    // The name of the block a cell shows, from its flags, its 26 neighbours and its base model
    // ("!NULL" for a cell without flags or outside the grid).
    std::string makeCellName(int32_t x, int32_t y, int32_t z) const;
    // The cell's block instance takes the model of that name, found or built; 0 when the cell has
    // no block instance, else 1. An old block model that nothing places any more is deleted
    // when the name was found, and kept (the neighbourhood it was built for comes back often
    // while a range is filled) when a model had to be built.
    int setCellObject(std::string_view name, int32_t x, int32_t y, int32_t z);
    // Every neighbour inside the grid that shows a block takes the model of its new name.
    void refreshNeighbours(int32_t x, int32_t y, int32_t z);
    // Sets side bits (CblockCell::WALL, FLOOR, CEILING) in the cell at the position and shows its
    // block, which becomes the current instance when it is new. A cell left without sides gets
    // no block.
    void addBlock(float x, float y, float z, int32_t bits);
    // Clears side bits of the cell at the position; a cell left without sides loses its block.
    void clearBlockBits(float x, float y, float z, int32_t bits);
    // The cell at the position loses its block and all its sides.
    void removeBlock(float x, float y, float z);
    // The block at the position takes its textures from the model from now on. Refused, with a
    // message, for a model whose name cannot be carried by block names (1 to 17 characters), so
    // that the base is found again when the room is read back. True when the base was set.
    bool setBlockBase(float x, float y, float z, CsceneModel* model);
    // The blocks based on the current instance's model take its textures again (after it was
    // edited).
    void reapplyBase();
    // Every cell empty.
    void clearGrid();
    // After a room is read: the grid and the blocks' base models are set again from the
    // instances of blocks, which are snapped to their cells' centres. Instances whose names or
    // positions do not make a cell of the grid are left out.
    void rebuildGrid();

    // A new model (1) or light (2), in no list; none for another type.
    static CsceneObject* makeObject(int32_t type);

private:
    // Objects and instances read aside join the scene: both lists end in the reverse of the
    // file's order, instances whose object is missing are dropped, the list head is current.
    void adoptObjects(std::vector<std::unique_ptr<CsceneObject>>& read);
    void adoptInstances(const std::string& fileName,
                        std::vector<std::unique_ptr<CsceneInstance>>& read);
    void linkObject(CsceneObject* object);
    void linkInstance(CsceneInstance* instance);
    // The instance's object and base model count it (change 1) or no longer do (-1).
    static void countUses(const CsceneInstance* instance, int32_t change);
    CblockCell& cellRef(const CcellCoord& cell) { return grid[cellIndex(cell)]; }
    // A new block model built from the name and entered in the hash; none when the name is no
    // block name.
    CsceneModel* buildBlockModel(std::string_view name);
    // The cell's instance goes, the cell is emptied, and its block model too when nothing places
    // it any more.
    void removeCellBlock(CblockCell& cell);
    // Frees every instance at once; the grid is emptied first so that no cell keeps one.
    void freeAllInstances();
    // A cell that shows this instance lets it go.
    void releaseGridCell(const CsceneInstance* instance);

    CnameHash hash_;
    ChostSlot<CsceneHost> host_;
    ChostSlot<CmeshEditWatcher> meshEdit_;
    ChostSlot<CobjectDeletionWatcher> deletion_;
    ChostSlot<CroomCharacters> characters_;
    ChostSlot<CtextureWindowLink> textureWindow_;
};

extern Cscene g_scene;

// The prefix of the current room file set; empty at start, "Modeler" for a room without a name.
extern std::string g_roomName;
inline constexpr const char* kUnnamedRoom = "Modeler";
