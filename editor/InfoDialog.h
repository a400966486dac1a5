#pragma once

#include <string>

// The "Infos" dialog: a text in a multi-line field, and OK.
void showInfoDialog(const std::string& text);
