#pragma once

// What the scene tells whoever builds characters from its objects when the room changes under
// them (a room read, saved or emptied, texture banks remapped). The scene holds it
// (Cscene::setRoomCharacters); silent until one is handed in.
class CroomCharacters {
public:
    virtual ~CroomCharacters() = default;

    // Every member is built again from its source model.
    virtual void rebuildMembers() {}
    // The posed character is built again from the current lists.
    virtual void rebuildPosedCharacter() {}
    // The posed character is emptied: no parts, no geometry.
    virtual void emptyPosedCharacter() {}
    // The Skel window leaves animation mode (when it exists).
    virtual void leaveAnimation() {}
    // No skeleton is active any more.
    virtual void clearActiveSkeleton() {}
};
