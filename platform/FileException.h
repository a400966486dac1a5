#pragma once

// Cause numbers of a failed file operation, shown in "error = %u" messages.
namespace platform {

enum class FileCause : unsigned {
    none = 0,
    generic = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,  // a record that fails validation
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,  // a read that returns fewer bytes than asked
};

struct FileException {
    unsigned cause = 0;
    // The system refused the name as too long (a badPath cause), which messages say in words.
    bool nameTooLong = false;

    FileException() = default;
    explicit FileException(FileCause c) : cause(static_cast<unsigned>(c)) {}
    static FileException fromErrno(int error);
};

// Throws FileException{invalidFile} unless the condition holds: for checks on values read from
// files.
inline void requireValid(bool condition) {
    if (!condition) throw FileException(FileCause::invalidFile);
}

}  // namespace platform
