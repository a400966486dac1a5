#pragma once

#include <string>
#include <string_view>

#include "foundation/FileMessages.h"
#include "platform/File.h"
#include "platform/PendingFiles.h"

// One whole read or write of a file with the editor's failure messages, so that every format
// opens, reports and closes the same way.

enum class TransferResult { done, notOpened, failed };
enum class OnOpenFailure { report, stayQuiet };

// Opens the file for reading and runs read(file), which returns false when it refused the file
// with its own message. A FileException from it shows "Error while reading %s, error = %u\n".
// An open failure shows "Can't open file %s, error = %u\n" unless told to stay quiet; a folder,
// a device or a pipe is refused with the reading message.
template <class Read>
TransferResult readWholeFile(std::string_view name, OnOpenFailure onOpenFailure, Read&& read) {
    platform::File file;
    platform::FileException error;
    if (!file.open(name, platform::File::Mode::read, &error)) {
        // A folder, a device or a pipe in the file's place is there but is no file: refused.
        if (error.cause == static_cast<unsigned>(platform::FileCause::invalidFile)) {
            reportReadFailure(name, error);
            return TransferResult::failed;
        }
        if (onOpenFailure == OnOpenFailure::report) reportOpenFailure(name, error);
        return TransferResult::notOpened;
    }
    try {
        const bool accepted = read(file);
        file.close();
        return accepted ? TransferResult::done : TransferResult::failed;
    } catch (const platform::FileException& e) {
        file.abort();
        reportReadFailure(name, e);
        return TransferResult::failed;
    }
}

// Creates the file and runs write(file); the target is replaced only when every byte was
// written, or, with pending, left to be replaced by it along with the other files there.
// Failures show the open or the saving message. True on success.
template <class Write>
bool writeWholeFile(std::string_view name, Write&& write,
                    platform::PendingFiles* pending = nullptr) {
    platform::File file;
    platform::FileException error;
    if (!file.open(name, platform::File::Mode::createWrite, &error)) {
        reportOpenFailure(name, error);
        return false;
    }
    try {
        write(file);
        if (pending)
            file.closeInto(*pending, std::string(name));
        else
            file.close();
        return true;
    } catch (const platform::FileException& e) {
        file.abort();
        reportSaveFailure(name, e);
        return false;
    }
}

// The files written into pending replace their targets together; the saving message names the
// file that could not, and then every target keeps its previous file. True on success.
inline bool replaceTogether(platform::PendingFiles& pending) {
    std::string name;
    platform::FileException error;
    if (pending.commit(name, error)) return true;
    reportSaveFailure(name, error);
    return false;
}
