/*
 * Drives the editor's member, model, skeleton and animation pages by calling their button handlers
 * directly, then compares the global lists, the list and tree widgets and the recorded message
 * boxes with what should follow. The CharacterPages fixture puts a small model into a scene, and
 * its scripted editor answers the dialogs and notes the calls the pages make back. A typical test
 * creates a page, sets its host where it has one, calls onCreate, selects a row and presses. Rows
 * carry the address of their record, which is how tests tell apart records of one name. The lists,
 * the vertex selection and the scene are globals, so the fixture has to put them back after a
 * test.
 */
#include <filesystem>
#include <functional>
#include <optional>

#include "character/AnimBank.h"
#include "character/AnimPage.h"
#include "character/CharacterPagesHost.h"
#include "character/MemberPage.h"
#include "character/ModelsPage.h"
#include "character/SkelPage.h"
#include "scene/Scene.h"
#include "scene/SceneLight.h"
#include "tests/character/SkelFixtures.h"

using namespace skel_fixtures;

namespace {

// The editor around the pages, scripted: the mode, the dialogs' answers, the Skel window.
struct FakeEditor : CcharacterPagesHost, CskelWindowLink {
    bool modeler = true;
    // The answer of both skeleton dialogs. An empty optional plays a cancelled dialog, after which
    // a page must create nothing.
    std::optional<std::string> dialogAnswer;
    // Shared by the export and the import dialog, so a test that does both sets it again in
    // between.
    std::optional<std::string> fileAnswer;
    // The name a page last proposed for an export, kept so that a test can check how it was
    // cleaned.
    std::string proposal;
    int windowShown = 0;
    // Index into g_anims of the animation being edited; any negative value means the editor is not
    // in animation mode.
    int animIndex = -1;
    // Counts the calls of leaveAnim, since an animIndex of -1 alone can't tell leaving the mode
    // from never having entered it.
    int left = 0;
    CskelPart* selectedPart = nullptr;

    bool modelerModeActive() const override { return modeler; }
    std::optional<std::string> askSkeletonModel() override { return dialogAnswer; }
    std::optional<std::string> askAnimSkeleton() override { return dialogAnswer; }
    std::optional<std::string> chooseExportFile(PageFileKind, const std::string& name) override {
        proposal = name;
        return fileAnswer;
    }
    std::optional<std::string> chooseImportFile() override { return fileAnswer; }
    void showSkelWindow() override { ++windowShown; }

    bool inAnimationMode() const override { return animIndex >= 0; }
    int animationIndex() const override { return animIndex; }
    void showAnim(int index) override { animIndex = index; }
    void leaveAnim() override {
        animIndex = -1;
        ++left;
    }
    void forgetParts() override { selectedPart = nullptr; }
    void selectPart(CskelPart* part) override { selectedPart = part; }
};

class CharacterPages : public SkelTest {
protected:
    // The base setup runs first. The body then gets five vertices, so 0 to 4 are valid indices,
    // and an anchor of (1, 2, 3), the value that the set buttons are expected to store.
    void SetUp() override {
        SkelTest::SetUp();
        character.setWindowLink(&editor);
        g_skelInstance.setWindowLink(&editor);
        body.setName("body");
        setMesh(body.mesh, {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {0, 20, 0}, {0, 30, 0}}, {});
        body.anchor = Cvector3(1, 2, 3);
        instance.object = &body;
        g_scene.current = &instance;
        g_vertexSelectionCount = 0;
    }
    // The globals point at members of this fixture: the scene at instance, g_skelInstance at
    // editor. They outlive the fixture, so those pointers must be reset here or the next test
    // would follow dangling ones. The base teardown runs last, in the reverse of SetUp.
    void TearDown() override {
        g_scene.current = nullptr;
        g_vertexSelectionCount = 0;
        g_skelInstance.clear();
        g_activeSkelName.set("");
        character.setWindowLink(nullptr);
        g_skelInstance.setWindowLink(nullptr);
        SkelTest::TearDown();
    }
    // The box texts in the order they were shown. Comparing the whole vector also catches a box
    // too many.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& box : ui.boxes) texts.push_back(box.text);
        return texts;
    }
    // Replaces the global vertex selection, keeping the given order. Nothing checks the size
    // against the array, so pass short lists; an empty one clears the selection.
    void select(std::initializer_list<int32_t> vertices) {
        g_vertexSelectionCount = 0;
        for (int32_t v : vertices) g_vertexSelection[g_vertexSelectionCount++] = v;
    }
    // A two-node figure over the body, skeleton "walker", the character buildable.
    void figure() {
        // The second node is called "neck" but its member is "head", so a test can see whether a
        // name came from the model or from the member. Skeleton members match nodes by position:
        // node 0 gets "torso", node 1 "head".
        addMember(body, {"torso", {0, 1}, {0, 0, 0}, {0, 10, 0}, {{0, 10, 0}}});
        addMember(body, {"head", {3, 4}, {0, 10, 0}, {0, 30, 0}, {}});
        addModel("fig", {{"torso", ""}, {"neck", "torso"}});
        addSkel("walker", "fig", {"torso", "head"});
    }

