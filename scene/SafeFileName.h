#pragma once

#include <string>
#include <string_view>

// An object name made fit to be one file name inside a given folder: folder separators ("/",
// "\"), drive colons and ".." are replaced by "_", so the name cannot leave its folder; an empty
// name becomes "_".
std::string safeFileName(std::string_view name);
