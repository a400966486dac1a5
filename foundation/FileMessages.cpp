#include "foundation/FileMessages.h"

#include <string>

#include "platform/Paths.h"
#include "platform/Ui.h"

namespace {

void report(const char* prefix, std::string_view name, unsigned cause) {
    std::string text = prefix;
    text += platform::displayPath(name);
    text += ", error = " + std::to_string(cause) + "\n";
    platform::showMessage(text);
}

}  // namespace

void reportOpenFailure(std::string_view name, unsigned cause) {
    report("Can't open file ", name, cause);
}
void reportSaveFailure(std::string_view name, unsigned cause) {
    report("Error while saving ", name, cause);
}
void reportReadFailure(std::string_view name, unsigned cause) {
    report("Error while reading ", name, cause);
}