    FakeEditor editor;
    CsceneModel body;
    CsceneInstance instance;
};

// --- Member page

TEST_F(CharacterPages, TheMemberCheckGivesItsMessageOrLetsTheButtonWork) {
    // Presses seven buttons in seven situations, with a fresh member and page each time. Where a
    // button must refuse, both its message and the untouched data are checked.
    CsceneModel other, block;
    other.setName("other");
    block.setName("!block");
    CsceneLight light;
    using Button = std::function<void(CPropModelerMember&)>;
    // The flag splits the buttons into two groups. Those with true refuse an auto-tiled block but
    // accept a member taken from another model; those with false insist that the member's source
    // is the object in the scene.
    const struct {
        const char* name;
        Button press;
        bool autoblockTest;
    } buttons[] = {
        {"Attribuer", [](CPropModelerMember& p) { p.OnAssignPoints(); }, true},
        {"Obtenir", [](CPropModelerMember& p) { p.OnGetPoints(); }, false},
        {"Set Pivot", [](CPropModelerMember& p) { p.OnSetPivot(); }, true},
        {"Set2", [](CPropModelerMember& p) { p.OnSetPoint(2); }, true},
        {"Get3", [](CPropModelerMember& p) { p.OnGetPoint(3); }, false},
        {">4", [](CPropModelerMember& p) { p.OnSetSlot(4); }, true},
        {"<8", [](CPropModelerMember& p) { p.OnGetSlot(8); }, true},
    };
    // In noInstance and aLight there is no model to work on, and the buttons are expected to do
    // nothing without a message.
    enum Case { noInstance, aLight, roomMode, autoblock, noRow, otherSource, sameSource };
    for (Case c : {noInstance, aLight, roomMode, autoblock, noRow, otherSource, sameSource}) {
        for (const auto& button : buttons) {
            SCOPED_TRACE(std::string(button.name) + " case " + std::to_string(c));
            freeAllMembers();
            ui.boxes.clear();
            // For autoblock the member comes from "other" too, so a button without the block test
            // still refuses, but with the message about the source.
            Cmember& member = addMember(c == otherSource || c == autoblock ? other : body,
                                        {"arm", {0, 1}, {5, 5, 5}, {6, 6, 6}, {}});
            // Button numbers count from 1, array places from 0: "<8" reads slots[7] and ">4"
            // writes slots[3].
            member.slots[7] = Cvector3(8, 8, 8);
            member.point3 = Cvector3(3, 3, 3);
            CPropModelerMember page;
            page.host.set(&editor);
            page.onCreate();
            // In noRow the list does have a row, but none is selected.
            if (c != noRow) page.list.select(0);
            instance.object = c == aLight      ? static_cast<CsceneObject*>(&light)
                              : c == autoblock ? &block
                                               : &body;
            g_scene.current = c == noInstance ? nullptr : &instance;
            editor.modeler = c != roomMode;
            // Differs from the member's own {0, 1}, so an assignment that took place can be told
            // from one that did not.
            select({2, 3});
            // The get buttons overwrite the anchor, so it is set again before every press;
            // otherwise a value left by an earlier round could pass for a result.
            body.anchor = block.anchor = Cvector3(1, 2, 3);

            button.press(page);

            // Stays empty for noInstance, aLight, sameSource, and for otherSource with a button of
            // the first group.
            std::vector<std::string> expected;
            if (c == roomMode) expected = {kMsgNotModelerMode};
            if (c == autoblock) expected = {button.autoblockTest ? kMsgAutoblock : kMsgOtherSource};
            if (c == noRow) expected = {kMsgNoMemberChosen};
            if (c == otherSource && !button.autoblockTest) expected = {kMsgOtherSource};
            EXPECT_EQ(messages(), expected);
            // The checks below compare "the data has the new value" with this flag, so one line
            // covers both success and refusal.
            const bool works = c == sameSource || (c == otherSource && button.autoblockTest);
            const std::string name = button.name;
            if (name == "Attribuer") {
                EXPECT_EQ(member.indices == std::vector<int32_t>({2, 3}), works);
                if (works) {
                    EXPECT_EQ(page.list.cell(0, 2), "2");
                }
            }
            if (name == "Obtenir" || name == "Get3" || name == "<8") {
                // The get buttons copy a stored point into the body's anchor. The three stored
                // points differ, so reading the wrong field shows up.
                const Cvector3 wanted = name == "Obtenir" ? Cvector3(5, 5, 5)
                                        : name == "Get3"  ? Cvector3(3, 3, 3)
                                                          : Cvector3(8, 8, 8);
                EXPECT_EQ(body.anchor == wanted, works);
                if (name == "Obtenir" && works) {
                    EXPECT_EQ(g_vertexSelectionCount, 2);
                }
            }
            if (name == ">4") {
                EXPECT_EQ(member.slots[3] == Cvector3(1, 2, 3), works);
            }
            // The pivot and point 2 come from the member's own source model.
            if (name == "Set Pivot") {
                // For a member of "other" the pivot must become that model's anchor, not the (1,
                // 2, 3) of the body in the scene. In the refused cases the pivot keeps its first
                // value (5, 5, 5), which matches neither, so the comparison is false as works is.
                EXPECT_EQ(member.pivot == (c == sameSource ? Cvector3(1, 2, 3) : other.anchor),
                          works);
            }
        }
    }
}

