#pragma once

#include <string_view>

#include "platform/FileException.h"

// The editor's file failure messages, each shown in an OK box, the name as this system writes
// paths (platform::displayPath):
//   "Can't open file %s, error = %u\n"
//   "Error while saving %s, error = %u\n"
//   "Error while reading %s, error = %u\n"
// A name the system refused as too long gets a second line that says so and what the limit is.
void reportOpenFailure(std::string_view name, unsigned cause);
void reportSaveFailure(std::string_view name, unsigned cause);
void reportReadFailure(std::string_view name, unsigned cause);
void reportOpenFailure(std::string_view name, const platform::FileException& error);
void reportSaveFailure(std::string_view name, const platform::FileException& error);
void reportReadFailure(std::string_view name, const platform::FileException& error);
