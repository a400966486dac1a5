#pragma once

#include <string>

// Makes the sample character room under the prefix (a path ending in "."): the scene is reset
// first. False when the figure could not be built or a file not written.
bool makeSampleFigure(const std::string& prefix);