TEST_F(CharacterPages, AddedMembersAreNamedByTheCounterWhateverTheyAreRenamedTo) {
    CPropModelerMember page;
    page.host.set(&editor);
    page.onCreate();
    // As a load that read no member leaves it.
    g_memberCounter = 0;
    // An empty selection is accepted: the member is created with no vertices.
    select({});
    page.OnAddMember();
    ASSERT_EQ(g_members.count(), 1);
    const Cmember& first = *g_members.head();
    // The literal is split after \xe8 because the letters "c" and "e" are hex digits too and would
    // otherwise be read as part of the escape.
    EXPECT_EQ(first.name.view(),
              "pi\xe8"
              "ce 0");
    EXPECT_EQ(first.vertexCount(), 0);
    // With no explicit pivot given, the new member starts with pivot and point 2 at the model's
    // anchor.
    EXPECT_EQ(first.pivot, Cvector3(1, 2, 3));
    EXPECT_EQ(first.point2, Cvector3(1, 2, 3));
    EXPECT_EQ(page.list.editedRow, 0);
    EXPECT_EQ(page.list.selected(), 0);
    // After this rename no member bears the first number any more, yet the next one is still
    // number 1: the counter decides, not the names in the list.
    page.onEndLabelEdit(0, "torso");
    select({1, 0});
    page.OnAddMember();
    EXPECT_EQ(g_members.tail()->name.view(),
              "pi\xe8"
              "ce 1");
    // The indices are stored in the order they were picked, not sorted.
    EXPECT_EQ(g_members.tail()->indices, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(page.list.cell(1, 2), "2");
    EXPECT_EQ(g_memberCounter, 2);

    // In the room mode a message; on an auto-tiled block nothing at all.
    editor.modeler = false;
    page.OnAddMember();
    EXPECT_EQ(messages(), std::vector<std::string>{kMsgNotModelerMode});
    editor.modeler = true;
    // The leading "!" makes the name that of an auto-tiled block. The box count stays at 1, from
    // the room mode press above.
    body.setName("!block");
    page.OnAddMember();
    EXPECT_EQ(g_members.count(), 2);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(CharacterPages, ObtenirRefusesIndicesOutsideTheModelAndFillsAtMostTheSelection) {
    CPropModelerMember page;
    page.host.set(&editor);
    page.onCreate();
    Cmember& member = addMember(body, {"arm", {0, 1}, {}, {}, {}});
    page.refreshList();
    page.list.select(0);
    // Index 0 is valid and 9 is not, as the body has five vertices. The selection must stay empty,
    // so the good index may not be taken over before the bad one is found.
    member.indices = {0, 9};
    page.OnGetPoints();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(g_vertexSelectionCount, 0);

    // Ten more entries than the selection array holds, every one the valid index 4. The surplus is
    // dropped without a message, and repeated indices are kept.
    member.indices.assign(size_t(kMaxPicks) + 10, 4);
    page.OnGetPoints();
    EXPECT_EQ(g_vertexSelectionCount, kMaxPicks);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

// Rows whose members a load freed while the page was not refreshed: every button sees that the
// row's member is gone (run under the sanitizers).
TEST_F(CharacterPages, RowsOfFreedMembersAreNeverUsed) {
    CPropModelerMember page;
    page.host.set(&editor);
    page.onCreate();
    addMember(body, {"arm", {0}, {}, {}, {}});
    page.refreshList();
    page.list.select(0);
    // As a load adopts the list it read aside: the new records exist before the old are freed.
    CmemberList read;
    // Allocated while the old member is still alive, so the new one can't get the address that the
    // page's row still holds. A lookup by address therefore can't mistake "leg" for "arm".
    read.pushBack(std::make_unique<Cmember>()).name.set("leg");
    g_members = std::move(read);
    // A row whose record has gone from g_members counts as no row at all, hence the same message
    // as without a selection.
    for (const auto& press : std::vector<std::function<void()>>{
             [&] { page.OnAssignPoints(); }, [&] { page.OnGetPoints(); },
             [&] { page.OnSetPivot(); }, [&] { page.OnSetPoint(2); }, [&] { page.OnSetPoint(3); },
             [&] { page.OnGetPoint(2); }, [&] { page.OnSetSlot(1); }, [&] { page.OnGetSlot(1); }}) {
        ui.boxes.clear();
        press();
        EXPECT_EQ(messages(), std::vector<std::string>{kMsgNoMemberChosen});
    }
    ui.boxes.clear();
    // Deleting and renaming give up silently instead, and the new member must keep its place and
    // its name.
    page.OnDeleteMember();
    page.OnRename();
    page.onEndLabelEdit(0, "renamed");
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(g_members.count(), 1);
    EXPECT_EQ(g_members.head()->name.view(), "leg");
}

// --- Label edits

TEST_F(CharacterPages, LabelEditsCutNamesAndSortByUnsignedBytes) {
    createModel("beta");
    createModel("Zed");
    createModel("alpha");
    CPropModelerModele models;
    models.onCreate();
    const auto names = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < models.list.count(); ++i) texts.push_back(models.list.cell(i, 0));
        return texts;
    };
    // Capitals sort before small letters, since "Z" is 0x5A and "a" is 0x61.
    EXPECT_EQ(names(), (std::vector<std::string>{"Zed", "alpha", "beta"}));
    const std::string long70(70, 'x');
    // The cases build on one another: each starts from the names the one before it left. An empty
    // text is refused and the old name stays; 70 characters are cut to 63.
    const struct {
        std::string from, typed, stored;
        std::vector<std::string> order;
    } cases[] = {
        {"beta", "\xe9t\xe9", "\xe9t\xe9", {"Zed", "alpha", "\xe9t\xe9"}},  // 0xE9 after 'z'
        {"alpha", "", "alpha", {"Zed", "alpha", "\xe9t\xe9"}},              // nothing changes
        {"Zed", "Aa", "Aa", {"Aa", "alpha", "\xe9t\xe9"}},
        {"Aa", long70, std::string(63, 'x'), {"alpha", std::string(63, 'x'), "\xe9t\xe9"}},
    };
    for (const auto& c : cases) {
        const int row = models.list.findText(c.from);
        ASSERT_GE(row, 0) << c.from;
        // Taken before the edit, because sorting may move the record to another row, after which
        // the row number would name a different model.
        const void* record = models.list.record(row);
        models.onEndLabelEdit(row, c.typed);
        EXPECT_EQ(static_cast<const Cmodel*>(record)->name.view(), c.stored);
        EXPECT_EQ(names(), c.order);
        if (!c.typed.empty()) {
            // The renamed record must be scrolled into view at its new place.
            EXPECT_EQ(models.list.visibleRow, models.list.findRecord(record));
        }
    }

    // Members hold 47 bytes.
    CPropModelerMember members;
    members.host.set(&editor);
    members.onCreate();
    addMember(body, {"arm", {}, {}, {}, {}});
    members.refreshList();
    members.onEndLabelEdit(0, long70);
    EXPECT_EQ(g_members.head()->name.view(), std::string(47, 'x'));
}

// --- Models page and the drag tree

TEST_F(CharacterPages, TheDragTreeMovesOnlyLeavesAndTheModelFollows) {
    // a { b { d }, c }
    const auto start = [&](CPropModelerModele& page) {
        // Every case starts from a fresh model, so a move in one doesn't affect the next.
        clearModels();
        addModel("fig", {{"a", ""}, {"b", "a"}, {"c", "a"}, {"d", "b"}});
        page.refreshModelList();
    };
    // The expected nodes follow the tree from the top down, children before siblings. That is why
    // dropping "d" on itself moves nothing and still changes the order: the model had a, b, c, d,
    // while the tree gives a, b, d, c, as "d" lies under "b".
    const struct {
        const char* dragged;
        const char* target;  // "" empty space
        bool moved;
        std::vector<std::pair<std::string, std::string>> nodes;  // after readTree
    } cases[] = {
        {"d", "c", true, {{"a", ""}, {"b", "a"}, {"c", "a"}, {"d", "c"}}},
        {"d", "", true, {{"a", ""}, {"b", "a"}, {"c", "a"}, {"d", ""}}},
        {"c", "d", true, {{"a", ""}, {"b", "a"}, {"d", "b"}, {"c", "d"}}},
        {"d", "d", false, {{"a", ""}, {"b", "a"}, {"d", "b"}, {"c", "a"}}},
        {"b", "c", false, {}},  // has a child: no drag
    };
    CPropModelerModele page;
    page.onCreate();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " onto " + c.target);
        start(page);
        CdragTree& tree = page.tree;
        // Searches depth first and returns 0 when nothing matches. The node names are unique here,
        // so the text is enough to identify an item.
        const auto find = [&](const std::string& text) {
            std::function<CnodeTree::Item(CnodeTree::Item)> walk = [&](CnodeTree::Item item) {
                for (; item; item = tree.nextSibling(item)) {
                    if (tree.text(item) == text) return item;
                    if (CnodeTree::Item found = walk(tree.firstChild(item))) return found;
                }
                return CnodeTree::Item(0);
            };
            return walk(tree.firstRoot());
        };
        const CnodeTree::Item dragged = find(c.dragged);
        const CnodeTree::Item target = *c.target ? find(c.target) : 0;
        tree.beginDrag(dragged);
        EXPECT_EQ(tree.selected(), dragged);
        // "b" has the child "d", so beginDrag selects it but starts no drag: neither the flag nor
        // the cursor changes.
        const bool leaf = std::string(c.dragged) != "b";
        EXPECT_EQ(tree.dragFlag, leaf ? 1 : 0);
        EXPECT_EQ(tree.cursor == CdragTree::Cursor::sizeNorthSouth, leaf);
        tree.dragOver(target);
        // The drop has to end the drag in any case, also when nothing was moved: flag, cursor and
        // mouse capture are checked for the refused cases too.
        page.onTreeDrop();
        EXPECT_EQ(tree.dragFlag, 0);
        EXPECT_EQ(tree.cursor, CdragTree::Cursor::normal);
        EXPECT_FALSE(tree.captured);
        // Compared by text and not by handle, so the check doesn't depend on the moved node
        // keeping its item.
        EXPECT_EQ(tree.text(tree.selected()), c.dragged);
        if (target && c.moved) {
            EXPECT_TRUE(tree.expanded(target));
        }
        // An empty list marks the refused drag; the model itself is then checked, where "b" must
        // still be node 1.
        if (c.nodes.empty()) {
            EXPECT_EQ(g_models.head()->findNode("b"), 1);  // unchanged
            continue;
        }
        std::vector<std::pair<std::string, std::string>> nodes;
        for (const CmodelNode& node : g_curModel->nodes)
            nodes.emplace_back(node.name.view(), node.parent.view());
        EXPECT_EQ(nodes, c.nodes);
    }
}

