/*
 * Opens a file, hands it to the body and closes it, turning file errors into a message and a false
 * result.
 */
#include "scene/FileTransfer.h"

#include "foundation/FileMessages.h"

bool transferFile(std::string_view fileName, platform::File::Mode mode,
                  const std::function<void(platform::File&)>& body) {
    platform::File file;
    platform::FileException error;
    if (!file.open(fileName, mode, &error)) {
        reportOpenFailure(fileName, error.cause);
        return false;
    }
    try {
        body(file);
        // Closing inside the try lets a failure here be reported like one from the body.
        file.close();
    } catch (const platform::FileException& e) {
        file.abort();
        if (mode == platform::File::Mode::read)
            reportReadFailure(fileName, e.cause);
        else
            reportSaveFailure(fileName, e.cause);
        return false;
    }
    return true;
}
