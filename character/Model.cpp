/*
 * Keeps the models and converts their node tables to and from the tree control. Nodes refer to
 * their parents by name, and parentIndex() turns such a name into a table position whenever one is
 * needed. fillTree() and readTree() are the two directions of the page's editing, and the
 * functions at the end manage g_models together with g_curModel.
 */
#include "character/Model.h"

#include "character/NodeTree.h"

CmodelList g_models;
Cmodel* g_curModel = nullptr;

int32_t Cmodel::findNode(std::string_view nodeName) const {
    for (int32_t i = 0; i < nodeCount(); ++i)
        if (nodes[i].name.equals(nodeName)) return i;
    return -1;
}

int32_t Cmodel::parentIndex(int32_t i) const {
    const CcharacterName& parent = nodes[i].parent;
    // The empty name is handled first; otherwise a node with an empty name would be found as the
    // parent of every root.
    return parent.empty() ? -1 : findNode(parent.view());
}

bool Cmodel::hasParentLoop() const {
    const int32_t n = nodeCount();
    std::vector<int32_t> parents(static_cast<size_t>(n));
    // Resolved once, so the walks below follow indices instead of searching names at each step.
    for (int32_t i = 0; i < n; ++i) parents[i] = parentIndex(i);
    for (int32_t i = 0; i < n; ++i) {
        int32_t at = parents[i];
        // A chain without a loop reaches a root within n steps.
        for (int32_t steps = 0; at >= 0; ++steps) {
            // With two nodes naming each other, parents is {1, 0}: from node 0 the walk goes 1, 0,
            // 1 and is still on a node at step 2, so it is a loop.
            if (steps >= n) return true;
            at = parents[at];
        }
    }
    return false;
}

void Cmodel::fillTree(CnodeTree& tree) const {
    tree.deleteAllItems();
    std::vector<CnodeTree::Item> items;
    items.reserve(nodes.size());
    for (int32_t i = 0; i < nodeCount(); ++i) {
        const int32_t p = parentIndex(i);
        // items holds the handles of nodes 0 to i - 1 only, so a parent further down has no item
        // yet.
        CnodeTree::Item parentItem = p >= 0 && p < i ? items[p] : 0;
        items.push_back(tree.insertLast(parentItem, nodes[i].name.view()));
    }
    for (CnodeTree::Item item : items) tree.expand(item);
}

void Cmodel::readTree(const CnodeTree& tree) {
    nodes.clear();
    struct Visit {
        CnodeTree::Item item;
        CnodeTree::Item parent;
    };
    // Depth first: an item, then its children, then its next sibling.
    std::vector<Visit> pending;
    if (CnodeTree::Item root = tree.firstRoot()) pending.push_back({root, 0});
    while (!pending.empty() && nodeCount() < kMaxModelNodes) {
        Visit visit = pending.back();
        pending.pop_back();
        CmodelNode& node = nodes.emplace_back();
        node.name.set(tree.text(visit.item));
        // Stored as text: when two items share a label, parentIndex() later takes the first of
        // them.
        if (visit.parent) node.parent.set(tree.text(visit.parent));
        // The sibling is pushed before the child because the last one pushed is visited first. A
        // root A with child B and sibling C gives A, B, C.
        if (CnodeTree::Item sibling = tree.nextSibling(visit.item))
            pending.push_back({sibling, visit.parent});
        if (CnodeTree::Item child = tree.firstChild(visit.item))
            pending.push_back({child, visit.item});
    }
}

Cmodel& createModel(std::string_view name, CmodelList& list) {
    Cmodel& model = list.pushFront(std::make_unique<Cmodel>());
    model.name.set(name);
    return model;
}

void deleteModel(std::string_view name) {
    deleteModel(findModel(name));
}

bool deleteModel(const Cmodel* model) {
    // Cleared before the record is freed, so g_curModel doesn't point to a dead model. A null
    // model falls through to remove(), which finds nothing and gives false.
    if (model && model == g_curModel) g_curModel = nullptr;
    return g_models.remove(model);
}

void clearModels() {
    g_curModel = nullptr;
    g_models.clear();
}

Cmodel* findModel(std::string_view name) {
    return g_models.findNamed(name);
}