TEST_F(CharacterPages, NodeButtonsEditTheSelectedModelsTree) {
    CPropModelerModele page;
    page.onCreate();
    page.OnAddNode();  // no model: nothing
    EXPECT_EQ(page.tree.itemCount(), 0);
    page.OnNewModel();
    Cmodel& model = *g_models.head();
    EXPECT_EQ(g_curModel, &model);
    page.OnAddNode();
    ASSERT_EQ(model.nodeCount(), 1);
    EXPECT_EQ(model.nodes[0].name.view(), "New");
    const CnodeTree::Item item = page.tree.selected();
    EXPECT_EQ(page.tree.editedItem, item);
    // Node names are cut to 63 characters like model names, and an empty label leaves the name as
    // it was.
    page.onTreeEndLabelEdit(item, std::string(80, 'n'));
    EXPECT_EQ(model.nodes[0].name.view(), std::string(63, 'n'));
    page.onTreeEndLabelEdit(item, "");
    EXPECT_EQ(model.nodes[0].name.view(), std::string(63, 'n'));
    // Starts at 1 because one node exists already. The model fills up to exactly kMaxModelNodes
    // without a message; the next press is the first to be refused.
    for (int i = 1; i < kMaxModelNodes; ++i) page.OnAddNode();
    EXPECT_EQ(model.nodeCount(), kMaxModelNodes);
    EXPECT_TRUE(ui.boxes.empty());
    page.OnAddNode();
    EXPECT_EQ(messages(), std::vector<std::string>{CPropModelerModele::kMsgTooManyNodes});
    page.tree.select(item);
    page.OnDeleteNode();
    EXPECT_EQ(model.nodeCount(), kMaxModelNodes - 1);
}

