// The object file (".e3d"), the room file (".erm") and the room file set.
#include <memory>
#include <vector>

#include "foundation/FileTransfer.h"
#include "platform/Ui.h"
#include "scene/RoomCharacters.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"

using platform::File;

namespace {

// The smallest object record: its type, then a light's chunk (a model's is longer).
constexpr int64_t kMinObjectRecord = 4 + 68;
constexpr int64_t kInstanceRecord = 84;

std::string fileOfSet(std::string_view prefix, const char* suffix) {
    return std::string(prefix) + suffix;
}

void reportLeftOutInstances(const std::string& fileName, int32_t count) {
    const std::string text = count == 1
                                 ? "1 instance de " + fileName +
                                       " place un objet absent : elle a \xE9t\xE9 laiss\xE9"
                                       "e de c\xF4t\xE9 et ne sera pas enregistr\xE9"
                                       "e."
                                 : std::to_string(count) + " instances de " + fileName +
                                       " placent des objets absents : elles ont \xE9t\xE9 laiss\xE9"
                                       "es de c\xF4t\xE9 et ne seront pas enregistr\xE9"
                                       "es.";
    platform::showMessage(text);
}

}  // namespace

namespace {

// A list's count, then each record; the bar steps after every record.
template <class Node, class WriteRecord>
void writeList(File& file, const Node* head, WriteRecord writeRecord) {
    int32_t count = 0;
    for (const Node* n = head; n; n = n->next) ++count;
    platform::ProgressBar bar(count);
    file.writeI32(count);
    for (const Node* n = head; n; n = n->next) {
        writeRecord(*n);
        bar.step();
    }
}

// A count checked against what the file holds, then as many records read whole. Nothing joins the
// scene before the file has been read to its end: a file that fails adds nothing.
template <class Node, class ReadRecord>
std::vector<std::unique_ptr<Node>> readList(File& file, int64_t smallestRecord,
                                            ReadRecord readRecord) {
    const int32_t count = file.readI32();
    file.requireRecords(count, smallestRecord);
    platform::ProgressBar bar(count);
    std::vector<std::unique_ptr<Node>> read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        read.push_back(readRecord());
        bar.step();
    }
    return read;
}

}  // namespace

bool Cscene::saveObjectFile(const std::string& fileName, platform::PendingFiles* pending) {
    return writeWholeFile(
        fileName,
        [this](File& file) {
            writeList(file, objects, [&file](const CsceneObject& object) {
                file.writeI32(object.type);
                object.write(file);
            });
        },
        pending);
}

namespace {

using ObjectsRead = std::vector<std::unique_ptr<CsceneObject>>;
using InstancesRead = std::vector<std::unique_ptr<CsceneInstance>>;

// The object file read aside, in file order; false (with the message shown) when it failed.
bool readObjectRecords(const std::string& fileName, ObjectsRead& read) {
    return readWholeFile(fileName, OnOpenFailure::report, [&read](File& file) {
               read = readList<CsceneObject>(file, kMinObjectRecord, [&file] {
                   // Records carry no length: past an unknown type nothing can be read.
                   std::unique_ptr<CsceneObject> object(Cscene::makeObject(file.readI32()));
                   platform::requireValid(object != nullptr);
                   object->read(file);
                   return object;
               });
               return true;
           }) == TransferResult::done;
}

// The room file read aside, in file order, each instance's object found among the objects.
bool readInstanceRecords(const std::string& fileName, const CobjectLookup& objects,
                         InstancesRead& read) {
    return readWholeFile(fileName, OnOpenFailure::report, [&](File& file) {
               read = readList<CsceneInstance>(file, kInstanceRecord, [&] {
                   auto instance = std::make_unique<CsceneInstance>();
                   instance->read(file, objects);
                   return instance;
               });
               return true;
           }) == TransferResult::done;
}

// The objects of a room being read, found by name as the scene will find them once they join
// it: the first read of a name wins.
class CobjectsAside : public CobjectLookup {
public:
    explicit CobjectsAside(const ObjectsRead& objects) {
        for (const auto& object : objects)
            if (!hash_.find(object->nameView())) hash_.enter(object.get());
    }
    CsceneObject* findObject(std::string_view name) const override { return hash_.find(name); }

private:
    CnameHash hash_;
};

}  // namespace

