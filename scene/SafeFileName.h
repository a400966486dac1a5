#pragma once

#include <string>
#include <string_view>
#include <vector>

// An object name made fit to be one file name inside a given folder: folder separators ("/",
// "\"), drive colons and ".." are replaced by "_", so the name cannot leave its folder; an empty
// name becomes "_".
std::string safeFileName(std::string_view name);

// One file that a set of files written together (an export) puts in a folder: what it holds,
// for messages, and its file name.
struct CfileOfSet {
    std::string what;
    std::string fileName;
};

// The files of a set that would land on one file: the same name, or names that differ only in
// ASCII case, which the path resolver takes for one existing file. One line per shared file,
// "<what>, <what>: <file name>\n", in first-seen order; empty when every file is its own.
std::string sharedFiles(const std::vector<CfileOfSet>& files);
