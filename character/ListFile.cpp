#include "character/ListFile.h"

#include "foundation/FileMessages.h"
#include "platform/File.h"

bool writeListFile(const std::string& path, const std::function<void(platform::File&)>& body) {
    platform::File file;
    platform::FileException error;
    if (!file.open(path, platform::File::Mode::createWrite, &error)) {
        reportOpenFailure(path, error.cause);
        return false;
    }
    try {
        file.writeU16(kListFileVersion);
        body(file);
        file.close();
    } catch (const platform::FileException& e) {
        file.abort();
        reportSaveFailure(path, e.cause);
        return false;
    }
    return true;
}

ListFileRead readListFile(const std::string& path,
                          const std::function<void(platform::File&)>& body) {
    platform::File file;
    if (!file.open(path, platform::File::Mode::read)) return ListFileRead::missing;
    try {
        platform::requireValid(file.readU16() == kListFileVersion);
        body(file);
        file.close();
    } catch (const platform::FileException& e) {
        file.abort();
        reportReadFailure(path, e.cause);
        return ListFileRead::refused;
    }
    return ListFileRead::read;
}
