#include "character/SkelWindowLink.h"

namespace {

CskelWindowLink g_silentWindow;
CskelWindowLink* g_window = &g_silentWindow;
CanimPageLink g_silentPage;
CanimPageLink* g_page = &g_silentPage;

}  // namespace

CskelWindowLink& skelWindowLink() {
    return *g_window;
}

void setSkelWindowLink(CskelWindowLink* link) {
    g_window = link ? link : &g_silentWindow;
}

CanimPageLink& animPageLink() {
    return *g_page;
}

void setAnimPageLink(CanimPageLink* link) {
    g_page = link ? link : &g_silentPage;
}
