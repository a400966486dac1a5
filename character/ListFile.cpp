/*
 * Frames a caller's records with a file version: writing puts it before the body, and reading
 * checks it before the body runs, so the body never parses another version's records.
 */
#include "character/ListFile.h"

#include "foundation/FileTransfer.h"

bool writeListFile(const std::string& path, const std::function<void(platform::File&)>& body,
                   platform::PendingFiles* pending) {
    return writeWholeFile(
        path,
        [&](platform::File& file) {
            file.writeU16(kListFileVersion);
            body(file);
        },
        pending);
}

ListFileRead readListFile(const std::string& path,
                          const std::function<void(platform::File&)>& body) {
    const TransferResult result =
        readWholeFile(path, OnOpenFailure::stayQuiet, [&](platform::File& file) {
            platform::requireValid(file.readU16() == kListFileVersion);
            body(file);
            return true;
        });
    // Only a file that could not be opened counts as missing; a failure once it is open counts as
    // refused.
    switch (result) {
        case TransferResult::done:
            return ListFileRead::read;
        case TransferResult::notOpened:
            return ListFileRead::missing;
        case TransferResult::failed:
            break;
    }
    return ListFileRead::refused;
}
