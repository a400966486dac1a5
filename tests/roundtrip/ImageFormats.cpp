/*
 * Turns a bank image into a raw dump by loading it through CswTexture and writing its texels out
 * one by one.
 */
#include <cstdio>
#include <string>

#include "foundation/FileTransfer.h"
#include "foundation/SwTexture.h"
#include "tests/roundtrip/Formats.h"

bool roundtripTga(const std::string& in, const std::string& out) {
    CswTexture texture;
    // A failed load gives null and shares the refusal branch below.
    const uint16_t* texels = texture.load(in) ? texture.texels() : nullptr;
    if (!texels) {
        std::fprintf(stderr, "tarvel-roundtrip: %s is not a 256x256 bank image\n", in.c_str());
        return false;
    }
    return writeWholeFile(out, [&](platform::File& file) {
        for (int i = 0; i < CswTexture::kSize * CswTexture::kSize; ++i) file.writeU16(texels[i]);
    });
}
