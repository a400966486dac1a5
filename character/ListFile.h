#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/File.h"
#include "platform/PendingFiles.h"

// The frame shared by the character list files: a 16-bit file version, 1, then the records.

inline constexpr uint16_t kListFileVersion = 1;

// Creates the file, writes the version and the body. On failure the editor's message is shown
// ("Can't open file ..." or "Error while saving ...") and the previous file is kept. With
// pending, the file waits there to replace the previous one along with the others.
bool writeListFile(const std::string& path, const std::function<void(platform::File&)>& body,
                   platform::PendingFiles* pending = nullptr);

enum class ListFileRead {
    read,     // the whole body was read
    missing,  // the file could not be opened (no message)
    refused,  // another file version, or a file exception ("Error while reading ..." shown)
};

// Opens the file, checks the version and reads the body. A file of another version is refused
// like any bad value: a room whose list was skipped without a word would save an empty list
// over it.
ListFileRead readListFile(const std::string& path,
                          const std::function<void(platform::File&)>& body);

// Writes the record count and every record of a list in list order.
template <class List, class WriteRecord>
bool writeList(const std::string& path, List& list, WriteRecord writeRecord,
               platform::PendingFiles* pending) {
    return writeListFile(
        path,
        [&](platform::File& file) {
            file.writeI32(list.count());
            for (auto& record : list) writeRecord(file, record);
        },
        pending);
}

// Reads a list saved by writeList the way the model and skeleton-definition lists are read: as
// many placeholders as announced are created, each at the head, then filled in list order, so
// the list comes back in the order it was saved. A missing file leaves the list as it was;
// otherwise it is replaced by what was read, or emptied when the file is refused.
template <class List, class CreatePlaceholder, class ReadRecord>
ListFileRead readPlaceholderList(const std::string& path, List& list, int64_t minimumRecordSize,
                                 CreatePlaceholder createPlaceholder, ReadRecord readRecord) {
    List read;
    const ListFileRead result = readListFile(path, [&](platform::File& file) {
        const int32_t count = file.readI32();
        file.requireRecords(count, minimumRecordSize);
        for (int32_t i = 0; i < count; ++i) createPlaceholder(read);
        for (auto& record : read) readRecord(file, record);
    });
    if (result == ListFileRead::missing) return result;
    if (result != ListFileRead::read) read.clear();
    list = std::move(read);
    return result;
}
