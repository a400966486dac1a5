#pragma once

#include <string_view>

#include "character/DragTree.h"
#include "character/PageList.h"

class Cmodel;

// The Models page ("Modèles"): hierarchical models and their node trees, the tree edited with
// buttons and by dragging leaves. It works without a window; its view shows the list and the
// tree and calls the buttons.
class CPropModelerModele {
public:
    // A model holds at most this many nodes.
    static const char* const kMsgTooManyNodes;

    bool hasWindow = false;
    // "Nom", without header.
    CpageList list{true};
    CdragTree tree;

    void onCreate();
    void refreshModelList();

    // The model of the first selected row while it is listed (it becomes g_curModel), or none
    // (g_curModel unchanged).
    Cmodel* selectedModel();
    // A click in the list: the tree shows the selected model.
    void onListClick();
    void OnNewModel();
    void OnDeleteModel();
    void OnRenameModel();
    void OnAddNode();
    void OnDeleteNode();
    void OnRenameNode();
    void onEndLabelEdit(int row, std::string_view text);

    // The tree's own events, each storing the tree back into the model.
    void onTreeDrop();
    void onTreeEndLabelEdit(CnodeTree::Item item, std::string_view text);

private:
    // The tree back into the selected model.
    void storeTree();
    // The tree back into g_curModel while it is listed.
    void storeIntoCurrent();
    void fillTree(Cmodel* model);
};
