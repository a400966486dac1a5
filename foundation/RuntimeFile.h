#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Thin wrappers over the C library's buffered streams, for the readers that take files as plain
// byte streams (images, texture banks, the ASCII tokenizer). Names are the editor's Windows-style
// names, resolved by platform::resolvePath.

// As fopen; a folder is refused (null, errno EISDIR), as the editor's platform refuses it.
std::FILE* fileOpen(std::string_view name, const char* mode);
// As fread and fwrite; a null stream transfers nothing.
size_t fileRead(void* buffer, size_t size, size_t count, std::FILE* stream);
size_t fileWrite(const void* buffer, size_t size, size_t count, std::FILE* stream);
// As fclose; a null stream gives EOF.
int fileClose(std::FILE* stream);

// The second lookup of the texture banks: finds nothing (0) and leaves path untouched.
int findFileFallback(std::string_view pattern, std::string& path);
