/*
 * Shows a CpageList and a CdragTree in Qt tree widgets and carries the user's selections, label
 * edits and drags back. The list and the tree own the data: rowsChanged and treeChanged throw the
 * items away and build them again from it. During a rebuild, filling_ keeps the widget's own
 * signals from passing for the user's. In the other direction the widget takes itself off as view
 * while it hands over a selection. Work that may delete items waits for the event loop.
 */
#include "editor/character/PageWidgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>

namespace {

QString latin1(std::string_view text) {
    // The length is passed along because a string_view need not end in a zero. Each byte becomes
    // one character, so toLatin1 gives the stored bytes back after an edit.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// A signal handler may not delete the item it reports: the page's answer comes after it.
template <class Work>
void afterThisEvent(QObject* context, Work work) {
    // The timer belongs to context: if the widget is destroyed first, the work is dropped and
    // never sees a dangling this.
    QTimer::singleShot(0, context, std::move(work));
}

}  // namespace

CpageListWidget::CpageListWidget(CpageList& list, const std::vector<Column>& columns, bool header,
                                 bool editableLabels)
    : list_(list), editable_(editableLabels) {
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnCount(int(columns.size()));
    QStringList titles;
    for (const Column& column : columns) titles << latin1(column.title);
    setHeaderLabels(titles);
    for (size_t i = 0; i < columns.size(); ++i) setColumnWidth(int(i), columns[i].width);
    setHeaderHidden(!header);
    setMinimumHeight(120);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { selectionFromScreen(); });
    connect(this, &QTreeWidget::itemClicked, this, [this] {
        // A click on the row already selected changes no selection, so onClick hangs on the click
        // signal. The list gets the row first, so that the handler finds it selected there.
        selectionFromScreen();
        if (onClick) onClick();
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Setting texts and flags during a rebuild raises this signal too. Only column 0 holds the
        // editable label.
        if (filling_ || column != 0) return;
        const int row = indexOfTopLevelItem(item);
        // Row and text are copied now, since the item may be gone when the work runs.
        const QByteArray text = item->text(0).toLatin1();
        afterThisEvent(this, [this, row, text] {
            if (onEndLabelEdit) onEndLabelEdit(row, std::string_view(text.data(), text.size()));
            // An empty text changed nothing: the row shows its name again.
            rowsChanged();
        });
    });
    list_.setView(this);
    CpageListWidget::rowsChanged();  // this class's own: no virtual call while constructing
}

CpageListWidget::~CpageListWidget() {
    // The list is held by reference and must outlive this widget, which takes its pointer back
    // here.
    list_.setView(nullptr);
}

void CpageListWidget::selectionFromScreen() {
    if (filling_) return;
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    // An empty selection goes to the list as row -1.
    const int row = chosen.isEmpty() ? -1 : indexOfTopLevelItem(chosen.front());
    // The list takes the row without showing itself again.
    list_.setView(nullptr);
    list_.select(row);
    list_.setView(this);
}

void CpageListWidget::rowsChanged() {
    // Set before clear, as dropping the items can itself change the selection.
    filling_ = true;
    clear();
    for (int r = 0; r < list_.count(); ++r) {
        auto* item = new QTreeWidgetItem(this);
        const CpageList::Row& row = list_.row(r);
        for (size_t c = 0; c < row.cells.size(); ++c) item->setText(int(c), latin1(row.cells[c]));
        // A row without a record stays read-only even in an editable list.
        if (editable_ && row.record) item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // A selected index outside the rows, such as -1, finds no item and leaves nothing selected.
    if (QTreeWidgetItem* item = topLevelItem(list_.selected())) {
        item->setSelected(true);
        setCurrentItem(item);
    }
    filling_ = false;
}

void CpageListWidget::ensureVisible(int row) {
    if (QTreeWidgetItem* item = topLevelItem(row)) scrollToItem(item);
}

void CpageListWidget::takeFocus() {
    setFocus();
}

void CpageListWidget::editLabel(int row) {
    // Rows can shift before the editor opens, so the record is remembered, not its number. If it
    // was row 2 and a row is inserted above it, findRecord gives 3 and the editor opens there.
    const void* record = list_.record(row);
    afterThisEvent(this, [this, record] {
        const int now = list_.findRecord(record);
        if (QTreeWidgetItem* item = topLevelItem(now)) editItem(item, 0);
    });
}

// --- The drag tree

CdragTreeCtrl::CdragTreeCtrl(CdragTree& tree) : tree_(tree) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setMinimumHeight(120);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (filling_) return;
        const QList<QTreeWidgetItem*> chosen = selectedItems();
        // With the view attached, select would show the tree again and delete items in the middle
        // of their own signal.
        tree_.setView(nullptr);
        tree_.select(chosen.isEmpty() ? 0 : modelItem(chosen.front()));
        tree_.setView(this);
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (filling_) return;
        const CnodeTree::Item node = modelItem(item);
        const QByteArray text = item->text(0).toLatin1();
        afterThisEvent(this, [this, node, text] {
            if (onEndLabelEdit) onEndLabelEdit(node, std::string_view(text.data(), text.size()));
            // The rebuild puts the tree's own text back on screen, whether or not the edit was
            // accepted.
            treeChanged();
        });
    });
    tree_.setView(this);
    CdragTreeCtrl::treeChanged();  // this class's own: no virtual call while constructing
}

