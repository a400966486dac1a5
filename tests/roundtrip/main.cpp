// tarvel-roundtrip FORMAT IN OUT: reads IN with the editor's reader for FORMAT and writes what it
// read to OUT with the editor's writer. Exit 0 when both succeeded, 1 when either refused (the
// editor's message on stderr), 2 on bad arguments.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/HeadlessUi.h"
#include "tests/roundtrip/Formats.h"

namespace {

const RoundtripFormat kFormats[] = {
    {"o3d", roundtripO3d},     {"asc", roundtripAsc},      {"3df", roundtrip3df},
    {"e3d", roundtripE3d},     {"room", roundtripRoom},    {"mdl", roundtripModels},
    {"mbr", roundtripMembers}, {"ska", roundtripSkelDefs}, {"anb", roundtripAnims},
    {"ani", roundtripAni},     {"tga", roundtripTga},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tarvel-roundtrip FORMAT IN OUT\n");
        return 2;
    }
    platform::HeadlessUi ui;
    ui.echoToStderr = true;
    platform::setUi(&ui);
    for (const RoundtripFormat& format : kFormats) {
        if (std::strcmp(format.name, argv[1]) != 0) continue;
        bool ok = format.run(argv[2], argv[3]);
        platform::setUi(nullptr);
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "tarvel-roundtrip: unknown format %s; known:", argv[1]);
    for (const RoundtripFormat& format : kFormats) std::fprintf(stderr, " %s", format.name);
    std::fprintf(stderr, "\n");
    return 2;
}
