#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The tree control in which the Models page shows and edits a model's nodes. The page implements
// it over its widget; items are opaque handles, 0 meaning none (or, as a parent, the root).
class CnodeTree {
public:
    using Item = intptr_t;

    virtual ~CnodeTree() = default;

    virtual void deleteAllItems() = 0;
    // Inserts an item as the last child of parent (0: the last root item).
    virtual Item insertLast(Item parent, std::string_view text) = 0;
    virtual void expand(Item item) = 0;

    virtual Item firstRoot() const = 0;
    virtual Item firstChild(Item item) const = 0;
    virtual Item nextSibling(Item item) const = 0;
    virtual std::string text(Item item) const = 0;
};