TEST_F(CharacterPages, DeletingOneOfTwoModelsOfOneNameKeepsTheOtherUsable) {
    CPropModelerModele page;
    page.onCreate();
    page.OnNewModel();
    // New models go to the front of the list, so head() has to be read after each press to get
    // hold of both.
    Cmodel* older = g_models.head();
    page.OnNewModel();
    Cmodel* newer = g_models.head();
    ASSERT_NE(older, newer);
    // The older one's row selected and deleted: the newer stays.
    page.list.select(page.list.findRecord(older));
    page.OnDeleteModel();
    ASSERT_EQ(g_models.count(), 1);
    EXPECT_EQ(g_models.head(), newer);
    // Deleting leaves no current model, although another one remains; the click on its row below
    // makes it current.
    EXPECT_EQ(g_curModel, nullptr);
    EXPECT_EQ(page.list.count(), 1);
    page.list.select(0);
    page.onListClick();
    EXPECT_EQ(g_curModel, newer);
    page.OnAddNode();
    EXPECT_EQ(newer->nodeCount(), 1);
    // Emptying the list forgets the selected model.
    clearModels();
    // The pointer must be reset along with the list, or the next node button would use a freed
    // model.
    EXPECT_EQ(g_curModel, nullptr);
}

// --- Skel page