CdragTreeCtrl::~CdragTreeCtrl() {
    tree_.setView(nullptr);
}

CnodeTree::Item CdragTreeCtrl::modelItem(const QTreeWidgetItem* item) const {
    // Column 0 carries the node's value under Qt::UserRole. A null item, as itemAt gives over
    // empty space, becomes 0, which stands for no node.
    return item ? CnodeTree::Item(item->data(0, Qt::UserRole).toLongLong()) : 0;
}

QTreeWidgetItem* CdragTreeCtrl::widgetItem(CnodeTree::Item node) const {
    for (QTreeWidgetItemIterator it(const_cast<CdragTreeCtrl*>(this)); *it; ++it)
        if (modelItem(*it) == node) return *it;
    return nullptr;
}

// Siblings are taken by the loop and children by recursion; a null parent makes top-level items.
// For a root A with children B and C, followed by a root D, the order is A, B, C, D.
void CdragTreeCtrl::fill(QTreeWidgetItem* parent, CnodeTree::Item first) {
    for (CnodeTree::Item node = first; node; node = tree_.nextSibling(node)) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        const std::string text = tree_.text(node);
        item->setText(0, latin1(text));
        item->setData(0, Qt::UserRole, qlonglong(node));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        fill(item, tree_.firstChild(node));
        item->setExpanded(tree_.expanded(node));
    }
}

void CdragTreeCtrl::treeChanged() {
    filling_ = true;
    clear();
    fill(nullptr, tree_.firstRoot());
    if (QTreeWidgetItem* item = widgetItem(tree_.selected())) {
        item->setSelected(true);
        setCurrentItem(item);
    }
    // The tree's cursor value is read only here, so a change to it shows at the next treeChanged.
    if (tree_.cursor == CdragTree::Cursor::sizeNorthSouth)
        viewport()->setCursor(Qt::SizeVerCursor);
    else
        viewport()->unsetCursor();
    filling_ = false;
}

void CdragTreeCtrl::takeFocus() {
    setFocus();
}

void CdragTreeCtrl::editLabel(CnodeTree::Item node) {
    // The page may select the item right after asking (which shows the tree again and would
    // close an editor opened now): the editor opens once the page is done.
    afterThisEvent(this, [this, node] {
        if (QTreeWidgetItem* item = widgetItem(node)) editItem(item, 0);
    });
}

void CdragTreeCtrl::mousePressEvent(QMouseEvent* event) {
    // The base class goes first, so the pressed node is already selected when a drag may start.
    QTreeWidget::mousePressEvent(event);
    pressAt_ = event->position().toPoint();
    pressed_ = event->button() == Qt::LeftButton ? modelItem(itemAt(pressAt_)) : 0;
}

void CdragTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (tree_.dragFlag) {
        // Moves during a drag are kept from the base class, which would move the selection along
        // with the mouse.
        tree_.dragOver(modelItem(itemAt(at)));
        return;
    }
    // The press is forgotten on its release, which the press's mouse grab delivers here.
    if (pressed_ && (at - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        const CnodeTree::Item item = pressed_;
        // Cleared first, so one press asks for a drag only once; if dragFlag stays unset, later
        // moves go to the base class.
        pressed_ = 0;
        tree_.beginDrag(item);
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CdragTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = 0;
    // Another button's release forgets the press but leaves a running drag alone. The flag is not
    // cleared here: ending the drag is left to onDrop.
    if (tree_.dragFlag && event->button() == Qt::LeftButton) {
        if (onDrop) onDrop();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}
