// The Models page's buttons, list and node tree.
#include "character/ModelsPage.h"

#include <string>

#include "character/Model.h"
#include "platform/Ui.h"

// \xe8 is a single byte, the è of Latin-1. The escape ends there because the next letter, l, is no
// hex digit.
const char* const CPropModelerModele::kMsgTooManyNodes = "Un mod\xe8le a 64 noeuds au plus.";

namespace {

// A row may outlast its model, so the pointer is only compared with the listed addresses and not
// followed until it is found among them.
Cmodel* listedModel(const void* record) {
    auto* model = const_cast<Cmodel*>(static_cast<const Cmodel*>(record));
    return g_models.contains(model) ? model : nullptr;
}

}  // namespace

void CPropModelerModele::onCreate() {
    hasWindow = true;
    refreshModelList();
}

void CPropModelerModele::refreshModelList() {
    if (!hasWindow) return;
    tree.deleteAllItems();
    list.clear();
    for (const Cmodel& model : g_models) list.addRow({std::string(model.name.view())}, &model);
    if (const Cmodel* first = g_models.head()) {
        // Looked up by record, because the list may place rows in another order than g_models.
        const int row = list.findRecord(first);
        list.select(row);
        list.ensureVisible(row);
        list.focus();
    }
    fillTree(selectedModel());
}

// Besides answering, this moves g_curModel to the selection, and the handlers below rely on that.
Cmodel* CPropModelerModele::selectedModel() {
    Cmodel* model = listedModel(list.record(list.selected()));
    if (model) g_curModel = model;
    return model;
}

void CPropModelerModele::fillTree(Cmodel* model) {
    if (model)
        model->fillTree(tree);
    else
        tree.deleteAllItems();
}

void CPropModelerModele::onListClick() {
    fillTree(selectedModel());
}

void CPropModelerModele::OnNewModel() {
    Cmodel& model = createModel("new");
    const int row = list.addRow({std::string(model.name.view())}, &model);
    // Selects the new row, so the selectedModel() call that follows makes the new model current
    // and the tree shows it empty.
    list.showAdded(row, true);
    fillTree(selectedModel());
}

void CPropModelerModele::OnDeleteModel() {
    Cmodel* model = selectedModel();
    if (!model) return;
    tree.deleteAllItems();
    // The row is found while the model still exists. Afterwards no row is selected and g_curModel
    // is null, as selectedModel() had just set it to this model.
    const int row = list.findRecord(model);
    // The selected model itself, whatever other models share its name.
    deleteModel(model);
    list.removeRow(row);
}

void CPropModelerModele::OnRenameModel() {
    if (list.openSelectedLabel()) fillTree(selectedModel());
}

void CPropModelerModele::onEndLabelEdit(int row, std::string_view text) {
    Cmodel* model = listedModel(list.record(row));
    if (model) renameRow(list, row, text, &model->name);
}

void CPropModelerModele::OnAddNode() {
    Cmodel* model = selectedModel();
    if (!model) return;
    // readTree() drops items past the limit, so the 65th is refused here: with 63 items one more
    // fits, with 64 the message appears.
    if (tree.itemCount() >= kMaxModelNodes) {
        platform::showMessage(kMsgTooManyNodes);
        return;
    }
    const CnodeTree::Item item = tree.insertLast(0, "New");
    tree.focus();
    tree.editLabel(item);
    tree.select(item);
    // The node is stored at once under the label it has now; when the label editor closes,
    // onTreeEndLabelEdit() stores the tree again.
    storeTree();
}

void CPropModelerModele::OnDeleteNode() {
    if (!selectedModel()) return;
    const CnodeTree::Item item = tree.selected();
    // A node with children stays: they would go with it.
    if (item && tree.children(item).empty()) tree.deleteItem(item);
    storeTree();
}

void CPropModelerModele::OnRenameNode() {
    if (!selectedModel()) return;
    tree.editLabel(tree.selected());
    storeTree();
}

void CPropModelerModele::storeTree() {
    if (Cmodel* model = selectedModel()) model->readTree(tree);
}

// Unlike storeTree(), this doesn't consult the list, so it leaves g_curModel as it is. The
// contains() test guards against a model no longer listed.
void CPropModelerModele::storeIntoCurrent() {
    if (g_curModel && g_models.contains(g_curModel)) g_curModel->readTree(tree);
}

void CPropModelerModele::onTreeDrop() {
    if (!tree.drop()) return;
    // selectedModel() is called for its effect too: it makes the selected model current before the
    // tree is stored there. With no model selected, nothing is stored.
    if (selectedModel()) storeIntoCurrent();
}

void CPropModelerModele::onTreeEndLabelEdit(CnodeTree::Item item, std::string_view text) {
    if (tree.endLabelEdit(item, text)) storeIntoCurrent();
}
