// The character pages' controls: captions, groups, texts, column titles and widths.
#include "editor/character/CharacterPageViews.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

#include "editor/PropertySheet.h"
#include "editor/character/PageWidgets.h"
#include "editor/character/PagesHost.h"

namespace {

// Captions are Latin-1 bytes, and an & in one marks its Alt key. The button starts without a
// parent; the layout it is added to gives it one.
QPushButton* button(const char* text, std::function<void()> press) {
    auto* b = new QPushButton(QString::fromLatin1(text));
    // Return ends a label edit; it presses no page button.
    b->setAutoDefault(false);
    // The button is also the connection's context, so the handler and all it captured go when the
    // button is deleted.
    QObject::connect(b, &QPushButton::clicked, b, [press = std::move(press)] { press(); });
    return b;
}

// The page's one group box, filling the page.
QGroupBox* group(QWidget* page, const char* title) {
    // Adding the box to the page's layout makes it a direct child of the page, which is where
    // deleteControls looks for it.
    auto* box = new QGroupBox(QString::fromLatin1(title));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(box);
    return box;
}

}  // namespace

// Fills a list again with its fill, selecting again the record that was selected.
template <class Fill>
void refillKeepingSelection(CpageList& list, Fill fill) {
    // The record is remembered, not its row, because the fill may move it: one selected at row 2
    // that comes back at row 4 is selected at row 4. The fill may also follow the record's
    // deletion, so the pointer is only handed to findRecord here and never read through. With no
    // record, or one that is not found, the selection stays as the fill left it.
    const void* record = list.record(list.selected());
    fill();
    const int row = record ? list.findRecord(record) : -1;
    if (row >= 0) list.select(row);
}

// The base class runs first; then, while the page has no window yet, nothing is filled.
void CPropModelerMemberView::showEvent(QShowEvent* event) {
    CsheetPage::showEvent(event);
    if (hasWindow()) refillKeepingSelection(page.list, [this] { page.refreshList(); });
}

// After the refill the click handler is called directly, so what depends on the selected model
// follows the new rows. It runs even when no row could be selected again.
void CPropModelerModeleView::showEvent(QShowEvent* event) {
    CsheetPage::showEvent(event);
    if (!hasWindow()) return;
    refillKeepingSelection(page.list, [this] { page.refreshModelList(); });
    page.onListClick();
}

// This page has three lists to fill, so it goes through the page's activation instead of refilling
// a single list.
void CPropModelerSkelView::showEvent(QShowEvent* event) {
    CsheetPage::showEvent(event);
    if (hasWindow()) page.onActivate();
}

void CPropModelerAnimView::showEvent(QShowEvent* event) {
    CsheetPage::showEvent(event);
    if (hasWindow()) refillKeepingSelection(page.list, [this] { page.refreshAnimList(); });
}

void CPropModelerMemberView::makeControls() {
    // The literal is cut after the accented letters because a hex escape takes every hex digit
    // that follows: \xe8 joined to "ces" would be read as \xe8ce, too large for a char. The
    // compiler joins the pieces again.
    QGroupBox* box = group(this,
                           " Pi\xe8"
                           "ces d\xe9tach\xe9"
                           "es");
    auto* layout = new QVBoxLayout(box);
    // The widget works on the list that the page owns, so it must be deleted before the page is.
    auto* list =
        new CpageListWidget(page.list, {{"Nom", 72}, {"Origine", 72}, {"Points", 48}}, true, true);
    list->onEndLabelEdit = [this](int row, std::string_view text) {
        page.onEndLabelEdit(row, text);
    };
    layout->addWidget(list);
    auto* buttons = new QGridLayout;
    buttons->addWidget(button("&Ajouter...", [this] { page.OnAddMember(); }), 0, 0);
    buttons->addWidget(button("Supprim&er", [this] { page.OnDeleteMember(); }), 0, 1);
    buttons->addWidget(button("A&ttribuer", [this] { page.OnAssignPoints(); }), 1, 0);
    buttons->addWidget(button("&Obtenir", [this] { page.OnGetPoints(); }), 1, 1);
    buttons->addWidget(button("&Renommer", [this] { page.OnRename(); }), 2, 0);
    buttons->addWidget(button("Set Pivot", [this] { page.OnSetPivot(); }), 2, 1);
    // The digit in the caption is the argument: Set2 and Get2 pass 2, Set3 and Get3 pass 3.
    buttons->addWidget(button("Set2", [this] { page.OnSetPoint(2); }), 3, 0);
    buttons->addWidget(button("Set3", [this] { page.OnSetPoint(3); }), 3, 1);
    buttons->addWidget(button("Get2", [this] { page.OnGetPoint(2); }), 4, 0);
    buttons->addWidget(button("Get3", [this] { page.OnGetPoint(3); }), 4, 1);
    layout->addLayout(buttons);
    const char* setTexts[] = {">1", "2", "3", "4", "5", "6", "7", "8"};
    const char* getTexts[] = {"<1", "2", "3", "4", "5", "6", "7", "8"};
    auto* slotButtons = new QGridLayout;
    slotButtons->addWidget(new QLabel("Set:"), 0, 0);
    slotButtons->addWidget(new QLabel("Get:"), 1, 0);
    // Slots count from 1 and the caption arrays from 0, while grid column 0 is taken by the row
    // labels. For k = 3 the caption is setTexts[2], "3", the page gets slot 3 and the button
    // stands in column 3.
    for (int k = 1; k <= 8; ++k) {
        // k is captured by value, so each button keeps its own slot number after the loop has
        // moved on.
        QPushButton* set = button(setTexts[k - 1], [this, k] { page.OnSetSlot(k); });
        QPushButton* get = button(getTexts[k - 1], [this, k] { page.OnGetSlot(k); });
        for (QPushButton* b : {set, get}) b->setMaximumWidth(28);
        slotButtons->addWidget(set, 0, k);
        slotButtons->addWidget(get, 1, k);
    }
    layout->addLayout(slotButtons);
}

