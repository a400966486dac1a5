/*
 * Tests how a scene keeps its objects and instances: two doubly linked lists with new entries at
 * the head, a name table that finds objects by exact bytes, and a current instance that must stay
 * valid through deletions. Deleting an object takes its instances, its table entry and references
 * to it along. The fixture attaches recording hooks, so tests can also check what the editor was
 * told and in which order. The last test drives the rename dialog with scripted input and a table
 * of cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/HeadlessUi.h"
#include "scene/Scene.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"
#include "tests/scene/SceneBytes.h"

using namespace scene_bytes;

namespace {

// Names of equal byte sums, as block names are: enough of them that the table grows under them.
TEST(NameHash, NamesOfEqualByteSumsKeepTheirResultsAsTheTableGrows) {
    Cscene scene;
    std::vector<std::string> names;
    // Sorted letters start the run of permutations, so next_permutation gives a different name
    // each time. There are 12!/2^6 = 7484400 of them, far more than the 6000 wanted.
    std::string letters = "aabbccddeeff";
    do names.push_back(letters);
    while (names.size() < 6000 && std::next_permutation(letters.begin(), letters.end()));
    // Where char is signed, 0xE9 is -23, so the two bytes add up to -46 and the name must still be
    // found.
    names.push_back("\xE9\xE9");  // a negative byte sum
    std::vector<CsceneObject*> objects;
    for (const std::string& name : names) {
        objects.push_back(scene.newObject(CsceneObject::LIGHT));
        ASSERT_TRUE(scene.nameObject(objects.back(), name)) << name;
    }
    for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(scene.findObject(names[i]), objects[i]);
    EXPECT_EQ(scene.findObject("aabbccddeef"), nullptr);
    EXPECT_EQ(scene.findObject("aabbccddeeff "), nullptr);

    // A second object of a name in use is refused, by name and by entry: the first stays found.
    CsceneObject* twin = scene.newObject(CsceneObject::LIGHT);
    EXPECT_FALSE(scene.nameObject(twin, names[17]));
    // setName changes the object alone and not the table, so the twin holds the name without being
    // found by it. That lets enterObject succeed later, once the name is free.
    twin->setName(names[17]);
    EXPECT_FALSE(scene.enterObject(twin));
    EXPECT_EQ(scene.findObject(names[17]), objects[17]);

    // Deleted, the name is free; entered again, it finds the new holder.
    scene.deleteObject(objects[17]);
    EXPECT_EQ(scene.findObject(names[17]), nullptr);
    EXPECT_TRUE(scene.enterObject(twin));
    EXPECT_EQ(scene.findObject(names[17]), twin);
    EXPECT_EQ(scene.findObject(names[18]), objects[18]);
}

TEST(NameHash, NewestEntryOfAChainIsFoundFirstAndNamesAreExactBytes) {
    CsceneModel first, second, upper, other;
    first.setName("box");
    second.setName("box");
    upper.setName("Box");
    other.setName("xob");  // same letters
    // Used directly, the table takes two objects of one name; refusing duplicates is the scene's
    // part.
    CnameHash hash;
    for (CsceneModel* m : {&first, &second, &upper, &other}) hash.enter(m);
    EXPECT_EQ(hash.find("box"), &second);
    EXPECT_EQ(findObjectInTable(hash, "Box"), &upper);
    EXPECT_EQ(hash.find("xob"), &other);
    EXPECT_EQ(hash.find("bo"), nullptr);
    // The table's growth keeps the newest entry first.
    std::vector<CsceneModel> more(5000);
    for (size_t i = 0; i < more.size(); ++i) {
        more[i].setName("m" + std::to_string(i));
        // The table is given the element's address, and the vector got its full size at once, so
        // the elements do not move.
        hash.enter(&more[i]);
    }
    EXPECT_EQ(hash.find("box"), &second);
    EXPECT_EQ(hash.find("m4999"), &more[4999]);
    // Removal goes by object and not by name: the older box comes to light again.
    hash.remove(&second);
    EXPECT_EQ(hash.find("box"), &first);
    // An entry whose object was renamed since is still removed.
    first.setName("renamed");
    hash.remove(&first);
    // With its old name back, an entry left behind would match again; null shows that it is gone.
    first.setName("box");
    EXPECT_EQ(hash.find("box"), nullptr);
}

TEST(NameHash, SignedNamesAreFoundThroughTheScene) {
    Cscene scene;
    CsceneObject* object = scene.newObject(CsceneObject::LIGHT);
    EXPECT_EQ(scene.findObject(""), nullptr);  // new objects are not entered
    ASSERT_TRUE(scene.nameObject(object, "\xE9t\xE9"));
    EXPECT_EQ(scene.findObject("\xE9t\xE9"), object);
    EXPECT_EQ(scene.findObject("\xC9t\xE9"), nullptr);
    // Naming an object again takes the old name out of the table.
    ASSERT_TRUE(scene.nameObject(object, "\xE9t\xE9 2"));
    EXPECT_EQ(scene.findObject("\xE9t\xE9"), nullptr);
    EXPECT_EQ(scene.findObject("\xE9t\xE9 2"), object);
}

// Members are destroyed in reverse order, so the scene goes first while the hooks and the headless
// UI still exist. They are also built before the constructor body runs, which attaches the hooks
// to a finished scene.
struct SceneRegistry : ::testing::Test {
    SceneRegistry() {
        hooks.attachTo(scene);
        hooks.addListsTo(scene);
    }

    platform::ScopedHeadlessUi ui;
    RecordingHooks hooks;
    Cscene scene;

    CsceneModel* model(const std::string& name) { return namedModel(scene, name); }
    CsceneInstance* place(CsceneObject* object, float x = 0) {
        return scene.newInstance(object, x, 256, 0, Cvector3());
    }
};

TEST_F(SceneRegistry, NewObjectsAndInstancesGoAtTheHead) {
    CsceneObject* a = scene.newObject(CsceneObject::MODEL);
    CsceneObject* b = scene.newObject(CsceneObject::LIGHT);
    EXPECT_EQ(scene.newObject(3), nullptr);
    EXPECT_EQ(scene.objects, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->previous, b);
    EXPECT_EQ(static_cast<CsceneModel*>(a)->mesh.faceCapacity(), 64);

    CsceneInstance* first = place(a);
    scene.current = first;
    CsceneInstance* second = scene.newModelInstance({1, 2, 3}, CsceneObject::LIGHT);
    EXPECT_EQ(scene.instances, second);
    EXPECT_EQ(scene.current, first);
    EXPECT_EQ(second->position, Cvector3(1, 2, 3));
    EXPECT_EQ(second->object, scene.objects);
    EXPECT_NE(instanceLight(second), nullptr);
}

TEST_F(SceneRegistry, CurrentInstanceFollowsDeletionAndWraps) {
    CsceneObject* m = model("m");
    // Each goes in at the head, so the list runs head, middle, tail from first to last.
    CsceneInstance* tail = place(m, 1);
    CsceneInstance* middle = place(m, 2);
    CsceneInstance* head = place(m, 3);

    // Without a current instance there is nothing to step from, and it stays null.
    scene.nextInstance();
    EXPECT_EQ(scene.current, nullptr);
    scene.current = tail;
    scene.nextInstance();
    EXPECT_EQ(scene.current, head);

    scene.current = middle;
    scene.deleteInstance(middle);
    EXPECT_EQ(scene.current, head);  // its previous
    EXPECT_EQ(head->next, tail);
    EXPECT_EQ(tail->previous, head);

    scene.deleteInstance(head);  // the head: the new head becomes current
    EXPECT_EQ(scene.instances, tail);
    EXPECT_EQ(scene.current, tail);
    scene.deleteInstance(tail);
    EXPECT_EQ(scene.current, nullptr);
    EXPECT_EQ(scene.instances, nullptr);
    scene.deleteInstance(nullptr);
}

TEST_F(SceneRegistry, DeletingAnObjectDropsItsInstancesHashEntryAndEveryReference) {
    CsceneModel* base = model("base");
    CsceneModel* block = model("!block");
    CsceneInstance* onBase = place(base);
    place(base, 512);
    CsceneInstance* onBlock = place(block);
    // The base is a reference besides the object placed: deleting base must clear it but keep this
    // instance, which places block.
    scene.setInstanceBase(onBlock, base);
    // A cell that shows an instance lets it go with it.
    scene.grid[32 * 4225 + 32 * 65 + 32].instance = onBlock;
    scene.current = onBase;
    EXPECT_EQ(scene.countInstancesOf(base), 2);
    EXPECT_EQ(scene.countInstancesOf(nullptr), 0);

    scene.deleteObject(base);
    EXPECT_EQ(scene.instances, onBlock);
    EXPECT_EQ(onBlock->baseModel, nullptr);
    EXPECT_EQ(scene.findObject("base"), nullptr);
    EXPECT_EQ(scene.objects, block);
    // Current was the oldest instance. As base's two instances go, it falls back towards the head
    // and ends on onBlock, the one left.
    EXPECT_EQ(scene.current, onBlock);
    EXPECT_TRUE(hooks.called("deleted base"));

    scene.deleteObject(block);
    // With strides 4225 = 65 x 65, 65 and 1 this is index 137312, position 32 along each axis. The
    // cell pointed at onBlock, which went with its object.
    EXPECT_EQ(scene.grid[32 * 4225 + 32 * 65 + 32].instance, nullptr);
    EXPECT_EQ(scene.objects, nullptr);
}

TEST_F(SceneRegistry, ResetAllEmptiesEverythingAndTellsTheEditor) {
    place(model("a"));
    scene.current = scene.instances;
    scene.lightingMesh.allocate(10, 10);
    scene.grid[5].flags = 3;
    scene.resetAll();
    EXPECT_EQ(scene.objects, nullptr);
    EXPECT_EQ(scene.instances, nullptr);
    EXPECT_EQ(scene.current, nullptr);
    EXPECT_TRUE(scene.nameHash().empty());
    EXPECT_EQ(scene.lightingMesh.vertexCapacity(), 0);
    EXPECT_EQ(scene.grid[5].flags, 0);
    EXPECT_EQ(g_roomName, "Modeler");
    // The whole call list is compared, so a call too many or out of order fails too. The four
    // resets come before the object is deleted, the redraws last.
    const std::vector<std::string> expected = {
        "reset mdl",     "reset mbr",       "reset ska",        "reset anb",
        "deleted a",     "title Modeler",   "room mode",        "pages models",
        "pages members", "pages skeletons", "pages animations", "leave animation",
        "redraw 0",      "redraw 1",        "redraw 2",         "redraw 3"};
    EXPECT_EQ(hooks.calls, expected);
}

TEST_F(SceneRegistry, ClearGeneratedKeepsOrdinaryObjectsButNoInstance) {
    CsceneModel* kept = model("house");
    CsceneObject* light = scene.newObject(CsceneObject::LIGHT);
    // Names starting with + or ! mark the objects that clearGenerated deletes; house has neither
    // and keeps its table entry.
    scene.nameObject(light, "+123");
    place(kept);
    place(model("!BAAAA"));
    place(light);
    scene.current = scene.instances;
    g_roomName = "room.";
    scene.lightingMesh.allocate(10, 10);
    scene.clearGenerated();
    EXPECT_EQ(scene.instances, nullptr);
    EXPECT_EQ(scene.current, nullptr);
    EXPECT_EQ(scene.objects, kept);
    EXPECT_EQ(kept->next, nullptr);
    EXPECT_EQ(scene.findObject("house"), kept);
    EXPECT_EQ(scene.findObject("+123"), nullptr);
    EXPECT_EQ(g_roomName, "Modeler");
    EXPECT_FALSE(hooks.called("reset mdl"));
    // The lit copy went with the instances. No view keeps a picture of what went: the Preview's
    // lit room, the Texture window's outline, the Modeler's scene.
    EXPECT_EQ(scene.lightingMesh.vertexCapacity(), 0);
    for (ViewWindow view :
         {ViewWindow::modeler, ViewWindow::texture, ViewWindow::preview, ViewWindow::skel})
        EXPECT_TRUE(hooks.called("redraw " + std::to_string(int(view))));
    place(kept);  // still placeable
    EXPECT_EQ(scene.countInstancesOf(kept), 1);
}

TEST_F(SceneRegistry, ApplyInstanceTransformGivesThePlacementToTheModel) {
    CsceneModel* m = model("m");
    CsceneInstance* i = place(m, 700);
    i->rotation = Cvector3(0, 1, 0);
    scene.applyInstanceTransform();  // no current instance: nothing
    EXPECT_EQ(m->position, Cvector3(0, 256, 0));
    scene.current = i;
    scene.applyInstanceTransform();
    EXPECT_EQ(m->position, Cvector3(700, 256, 0));
    EXPECT_EQ(m->rotation, Cvector3(0, 1, 0));
}

struct RenameCase {
    const char* name;
    // Whether the dialog is confirmed; when false, the typed name must have no effect.
    bool ok;
    std::string typed, selected;
    // True when the current instance places a block, an object whose name starts with !.
    bool onBlock;
    platform::Answer answer;
    // What the current instance places afterwards: "same", "copy", or an object's name.
    std::string placed;
    // Text of the message box expected; empty when none may appear.
    std::string box;
};

TEST_F(SceneRegistry, RenameOrCopyTheCurrentObject) {
    // For an ordinary object a typed name in use leads to a question, and Yes places the existing
    // object; a name chosen in the list does so without asking. A block is stricter: a name in use
    // is just refused, and the list choice is ignored. A typed name starting with ! or + is
    // refused.
    const RenameCase cases[] = {
        {"cancelled", false, "new", "", false, platform::Answer::ok, "same", ""},
        {"new name copies", true, "chair", "", false, platform::Answer::ok, "copy", ""},
        {"existing name, Yes", true, "other", "", false, platform::Answer::yes, "other",
         "Un object portant ce nom existe d\xE9ja. voulez-vous l'instancier?"},
        {"existing name, No", true, "other", "", false, platform::Answer::no, "same",
         "Un object portant ce nom existe d\xE9ja. voulez-vous l'instancier?"},
        {"chosen in the list", true, "", "other", false, platform::Answer::ok, "other", ""},
        {"block copied", true, "slab", "", true, platform::Answer::ok, "copy", ""},
        {"block, name in use", true, "other", "", true, platform::Answer::ok, "same",
         "Ce nom existe d\xE9ja."},
        {"block, nothing typed", true, "", "other", true, platform::Answer::ok, "same", ""},
        {"generated name refused", true, "+lamp", "", false, platform::Answer::ok, "same",
         "Un nom ne peut pas commencer par ! ou +."},
        {"block name refused", true, "!BAAAB", "", true, platform::Answer::ok, "same",
         "Un nom ne peut pas commencer par ! ou +."},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes hook calls of its own, so the recorded calls are cleared after it and not before.
        scene.resetAll();
        hooks.calls.clear();
        ui.boxes.clear();
        CsceneModel* source = model(c.onBlock ? "!BAAAB" : "table");
        source->mesh.vertexCount = 3;
        source->gridStep = 8;
        CsceneObject* other = model("other");
        // A second instance of the same object, to show that only the current one changes.
        CsceneInstance* kept = place(source, 100);
        CsceneInstance* current = place(source, 200);
        current->rotation = Cvector3(0, 2, 0);
        scene.current = current;
        hooks.dialogOk = c.ok;
        hooks.choice = {c.typed, c.selected};
        ui.answers = {c.answer};

        scene.renameCurrentObject(hooks);
        // The held button is given up before the dialog, Shift forgotten after it.
        EXPECT_EQ(hooks.calls.front(), "give up button");
        EXPECT_EQ(hooks.calls.back(), "forget shift");
        // The block's own name is not offered, while an ordinary object's is.
        const std::vector<std::string> listed = c.onBlock
                                                    ? std::vector<std::string>{"other"}
                                                    : std::vector<std::string>{"other", "table"};
        EXPECT_EQ(hooks.dialogNames, listed);
        EXPECT_EQ(ui.boxes.empty() ? "" : ui.boxes[0].text, c.box);
        EXPECT_EQ(kept->object, source);
        // Read from the scene again, because a block's copy makes another instance current.
        const CsceneObject* placed = scene.current->object;
        if (c.placed == "same") {
            EXPECT_EQ(scene.current, current);
            EXPECT_EQ(placed, source);
        } else if (c.placed == "copy") {
            // Found by the typed name, so the copy was entered in the table. Grid step 8 and three
            // vertices are what the source was given above, which shows that its content came
            // along.
            EXPECT_EQ(placed, scene.findObject(c.typed));
            EXPECT_EQ(static_cast<const CsceneModel*>(placed)->gridStep, 8);
            EXPECT_EQ(static_cast<const CsceneModel*>(placed)->mesh.vertexCount, 3);
            if (c.onBlock) {
                // The block's copy takes its place with a new instance; the block is switched off.
                EXPECT_NE(scene.current, current);
                EXPECT_EQ(scene.current->position, current->position);
                EXPECT_EQ(scene.current->rotation, current->rotation);
                EXPECT_EQ(current->on, 0);
            }
        } else {
            EXPECT_EQ(placed, other);
        }
    }
}

}  // namespace
