#pragma once

#include <map>
#include <string>
#include <vector>

#include "character/NodeTree.h"

// What the tree control's window does for the tree: show the items again, carry out requests.
class CdragTreeView {
public:
    virtual ~CdragTreeView() = default;
    // Items, texts, expansion, the selection or the cursor changed.
    virtual void treeChanged() = 0;
    virtual void takeFocus() = 0;
    // Opens the item's label editor; its end comes back through endLabelEdit.
    virtual void editLabel(CnodeTree::Item item) = 0;
};

// The Models page's node tree with its own drag and drop: only a leaf is dragged (a node moved
// with its children would need them copied too), under the north-south sizing cursor, and
// dropped as the last child of the item under the mouse, or as the last root item over empty
// space. The items live here; the window shows them and hands its mouse and edits in.
class CdragTree : public CnodeTree {
public:
    enum class Cursor { normal, sizeNorthSouth };

    // --- CnodeTree
    void deleteAllItems() override;
    Item insertLast(Item parent, std::string_view text) override;
    void expand(Item item) override;
    Item firstRoot() const override;
    Item firstChild(Item item) const override;
    Item nextSibling(Item item) const override;
    std::string text(Item item) const override;

    bool contains(Item item) const { return items_.count(item) != 0; }
    Item parentOf(Item item) const;
    const std::vector<Item>& children(Item item) const;
    bool expanded(Item item) const;
    int itemCount() const { return int(items_.size()); }
    // Deletes the item with everything under it.
    void deleteItem(Item item);

    Item selected() const { return selected_; }
    void select(Item item);
    void focus();
    void editLabel(Item item);
    // The label editor closed with this text: a text that is not empty becomes the item's
    // (cut to a node name). True when the item changed.
    bool endLabelEdit(Item item, std::string_view text);

    // --- The drag
    // A drag starts on an item: it is selected, and a leaf becomes the dragged item.
    void beginDrag(Item item);
    // The mouse moved over an item (0: empty space) while dragging.
    void dragOver(Item item);
    // The button came up: the dragged leaf moves under the drop target. True when a drag ended
    // (the tree is then stored back into the model).
    bool drop();

    int dragFlag = 0;
    Item dragged = 0;
    Item dropTarget = 0;
    Cursor cursor = Cursor::normal;
    Cursor savedCursor = Cursor::normal;
    bool captured = false;
    // The last label editor opened and focus requests, for tests.
    Item editedItem = 0;
    int focusCount = 0;

    void setView(CdragTreeView* view) { view_ = view; }

private:
    struct Node {
        std::string text;
        Item parent = 0;
        std::vector<Item> children;
        bool expanded = false;
    };
    std::vector<Item>& childList(Item parent);
    void changed();

    std::map<Item, Node> items_;
    std::vector<Item> roots_;
    Item next_ = 1;
    Item selected_ = 0;
    CdragTreeView* view_ = nullptr;
};
