#pragma once

// Hand-built bytes of the scene's chunks and files, and a host that records what the scene tells
// the editor.
#include <string>
#include <vector>

#include "scene/DialogInput.h"
#include "scene/ObjectDeletionWatcher.h"
#include "scene/RoomCharacters.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneModel.h"
#include "tests/support/TestFiles.h"

namespace scene_bytes {

using testing_support::Bytes;
using testing_support::ByteWriter;

struct Corner {
    float x, y, z;
};
struct FaceBytes {
    uint16_t index[4];
    uint16_t texture;
    uint32_t attributes;
};

// "3DF" with the box (-1,-1,-1)..(1,1,1); stored capacities equal the counts, as the writer
// writes them back.
inline Bytes modelChunk(const std::string& name, const std::vector<Corner>& vertices,
                        const std::vector<FaceBytes>& faces) {
    ByteWriter w;
    w.text("3DF", 4).i32(0).text(name, 48);
    w.f32(-1).f32(-1).f32(-1).f32(1).f32(1).f32(1);
    const auto v = int32_t(vertices.size()), f = int32_t(faces.size());
    w.i32(v).i32(f).i32(f).i32(v);
    for (const Corner& c : vertices) w.f32(c.x).f32(c.y).f32(c.z);
    for (const FaceBytes& face : faces) {
        w.u8(10).u8(20).u8(30).u8(64);
        for (int k = 0; k < 8; ++k) w.f32(float(k * 16));
        for (uint16_t i : face.index) w.u16(i);
        w.u32(face.attributes).u16(face.texture);
    }
    return w.bytes;
}

// A model of one triangle over three vertices.
inline Bytes triangleModel(const std::string& name, uint16_t texture = 7) {
    return modelChunk(name, {{0, 0, 0}, {64, 0, 0}, {0, 64, 0}}, {{{0, 1, 2, 0xFFFF}, texture, 1}});
}

inline Bytes lightChunk(const std::string& name, float r = 200, float g = 16, float b = 0.5f) {
    ByteWriter w;
    w.text("LIT", 4).i32(0).text(name, 48).f32(r).f32(g).f32(b);
    return w.bytes;
}

inline Bytes instanceChunk(const std::string& objectName, float x, float z, int32_t on = 1,
                           float heading = 0) {
    ByteWriter w;
    w.text("INS", 4).i32(0).text(objectName, 48);
    w.f32(0).f32(heading).f32(0).f32(x).f32(256).f32(z).i32(on);
    return w.bytes;
}

// An object file: the count, then each record's type and chunk.
struct ObjectRecord {
    int32_t type;
    Bytes chunk;
};
inline Bytes objectFile(const std::vector<ObjectRecord>& records) {
    ByteWriter w;
    w.i32(int32_t(records.size()));
    for (const ObjectRecord& r : records) w.i32(r.type).raw(r.chunk);
    return w.bytes;
}

inline Bytes roomFile(const std::vector<Bytes>& instances) {
    ByteWriter w;
    w.i32(int32_t(instances.size()));
    for (const Bytes& i : instances) w.raw(i);
    return w.bytes;
}

// A new model of the scene, named and found by that name.
inline CsceneModel* namedModel(Cscene& scene, const std::string& name) {
    auto* model = static_cast<CsceneModel*>(scene.newObject(CsceneObject::MODEL));
    scene.nameObject(model, name);
    return model;
}

// A list file of a room file set that records what the set asks of it. It fails to save, and
// refuses its file, while its suffix is the failing one.
class RecordingPart : public CroomFilePart {
public:
    RecordingPart(const char* suffix, std::vector<std::string>& calls, const std::string& failing)
        : suffix_(suffix), calls_(calls), failing_(failing) {}

    const char* suffix() const override { return suffix_; }
    void reset() override { calls_.push_back(std::string("reset ") + suffix_); }
    bool empty() const override { return true; }
    bool save(const std::string& file, platform::PendingFiles&) override {
        calls_.push_back("save " + file);
        return failing_ != suffix_;
    }
    Read read(const std::string& file, const CobjectLookup&) override {
        calls_.push_back("read " + file);
        return failing_ == suffix_ ? Read::refused : Read::read;
    }
    void adopt() override { calls_.push_back(std::string("adopt ") + suffix_); }

private:
    const char* suffix_;
    std::vector<std::string>& calls_;
    const std::string& failing_;
};

// Every call the scene makes into the editor and into the list files of its room file set, as
// text in call order.
class RecordingHooks : public CsceneHost,
                       public CobjectDeletionWatcher,
                       public CroomCharacters,
                       public CdialogInput {
public:
    // These record what the scene tells its editor; the scene goes before them.
    void attachTo(Cscene& scene) {
        scene.setHost(this);
        scene.setObjectDeletionWatcher(this);
        scene.setRoomCharacters(this);
    }

    std::vector<std::string> calls;
    // The list whose save fails, or whose file is refused, when set.
    std::string failingList;
    // Four list files, as the character lists are: registered with a scene's room file set.
    RecordingPart lists[4] = {{"mdl", calls, failingList},
                              {"mbr", calls, failingList},
                              {"ska", calls, failingList},
                              {"anb", calls, failingList}};
    void addListsTo(Cscene& scene) {
        for (RecordingPart& list : lists) scene.roomFiles.add(list);
    }
    // The new-object dialog's answer; cancelled when not set.
    bool dialogOk = false;
    ObjectNameChoice choice;
    std::vector<std::string> dialogNames;

    void refreshPages(PageGroup group) override {
        static const char* names[] = {"general", "members", "skeletons", "models", "animations"};
        calls.push_back(std::string("pages ") + names[int(group)]);
    }
    void markForRedraw(ViewWindow window) override {
        calls.push_back("redraw " + std::to_string(int(window)));
    }
    void setModelerTitle(const std::string& title) override { calls.push_back("title " + title); }
    void returnToRoomMode() override { calls.push_back("room mode"); }
    bool askNewObject(const std::vector<std::string>& names, ObjectNameChoice& answer) override {
        calls.push_back("dialog");
        dialogNames = names;
        answer = choice;
        return dialogOk;
    }
    void releaseMouseCapture() override { calls.push_back("release capture"); }
    void giveUpButton() override { calls.push_back("give up button"); }
    void forgetShift() override { calls.push_back("forget shift"); }
    void rebuildPosedCharacter() override { calls.push_back("pose"); }
    void rebuildMembers() override { calls.push_back("members"); }
    void leaveAnimation() override { calls.push_back("leave animation"); }
    void clearActiveSkeleton() override { calls.push_back("no skeleton"); }
    void objectDeleted(const CsceneObject& object) override {
        calls.push_back("deleted " + std::string(object.nameView()));
    }

    bool called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
};

}  // namespace scene_bytes
