/*
 * Keeps labelled items in a map keyed by number, each node holding its parent and its ordered
 * children, with the roots in a list of their own. Number 0 stands for no item, and the counter
 * only goes up, so a number is not given out twice. Queries about an unknown number answer 0,
 * false or empty. A drag runs through beginDrag, dragOver and drop, and the flag set by the first
 * gates the other two. Changes reach the view, when one is set, through changed.
 */
#include "character/DragTree.h"

#include <algorithm>

#include "character/FixedName.h"

namespace {

// children returns a reference, so the empty answer for an unknown item must outlive the call.
const std::vector<CnodeTree::Item> kNoItems;

// The sibling after item in a list, or 0.
CnodeTree::Item after(const std::vector<CnodeTree::Item>& list, CnodeTree::Item item) {
    auto at = std::find(list.begin(), list.end(), item);
    return at == list.end() || at + 1 == list.end() ? 0 : *(at + 1);
}

}  // namespace

void CdragTree::changed() {
    if (view_) view_->treeChanged();
}

void CdragTree::deleteAllItems() {
    items_.clear();
    roots_.clear();
    selected_ = dragged = dropTarget = 0;
    dragFlag = 0;
    changed();
}

std::vector<CnodeTree::Item>& CdragTree::childList(Item parent) {
    return parent ? items_.at(parent).children : roots_;
}

CnodeTree::Item CdragTree::insertLast(Item parent, std::string_view text) {
    // An unknown parent falls back to the root list; childList would throw on it.
    if (parent && !contains(parent)) parent = 0;
    const Item item = next_++;
    items_[item] = Node{std::string(text), parent, {}, false};
    childList(parent).push_back(item);
    changed();
    return item;
}

void CdragTree::expand(Item item) {
    if (!contains(item)) return;
    items_.at(item).expanded = true;
    changed();
}

CnodeTree::Item CdragTree::firstRoot() const {
    return roots_.empty() ? 0 : roots_.front();
}

CnodeTree::Item CdragTree::firstChild(Item item) const {
    const std::vector<Item>& list = children(item);
    return list.empty() ? 0 : list.front();
}

CnodeTree::Item CdragTree::nextSibling(Item item) const {
    if (!contains(item)) return 0;
    const Item parent = items_.at(item).parent;
    return after(parent ? items_.at(parent).children : roots_, item);
}

std::string CdragTree::text(Item item) const {
    return contains(item) ? items_.at(item).text : std::string();
}

CnodeTree::Item CdragTree::parentOf(Item item) const {
    return contains(item) ? items_.at(item).parent : 0;
}

const std::vector<CnodeTree::Item>& CdragTree::children(Item item) const {
    return contains(item) ? items_.at(item).children : kNoItems;
}

bool CdragTree::expanded(Item item) const {
    return contains(item) && items_.at(item).expanded;
}

void CdragTree::deleteItem(Item item) {
    if (!contains(item)) return;
    // A copy, because each recursive call erases the child from the original list while this loop
    // runs.
    const std::vector<Item> under = items_.at(item).children;
    for (Item child : under) deleteItem(child);
    std::vector<Item>& siblings = childList(items_.at(item).parent);
    siblings.erase(std::find(siblings.begin(), siblings.end(), item));
    items_.erase(item);
    // The recursion does this for every item removed below as well, so none of the three is left
    // naming a deleted item.
    for (Item* held : {&selected_, &dragged, &dropTarget})
        if (*held == item) *held = 0;
    changed();
}

void CdragTree::select(Item item) {
    selected_ = contains(item) ? item : 0;
    changed();
}

void CdragTree::focus() {
    ++focusCount;
    if (view_) view_->takeFocus();
}

void CdragTree::editLabel(Item item) {
    if (!contains(item)) return;
    editedItem = item;
    if (view_) view_->editLabel(item);
}

bool CdragTree::endLabelEdit(Item item, std::string_view text) {
    if (text.empty() || !contains(item)) return false;
    CcharacterName name;
    name.set(text);
    items_.at(item).text = std::string(name.view());
    changed();
    return true;
}

void CdragTree::beginDrag(Item item) {
    if (!contains(item)) return;
    dragged = item;
    // An item with children is only selected: the flag is not set for it, so dragOver and drop
    // return at once.
    if (items_.at(item).children.empty()) {
        dragFlag = 1;
        savedCursor = cursor;
        cursor = Cursor::sizeNorthSouth;
        captured = true;
    }
    select(item);
}

void CdragTree::dragOver(Item item) {
    if (!dragFlag) return;
    dropTarget = contains(item) ? item : 0;
    // Keeps the highlight on the dragged item while the mouse passes over others.
    select(dragged);
}

bool CdragTree::drop() {
    if (!dragFlag) return false;
    Item result = dragged;
    // Dropping a leaf on itself moves nothing. Otherwise, with root 1 holding 2 and 3, dropping 2
    // on 1 inserts a new item 4 at the end, then deletes 2, leaving 3 and 4 with 4 selected.
    if (contains(dragged) && dropTarget != dragged) {
        // A new item in the new place, the old one deleted: the leaf carries only its text.
        const Item target = contains(dropTarget) ? dropTarget : 0;
        result = insertLast(target, items_.at(dragged).text);
        deleteItem(dragged);
        if (target) expand(target);
    }
    select(result);
    dragFlag = 0;
    dragged = dropTarget = 0;
    cursor = savedCursor;
    captured = false;
    changed();
    return true;
}
