#pragma once

#include <string>
#include <vector>

#include "scene/SceneHost.h"

// "Nouvel objet ou instance...": a name for a new object, or an existing object chosen in the
// list to place again. False unless it ended with OK.
bool runNewObjectDialog(const std::vector<std::string>& existingNames, ObjectNameChoice& choice);
