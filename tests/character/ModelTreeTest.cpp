/*
 * Checks that a model's nodes survive the trip into a tree control and back, and that names are
 * cut to their fields. An in-memory tree stands in for the control: fillTree writes the nodes into
 * it, a test may drag a leaf, and readTree rebuilds the node list by walking roots, children and
 * siblings. Nodes name their parent by text, so their order and the cut of long names both matter
 * for finding it again.
 */
#include <string>
#include <vector>

#include "character/ModelFile.h"
#include "character/NodeTree.h"
#include "tests/character/CharacterFixtures.h"

using namespace character_fixtures;
using namespace testing_support;

namespace {

// A tree control in memory: items in insertion order, children in the order they were added.
class FakeTree : public CnodeTree {
public:
    struct Entry {
        std::string text;
        Item parent = 0;
        bool expanded = false;
        bool deleted = false;
    };
    // Items are numbered from 1, which leaves 0 to mean both "no item" and "parent of the roots".
    std::vector<Entry> entries;  // item k is entries[k - 1]

    void deleteAllItems() override { entries.clear(); }
    Item insertLast(Item parent, std::string_view text) override {
        entries.push_back({std::string(text), parent});
        return Item(entries.size());
    }
    void expand(Item item) override { entry(item).expanded = true; }
    Item firstRoot() const override { return nextWithParent(0, 0); }
    Item firstChild(Item item) const override { return nextWithParent(0, item); }
    Item nextSibling(Item item) const override { return nextWithParent(item, entry(item).parent); }
    std::string text(Item item) const override { return entry(item).text; }

    // Drag and drop of a leaf: a copy as the last child of the target, the leaf deleted.
    void drop(Item leaf, Item target) {
        // The text is copied into a new string before entries can grow, so a view into the vector
        // is fine here. The leaf is only marked deleted, because erasing it would renumber the
        // items after it.
        insertLast(target, entry(leaf).text);
        entry(leaf).deleted = true;
    }
    Item find(const std::string& text) const {
        for (size_t k = 0; k < entries.size(); ++k)
            if (!entries[k].deleted && entries[k].text == text) return Item(k + 1);
        return 0;
    }
    std::string parentText(const std::string& text) const {
        // The text must belong to a live item, since entry() cannot take the 0 that find() returns
        // for none.
        Item parent = entry(find(text)).parent;
        return parent ? entry(parent).text : "";
    }

private:
    Entry& entry(Item item) { return entries[size_t(item - 1)]; }
    const Entry& entry(Item item) const { return entries[size_t(item - 1)]; }
    // Item `after` sits at index after - 1, so starting at index `after` looks just past it, and 0
    // starts at the first entry.
    Item nextWithParent(Item after, Item parent) const {
        for (size_t k = size_t(after); k < entries.size(); ++k)
            if (!entries[k].deleted && entries[k].parent == parent) return Item(k + 1);
        return 0;
    }
};

void addNode(Cmodel& model, const std::string& name, const std::string& parent) {
    CmodelNode& node = model.nodes.emplace_back();
    node.name.set(name);
    node.parent.set(parent);
    // Gives readTree something to clear; the fill test expects every slot empty afterwards.
    node.slotNames[3].set("kept until the tree is read");
}

using ModelTree = CharacterTest;

TEST_F(ModelTree, FillPutsEachNodeUnderAnEarlierParentAndReadRebuildsParentsFirst) {
    Cmodel& model = createModel("body");
    addNode(model, "hips", "");
    addNode(model, "spine", "hips");
    addNode(model, "head", "spine");
    addNode(model, "orphan", "nobody");
    addNode(model, "early", "late");  // its parent comes later: a root item
    addNode(model, "late", "hips");

    FakeTree tree;
    // fillTree must clear the tree first, or the count below would be 7 instead of 6.
    tree.insertLast(0, "left over");
    model.fillTree(tree);
    ASSERT_EQ(tree.entries.size(), 6u);
    EXPECT_EQ(tree.parentText("head"), "spine");
    EXPECT_EQ(tree.parentText("late"), "hips");
    EXPECT_EQ(tree.parentText("orphan"), "");
    EXPECT_EQ(tree.parentText("early"), "");
    for (const FakeTree::Entry& entry : tree.entries) EXPECT_TRUE(entry.expanded);

    // The head dragged under the hips comes after the hips' other children.
    tree.drop(tree.find("head"), tree.find("hips"));
    model.readTree(tree);
    std::vector<std::string> names, parents;
    for (const CmodelNode& node : model.nodes) {
        names.emplace_back(node.name.view());
        parents.emplace_back(node.parent.view());
        for (const CcharacterName& slot : node.slotNames) EXPECT_TRUE(slot.empty());
    }
    // Each node is followed by its subtree before its next sibling: hips, its children spine, late
    // and the moved head, then the roots orphan and early.
    EXPECT_EQ(names,
              (std::vector<std::string>{"hips", "spine", "late", "head", "orphan", "early"}));
    EXPECT_EQ(parents, (std::vector<std::string>{"", "hips", "hips", "hips", "", ""}));
    // For the root at index 0 this also demands a negative parent index.
    for (int32_t i = 0; i < model.nodeCount(); ++i) EXPECT_LT(model.parentIndex(i), i);
}

TEST_F(ModelTree, ReadKeepsTheFirst64ItemsAndCutsLongLabels) {
    FakeTree tree;
    FakeTree::Item root = tree.insertLast(0, std::string(100, 'r'));
    // The root and n0 to n62 fill the 64 places, so n63 to n69 are dropped.
    for (int i = 0; i < 70; ++i) tree.insertLast(root, "n" + std::to_string(i));
    Cmodel model;
    model.readTree(tree);
    ASSERT_EQ(model.nodeCount(), kMaxModelNodes);
    EXPECT_EQ(model.nodes[0].name.view(), std::string(63, 'r'));
    EXPECT_EQ(model.nodes[63].name.view(), "n62");
    EXPECT_EQ(model.nodes[63].parent.view(), std::string(63, 'r'));
    // The parent is found only because the root's name and the child's copy of it are cut to the
    // same 63 bytes.
    EXPECT_EQ(model.parentIndex(63), 0);
}

TEST_F(ModelTree, NamesAreBytesCutToTheirField) {
    Cmember member;
    member.name.set(std::string(60, 'm'));
    EXPECT_EQ(member.name.view().size(), 47u);
    Cmodel& model = createModel(std::string(80, 'x'));
    EXPECT_EQ(model.name.view().size(), 63u);
    // Windows-1252 bytes are kept as they are and compared exactly.
    model.name.set(
        "pi\xE8"
        "ce");
    // The literal is split because c and e are hex digits and would otherwise be read as part of
    // the \xE8 escape.
    EXPECT_TRUE(
        model.name.equals("pi\xE8"
                          "ce"));
    EXPECT_FALSE(
        model.name.equals("Pi\xE8"
                          "ce"));
    ASSERT_TRUE(saveModels("names.mdl"));
    // Emptied first, so that the name checked below can only come from the file.
    clearModels();
    ASSERT_TRUE(loadModels("names.mdl"));
    EXPECT_EQ(g_models.at(0).name.view(),
              "pi\xE8"
              "ce");
    deleteModel(
        "pi\xE8"
        "ce");
    EXPECT_EQ(g_models.count(), 0);
}

}  // namespace
