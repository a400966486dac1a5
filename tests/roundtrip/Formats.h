#pragma once

#include <string>

// One format the round-trip tool knows: read IN with the editor's reader, write OUT with its
// writer. Returns false when either refused (the editor's message has been shown).
struct RoundtripFormat {
    const char* name;
    bool (*run)(const std::string& in, const std::string& out);
};

// Writes a mesh-holding result as the object file OUT (full name, extension included).
struct Cmesh;
bool writeObjectFile(const Cmesh& mesh, const std::string& out);

bool roundtripO3d(const std::string& in, const std::string& out);
// IN is read as .asc and OUT written with the .asc exporter.
bool roundtripAsc(const std::string& in, const std::string& out);
// IN is the base name of a .3df/.map pair; OUT receives the object file of what was read.
bool roundtrip3df(const std::string& in, const std::string& out);

// The scene's files: an object file alone, and a whole room file set by its prefix.
bool roundtripE3d(const std::string& in, const std::string& out);
bool roundtripRoom(const std::string& in, const std::string& out);

// The character list files "%smdl", "%smbr", "%sska" and "%sanb", each alone.
bool roundtripModels(const std::string& in, const std::string& out);
bool roundtripMembers(const std::string& in, const std::string& out);
bool roundtripSkelDefs(const std::string& in, const std::string& out);
bool roundtripAnims(const std::string& in, const std::string& out);
// One animation file ".ani".
bool roundtripAni(const std::string& in, const std::string& out);

// A bank image loaded as the software renderer holds it, written as its 256x256 texels
// (little-endian 16-bit words, row by row).
bool roundtripTga(const std::string& in, const std::string& out);
