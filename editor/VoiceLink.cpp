/*
 * Keeps the one voice link slot that setVoiceLink fills and voiceLink reads.
 */
#include "editor/VoiceLink.h"

#include "foundation/HostSlot.h"

namespace {
ChostSlot<CvoiceLink> g_voiceLink;
}

CvoiceLink& voiceLink() {
    return g_voiceLink.get();
}

void setVoiceLink(CvoiceLink* link) {
    g_voiceLink.set(link);
}
