#include "foundation/HostSlot.h"
#include "scene/TextureWindowLink.h"

// The installed implementations of every interface the scene calls upward.
namespace {

ChostSlot<CtextureWindowLink> g_textureWindow;

}  // namespace

CtextureWindowLink& textureWindowLink() {
    return g_textureWindow.get();
}
void setTextureWindowLink(CtextureWindowLink* link) {
    g_textureWindow.set(link);
}