void CPropModelerModeleView::makeControls() {
    QGroupBox* box = group(this, "Mod\xe8les hi\xe9rarchiques");
    auto* layout = new QGridLayout(box);
    auto* list = new CpageListWidget(page.list, {{"Nom", 134}}, false, true);
    list->onClick = [this] { page.onListClick(); };
    list->onEndLabelEdit = [this](int row, std::string_view text) {
        page.onEndLabelEdit(row, text);
    };
    auto* tree = new CdragTreeCtrl(page.tree);
    // The drop handler passes no item or position; the page gets only the call.
    tree->onDrop = [this] { page.onTreeDrop(); };
    // Tree labels are identified by their item, where the list beside it uses a row number.
    tree->onEndLabelEdit = [this](CnodeTree::Item item, std::string_view text) {
        page.onTreeEndLabelEdit(item, text);
    };
    layout->addWidget(list, 0, 0);
    layout->addWidget(tree, 0, 1);
    // Each button column stands under what it acts on: models under the list, nodes under the
    // tree. Some captions are the same in both, but the handlers differ.
    auto* modelButtons = new QVBoxLayout;
    modelButtons->addWidget(button("&Nouveau", [this] { page.OnNewModel(); }));
    modelButtons->addWidget(button("&Effacer", [this] { page.OnDeleteModel(); }));
    modelButtons->addWidget(button("&Renommer", [this] { page.OnRenameModel(); }));
    auto* nodeButtons = new QVBoxLayout;
    nodeButtons->addWidget(button("&Ajouter", [this] { page.OnAddNode(); }));
    nodeButtons->addWidget(button("E&ffacer", [this] { page.OnDeleteNode(); }));
    nodeButtons->addWidget(button("&Renommer", [this] { page.OnRenameNode(); }));
    layout->addLayout(modelButtons, 1, 0);
    layout->addLayout(nodeButtons, 1, 1);
}

