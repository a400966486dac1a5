#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "character/FixedName.h"
#include "character/OwnedList.h"

class CnodeTree;

inline constexpr int kMaxModelNodes = 64;
inline constexpr int kNodeSlotCount = 8;

// One node of a model.
struct CmodelNode {
    CcharacterName name;
    // Kept with the node and stored in the model file; emptied whenever the table is rebuilt
    // from the tree. Nothing else reads them.
    CcharacterName slotNames[kNodeSlotCount];
    CcharacterName parent;  // empty for a root node
};

// A named hierarchy of up to 64 nodes. The table's order matters: the posed character numbers
// its parts, and skeleton definitions and animations refer to nodes, by index.
class Cmodel {
public:
    CcharacterName name;
    // The used nodes, at most kMaxModelNodes.
    std::vector<CmodelNode> nodes;

    int32_t nodeCount() const { return static_cast<int32_t>(nodes.size()); }
    // The first node whose name is node i's parent name; -1 for an empty or unknown parent.
    int32_t parentIndex(int32_t i) const;
    // The first node of that name, or -1.
    int32_t findNode(std::string_view nodeName) const;
    // True when following parents from some node comes back to it.
    bool hasParentLoop() const;

    // Shows the nodes in the tree: each under the item of its parent when the parent comes
    // earlier in the table, else at the root; every item expanded.
    void fillTree(CnodeTree& tree) const;
    // Rebuilds the table from the tree, depth first, each item before its children. Slot names
    // are emptied. Only the first 64 items are kept; longer labels are cut to the name field.
    void readTree(const CnodeTree& tree);
};

using CmodelList = CownedList<Cmodel>;

// Every model, newest first.
extern CmodelList g_models;
// The model selected on the Models page, whose node tree the page edits; none once it is freed
// or the list is emptied or replaced.
extern Cmodel* g_curModel;

// A new model of that name with no nodes, at the head of the list.
Cmodel& createModel(std::string_view name, CmodelList& list = g_models);
// Frees the first model of that name; nothing when none has it.
void deleteModel(std::string_view name);
// Frees that model when it is listed; false when it is not.
bool deleteModel(const Cmodel* model);
void clearModels();
// The first model of that name, or none.
Cmodel* findModel(std::string_view name);
