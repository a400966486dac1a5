/*
 * Turns a failed open, save or read into one message box. Each public function picks a prefix and
 * hands it to report, which builds the text from the displayed path and the error number, then
 * shows it. The overloads that take a bare cause pass false for the too-long flag, so only those
 * given a FileException can end in the extra line from whyTooLong.
 */
#include "foundation/FileMessages.h"

#include <algorithm>
#include <string>

#include "platform/Paths.h"
#include "platform/Ui.h"

namespace {

// What the system allows: a name in a folder, and a whole path.
constexpr size_t kLongestName = 255;
constexpr size_t kLongestPath = 4095;

// Which limit a path the system refused as too long is past, in English as the file errors
// whose box it ends.
std::string whyTooLong(const std::string& path) {
    size_t longest = 0;
    // The last piece has no '/' after it: find gives npos, min turns that into the path's size,
    // and start then passes the size and ends the loop. "/ab/c" gives pieces of 0, 2 and 1 bytes,
    // so longest is 2.
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    if (longest > kLongestName)
        return "Name too long: " + std::to_string(longest) +
               " bytes, where a file or folder name holds at most " + std::to_string(kLongestName) +
               ".\n";
    if (path.size() > kLongestPath)
        return "Path too long: " + std::to_string(path.size()) +
               " bytes, where a path holds at most " + std::to_string(kLongestPath) + ".\n";
    // Reached when both limits are kept and the system refused the name all the same.
    return "Name too long for this file system.\n";
}

void report(const char* prefix, std::string_view name, unsigned cause, bool nameTooLong) {
    const std::string path = platform::displayPath(name);
    std::string text = prefix + path + ", error = " + std::to_string(cause) + "\n";
    if (nameTooLong) text += whyTooLong(path);
    platform::showMessage(text);
}

}  // namespace

void reportOpenFailure(std::string_view name, unsigned cause) {
    report("Can't open file ", name, cause, false);
}
void reportSaveFailure(std::string_view name, unsigned cause) {
    report("Error while saving ", name, cause, false);
}
void reportReadFailure(std::string_view name, unsigned cause) {
    report("Error while reading ", name, cause, false);
}
void reportOpenFailure(std::string_view name, const platform::FileException& error) {
    report("Can't open file ", name, error.cause, error.nameTooLong);
}
void reportSaveFailure(std::string_view name, const platform::FileException& error) {
    report("Error while saving ", name, error.cause, error.nameTooLong);
}
void reportReadFailure(std::string_view name, const platform::FileException& error) {
    report("Error while reading ", name, error.cause, error.nameTooLong);
}
