#include "foundation/HostSlot.h"
#include "scene/RoomCharacters.h"
#include "scene/TextureWindowLink.h"

// The installed implementations of every interface the scene calls upward.
namespace {

ChostSlot<CtextureWindowLink> g_textureWindow;
ChostSlot<CroomCharacters> g_characters;

}  // namespace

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