void Cscene::adoptObjects(std::vector<std::unique_ptr<CsceneObject>>& read) {
    for (auto& object : read) {
        CsceneObject* joined = object.release();
        linkObject(joined);
        enterObject(joined);
    }
    read.clear();
}

void Cscene::adoptInstances(const std::string& fileName,
                            std::vector<std::unique_ptr<CsceneInstance>>& read) {
    // An instance whose object is not in the scene is left out; the user is told, as the next
    // save will not write it.
    int32_t leftOut = 0;
    for (auto& instance : read) {
        if (instance->object)
            linkInstance(instance.release());
        else
            ++leftOut;
    }
    read.clear();
    current = instances;
    if (leftOut > 0) reportLeftOutInstances(fileName, leftOut);
}

bool Cscene::loadObjectFile(const std::string& fileName) {
    ObjectsRead read;
    if (!readObjectRecords(fileName, read)) return false;
    adoptObjects(read);
    return true;
}

bool Cscene::saveInstanceFile(const std::string& fileName, platform::PendingFiles* pending) {
    return writeWholeFile(
        fileName,
        [this](File& file) {
            writeList(file, instances, [&file](const CsceneInstance& i) { i.write(file); });
        },
        pending);
}

bool Cscene::loadInstanceFile(const std::string& fileName) {
    InstancesRead read;
    if (!readInstanceRecords(fileName, *this, read)) return false;
    adoptInstances(fileName, read);
    return true;
}

bool Cscene::saveObjects(std::string_view prefix) {
    return saveObjectFile(fileOfSet(prefix, "e3d"));
}

bool Cscene::loadObjects(std::string_view prefix) {
    return loadObjectFile(fileOfSet(prefix, "e3d"));
}

bool Cscene::saveInstances(std::string_view prefix) {
    return saveInstanceFile(fileOfSet(prefix, "erm"));
}

bool Cscene::loadInstances(std::string_view prefix) {
    return loadInstanceFile(fileOfSet(prefix, "erm"));
}

bool Cscene::saveRoom(std::string_view prefix) {
    // Every file goes to its temporary first and the set replaces the previous one only when all
    // were written, so the set on disk is never newer in part; what is left waiting when a file
    // fails is removed as pending goes.
    platform::PendingFiles pending;
    if (!saveObjectFile(fileOfSet(prefix, "e3d"), &pending) ||
        !saveInstanceFile(fileOfSet(prefix, "erm"), &pending) || !roomFiles.save(prefix, pending) ||
        !replaceTogether(pending))
        return false;
    roomFiles.saved();
    roomCharacters().rebuildPosedCharacter();
    host().markForRedraw(ViewWindow::skel);
    setRoomName(prefix);
    return true;
}

bool Cscene::loadRoom(std::string_view prefix) {
    // Everything is read aside first: a room that cannot be read leaves the open one, its name
    // and its unsaved changes as they were. Only the object and room files are needed; a list
    // file that is refused is shown and left out.
    ObjectsRead objectsRead;
    if (!readObjectRecords(fileOfSet(prefix, "e3d"), objectsRead)) return false;
    const CobjectsAside aside(objectsRead);
    InstancesRead instancesRead;
    if (!readInstanceRecords(fileOfSet(prefix, "erm"), aside, instancesRead)) return false;
    roomFiles.read(prefix, aside);

    resetAll();
    adoptObjects(objectsRead);
    adoptInstances(fileOfSet(prefix, "erm"), instancesRead);
    rebuildGrid();
    roomFiles.adopt();
    CsceneHost& host = this->host();
    CroomCharacters& characters = roomCharacters();
    for (PageGroup group :
         {PageGroup::models, PageGroup::members, PageGroup::skeletons, PageGroup::animations})
        host.refreshPages(group);
    characters.leaveAnimation();
    characters.clearActiveSkeleton();
    characters.rebuildPosedCharacter();
    markViewsForRedraw();
    setRoomName(prefix);
    return true;
}
