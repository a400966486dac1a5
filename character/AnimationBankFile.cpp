/*
 * Writes and reads an animation bank file whose count is zero, using the shared list file
 * functions.
 */
#include "character/AnimationBankFile.h"

#include "character/ListFile.h"

bool saveAnims(const std::string& path) {
    return writeListFile(path, [](platform::File& file) { file.writeI32(0); });
}

ListFileRead readAnimationBankFile(const std::string& path) {
    return readListFile(path, [](platform::File& file) {
        const int32_t count = file.readI32();
        file.requireRecords(count, 0);
        // Any other count refuses the file.
        platform::requireValid(count == 0);
    });
}