TEST_F(CharacterPages, SkelPageAssignsMembersActivatesAndExports) {
    figure();
    CPropModelerSkel page;
    page.host.set(&editor);
    page.onCreate();
    // One row more than there are members: row 0 is "[Aucun]", which stands for no member.
    ASSERT_EQ(page.memberList.count(), 3);
    EXPECT_EQ(page.memberList.cell(0, 0), "[Aucun]");
    ASSERT_EQ(page.nodeList.count(), 2);
    EXPECT_EQ(page.nodeList.cell(1, 1), "head");

    // Builds g_skelInstance from the selected skeleton; without that there would be no parts for
    // the node clicks below to select.
    page.OnActivate();
    ASSERT_EQ(g_skelInstance.partCount, 2);
    // The node row selects its member row and the window's part.
    page.nodeList.select(1);
    page.OnNodeClick();
    EXPECT_EQ(page.memberList.cell(page.memberList.selected(), 0), "head");
    EXPECT_EQ(editor.selectedPart, &g_skelInstance.parts[1]);  // the part of the node's name
    page.nodeList.select(0);
    page.OnNodeClick();
    EXPECT_EQ(editor.selectedPart, &g_skelInstance.parts[0]);

    // "[Aucun]" takes the member away from the node.
    page.nodeList.select(1);
    page.memberList.select(0);
    page.OnMemberClick();
    // The node's place in the skeleton is emptied, not removed, so members stay aligned with the
    // model's nodes.
    EXPECT_TRUE(g_skelDefs.head()->members[1].empty());
    EXPECT_EQ(page.nodeList.cell(1, 1), "");

    // Exports: the proposal made a file name, the chosen path given the extension.
    g_skelDefs.head()->name.set("a/../b");
    page.refreshSkelList();
    editor.fileAnswer = "x.txt";
    page.OnSaveSkel(2);
    EXPECT_EQ(editor.proposal, "a____b");
    EXPECT_EQ(testing_support::readFile("x.skl").size() > 14, true);
    // A path without an extension gets one, whereas "x.txt" above had its own replaced.
    editor.fileAnswer = "y";
    page.OnSaveSkel(1);
    EXPECT_TRUE(testing_support::fileExists("y.skl"));
}