void CPropModelerSkelView::makeControls() {
    QGroupBox* box = group(this, " Squelettes ");
    auto* layout = new QGridLayout(box);
    // Of the three lists only this one has a handler for label edits; the other two report clicks
    // alone.
    auto* skels = new CpageListWidget(page.skelList, {{"Nom", 68}, {"Modele", 68}}, true, true);
    skels->onClick = [this] { page.onSkelClick(); };
    skels->onEndLabelEdit = [this](int row, std::string_view text) {
        page.onEndLabelEdit(row, text);
    };
    auto* nodes = new CpageListWidget(page.nodeList, {{"Noeud", 72}, {"Membre", 72}}, true, false);
    nodes->onClick = [this] { page.OnNodeClick(); };
    auto* members = new CpageListWidget(page.memberList, {{"Membre", 60}}, true, false);
    members->onClick = [this] { page.OnMemberClick(); };
    layout->addWidget(skels, 0, 0);
    layout->addWidget(nodes, 0, 1);
    layout->addWidget(members, 0, 2);
    auto* buttons = new QGridLayout;
    buttons->addWidget(button("&Nouveau", [this] { page.OnNewSkel(); }), 0, 0);
    buttons->addWidget(button("&Effacer", [this] { page.OnDeleteSkel(); }), 0, 1);
    buttons->addWidget(button("&Renommer", [this] { page.OnRenameSkel(); }), 0, 2);
    buttons->addWidget(button("&Activer", [this] { page.OnActivate(); }), 1, 0);
    // The two save buttons share one handler and differ only in the number passed, 1 for v1.0 and
    // 2 for v2.0.
    buttons->addWidget(button("&Sauver Skel v1.0", [this] { page.OnSaveSkel(1); }), 1, 1);
    buttons->addWidget(button("&Sauver Skel v2.0", [this] { page.OnSaveSkel(2); }), 1, 2);
    // One row high and three columns wide, so the buttons run under all three lists.
    layout->addLayout(buttons, 1, 0, 1, 3);
}

CPropModelerAnimView::CPropModelerAnimView() = default;

// The controls must go here, in the destructor's body. The page is a member and is destroyed right
// after the body, while QWidget deletes remaining children only later, in the base destructor;
// controls left until then would outlive the lists and the page they refer to. The other three
// views do the same for this reason.
CPropModelerAnimView::~CPropModelerAnimView() {
    deleteControls(this);
}

CPropModelerMemberView::~CPropModelerMemberView() {
    deleteControls(this);
}

CPropModelerModeleView::~CPropModelerModeleView() {
    deleteControls(this);
}

CPropModelerSkelView::~CPropModelerSkelView() {
    deleteControls(this);
}

// Direct children are enough, since deleting a widget deletes those inside it. A recursive search
// would also list the nested ones, and they would be deleted a second time after their parent had
// taken them along.
void deleteControls(QWidget* view) {
    qDeleteAll(view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void CPropModelerAnimView::makeControls() {
    QGroupBox* box = group(this, " Animations ");
    auto* layout = new QGridLayout(box);
    auto* anims = new CpageListWidget(page.list, {{"Nom", 72}, {"Skel", 72}}, true, true);
    anims->onEndLabelEdit = [this](int row, std::string_view text) {
        page.onEndLabelEdit(row, text);
    };
    // No handler is attached to this list, so clicking a skeleton name calls nothing in the page;
    // the buttons below do the work.
    auto* skels = new CpageListWidget(page.skelNames, {{"", 120}}, false, false);
    layout->addWidget(anims, 0, 0);
    layout->addWidget(skels, 0, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(button("&Ajouter", [this] { page.OnAddAnim(); }), 0, 0);
    buttons->addWidget(button("&Effacer", [this] { page.OnDeleteAnim(); }), 0, 1);
    buttons->addWidget(button("Re&nommer", [this] { page.OnRenameAnim(); }), 0, 2);
    buttons->addWidget(button("&Copier", [this] { page.OnCopyAnim(); }), 0, 3);
    buttons->addWidget(button("E&diter", [this] { page.OnEditAnim(); }), 1, 0);
    buttons->addWidget(button("A&ttribuer", [this] { page.OnAssignSkel(); }), 1, 1);
    buttons->addWidget(button("&Importer", [this] { page.OnImportAnim(); }), 1, 2);
    buttons->addWidget(button("E&xporter", [this] { page.OnExportAnim(); }), 1, 3);
    layout->addLayout(buttons, 1, 0, 1, 2);
}

// The property sheet must exist before this is called, as g_propSheet is used without a test.
void installCharacterPages() {
    auto* member = new CPropModelerMemberView;
    auto* skel = new CPropModelerSkelView;
    auto* anim = new CPropModelerAnimView;
    // The hosts are set before the pages are handed to the sheet, so a page already has its host
    // when the sheet first calls it. The models page is installed without one.
    member->page.host.set(&editorPagesHost());
    skel->page.host.set(&editorPagesHost());
    anim->page.host.set(&editorPagesHost());
    g_propSheet->installPage(CmodelerPropSheet::member, member);
    g_propSheet->installPage(CmodelerPropSheet::models, new CPropModelerModeleView);
    g_propSheet->installPage(CmodelerPropSheet::skeletons, skel);
    g_propSheet->installPage(CmodelerPropSheet::anims, anim);
}
