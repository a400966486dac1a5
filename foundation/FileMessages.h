#pragma once

#include <string_view>

// The editor's file failure messages, each shown in an OK box, the name as this system writes
// paths (platform::displayPath):
//   "Can't open file %s, error = %u\n"
//   "Error while saving %s, error = %u\n"
//   "Error while reading %s, error = %u\n"
void reportOpenFailure(std::string_view name, unsigned cause);
void reportSaveFailure(std::string_view name, unsigned cause);
void reportReadFailure(std::string_view name, unsigned cause);