TEST_F(CharacterPages, NewSkeletonsGoFirstAndDeleteTakesTheSelectedOne) {
    figure();
    CPropModelerSkel page;
    page.host.set(&editor);
    page.onCreate();
    // A cancelled dialog: the count stays at the one skeleton made by figure().
    editor.dialogAnswer = std::nullopt;
    page.OnNewSkel();
    EXPECT_EQ(g_skelDefs.count(), 1);
    editor.dialogAnswer = "fig";
    page.OnNewSkel();
    // A second "new" beside the first is allowed for skeletons, unlike animations, where the page
    // refuses it.
    page.OnNewSkel();
    ASSERT_EQ(g_skelDefs.count(), 3);
    CskelDef* newest = g_skelDefs.head();
    EXPECT_EQ(newest->name.view(), "new");
    EXPECT_EQ(page.skelList.record(page.skelList.selected()), newest);
    EXPECT_EQ(page.skelList.editedRow, page.skelList.selected());
    EXPECT_EQ(page.nodeList.count(), 2);
    // The older "new" selected and deleted.
    CskelDef* older = &g_skelDefs.at(1);
    // Both rows read "new", so the row is found by its record. Going by the name could delete the
    // wrong one.
    page.skelList.select(page.skelList.findRecord(older));
    page.OnDeleteSkel();
    EXPECT_EQ(g_skelDefs.count(), 2);
    EXPECT_EQ(g_skelDefs.head(), newest);
    EXPECT_FALSE(g_skelDefs.contains(older));
}

// --- Anim page

TEST_F(CharacterPages, AnimationsTakeFreeSlotsRefuseDuplicatesAndAFullBank) {
    CPropModelerAnim page;
    page.host.set(&editor);
    page.onCreate();
    // No skeleton of this name is defined in this test: adding an animation stores the name
    // without needing the skeleton itself.
    editor.dialogAnswer = "walker";
    page.OnAddAnim();
    ASSERT_EQ(g_animCount, 1);
    EXPECT_EQ(g_anims[0].name.view(), "new");
    EXPECT_EQ(page.list.editedRow, 0);
    // The first animation is still called "new", so the second press is refused. Renaming it to
    // "walk" below frees the name again.
    page.OnAddAnim();
    EXPECT_EQ(messages(), std::vector<std::string>{CPropModelerAnim::kMsgExists});
    EXPECT_EQ(g_animCount, 1);

    page.onEndLabelEdit(0, "walk");
    page.list.select(0);
    page.OnCopyAnim();
    ASSERT_EQ(g_animCount, 2);
    EXPECT_EQ(g_anims[1].name.view(), "(walk)");
    EXPECT_EQ(g_anims[1].skeleton.view(), "walker");

    // A freed slot is used again before the count grows.
    g_anims[2].init("run", "walker");
    g_animCount = 3;
    page.refreshAnimList();
    page.list.select(page.list.findText("(walk)"));
    page.OnDeleteAnim();
    // An empty name marks a slot as free. g_animCount is an upper bound of the slots in use rather
    // than their number: it stays 3 while two animations are listed.
    EXPECT_TRUE(g_anims[1].name.empty());
    EXPECT_EQ(page.list.count(), 2);
    page.OnAddAnim();
    EXPECT_EQ(g_anims[1].name.view(), "new");
    EXPECT_EQ(g_animCount, 3);

    for (int i = 3; i < kMaxAnims; ++i) g_anims[i].init("n" + std::to_string(i), "walker");
    g_animCount = kMaxAnims;
    ui.boxes.clear();
    // Slot 1 already holds a "new" for "walker". With another skeleton the press can't count as a
    // duplicate, which leaves the full bank as the reason to refuse.
    editor.dialogAnswer = "runner";
    page.OnAddAnim();
    EXPECT_EQ(messages(), std::vector<std::string>{CPropModelerAnim::kMsgBankFull});
    EXPECT_EQ(g_animCount, kMaxAnims);
}

