#pragma once

#include <string>

// What the main frame passes on to the application: the files dropped on its window and the one
// menu command the application handles itself.
class CappCommands {
public:
    virtual void openDocumentFile(const std::string& path) = 0;
    virtual void onToolsBankList() = 0;

protected:
    ~CappCommands() = default;
};
