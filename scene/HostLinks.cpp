#include "foundation/HostSlot.h"
#include "scene/ObjectDeletionWatcher.h"
#include "scene/RoomCharacters.h"
#include "scene/TextureWindowLink.h"

// The installed implementations of every interface the scene calls upward.
namespace {

ChostSlot<CobjectDeletionWatcher> g_deletion;
ChostSlot<CtextureWindowLink> g_textureWindow;
ChostSlot<CroomCharacters> g_characters;

}  // namespace

CobjectDeletionWatcher& objectDeletionWatcher() {
    return g_deletion.get();
}
void setObjectDeletionWatcher(CobjectDeletionWatcher* watcher) {
    g_deletion.set(watcher);
}

CtextureWindowLink& textureWindowLink() {
    return g_textureWindow.get();
}
void setTextureWindowLink(CtextureWindowLink* link) {
    g_textureWindow.set(link);
}

CroomCharacters& roomCharacters() {
    return g_characters.get();
}
void setRoomCharacters(CroomCharacters* characters) {
    g_characters.set(characters);
}
