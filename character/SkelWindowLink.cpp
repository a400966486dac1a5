/*
 * Holds the installed page link, with a silent one standing in for null.
 */
#include "character/SkelWindowLink.h"

namespace {

CanimPageLink g_silentPage;
CanimPageLink* g_page = &g_silentPage;

}  // namespace

CanimPageLink& animPageLink() {
    return *g_page;
}

void setAnimPageLink(CanimPageLink* link) {
    g_page = link ? link : &g_silentPage;
}