TEST_F(CharacterPages, EditOpensTheSelectedAnimationOfTwoWithOneName) {
    figure();
    CPropModelerAnim page;
    page.host.set(&editor);
    page.onCreate();
    g_anims[0].init("walk", "walker");
    g_anims[1].init("walk", "walker");
    // This skeleton is not defined, so nothing can be built from it.
    g_anims[2].init("walk", "nothing");
    g_animCount = 3;
    page.refreshAnimList();
    page.list.select(page.list.findRecord(&g_anims[1]));
    page.OnEditAnim();
    // The editor is given the place in the bank, which a search for the name "walk" could not have
    // settled.
    EXPECT_EQ(editor.animIndex, 1);
    EXPECT_EQ(editor.windowShown, 1);
    EXPECT_EQ(g_activeSkelName.view(), "walker");

    // Deleting the edited animation leaves animation mode.
    page.OnDeleteAnim();
    EXPECT_EQ(editor.animIndex, -1);
    EXPECT_EQ(editor.left, 1);

    // A skeleton that builds nothing: the message, no animation mode.
    page.list.select(page.list.findRecord(&g_anims[2]));
    page.OnEditAnim();
    EXPECT_EQ(messages(), std::vector<std::string>{CPropModelerAnim::kMsgCannotEdit});
    EXPECT_EQ(editor.animIndex, -1);
    // Still the one showing from the successful edit, so a failed build must be noticed before the
    // window is opened.
    EXPECT_EQ(editor.windowShown, 1);
}

TEST_F(CharacterPages, ExportAndImportGoThroughTheChosenPath) {
    CPropModelerAnim page;
    page.host.set(&editor);
    page.onCreate();
    g_anims[0].init("walk", "walker");
    g_animCount = 1;
    page.refreshAnimList();
    page.list.select(0);
    std::filesystem::create_directory("out");
    // The extension of a skeleton file, in capitals, chosen for an animation: the page must
    // replace it with "ani".
    editor.fileAnswer = folder.path() + "/out/w.SKL";
    page.OnExportAnim();
    EXPECT_EQ(editor.proposal, "walk");
    ASSERT_TRUE(testing_support::fileExists("out/w.ani"));

    editor.fileAnswer = folder.path() + "/out/w.ani";
    page.OnImportAnim();
    ASSERT_EQ(g_animCount, 2);
    // The name "walk" is taken, so the import is stored under a name in brackets and the existing
    // animation is left alone.
    EXPECT_EQ(g_anims[1].name.view(), "(walk)");  // the exported one is still there
    EXPECT_EQ(page.list.count(), 2);
    EXPECT_EQ(page.list.record(page.list.selected()), &g_anims[1]);
}

TEST(PageFiles, ExtensionsAreSetOnTheFileName) {
    // The part after the last dot is replaced, so "b.x.y" becomes "b.x.ani". A dot in a folder
    // name doesn't count: "a.d/b" has no extension and gets one added.
    const struct {
        const char* chosen;
        const char* path;
    } cases[] = {{"a/b.txt", "a/b.ani"},
                 {"a/b", "a/b.ani"},
                 {"a.d/b", "a.d/b.ani"},
                 {"b.ANI", "b.ani"},
                 {"b.x.y", "b.x.ani"}};
    for (const auto& c : cases) EXPECT_EQ(withExtension(c.chosen, "ani"), c.path) << c.chosen;
}

}  // namespace
