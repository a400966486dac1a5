#pragma once

#include <QPoint>
#include <QTreeWidget>

#include <functional>
#include <string_view>
#include <vector>

#include "character/DragTree.h"
#include "character/PageList.h"

// A character page's list control: a report-mode list with one selectable row that shows a
// CpageList. Names are stored bytes (Latin-1 on screen). Clicks and label edits go to the page.
class CpageListWidget : public QTreeWidget, public CpageListView {
public:
    struct Column {
        const char* title;  // Latin-1
        int width;
    };
    CpageListWidget(CpageList& list, const std::vector<Column>& columns, bool header,
                    bool editableLabels);
    ~CpageListWidget() override;

    // A click on a row (after the selection moved to it).
    std::function<void()> onClick;
    // The label editor closed with this text (stored bytes).
    std::function<void(int row, std::string_view text)> onEndLabelEdit;

    void rowsChanged() override;
    void ensureVisible(int row) override;
    void takeFocus() override;
    void editLabel(int row) override;

private:
    void selectionFromScreen();

    CpageList& list_;
    bool editable_;
    bool filling_ = false;
};

// The Models page's node tree (a tree with buttons, lines and editable labels) with its own drag
// of leaves, shown from a CdragTree. The toolkit's own drag and drop is not used: a node is moved
// only by the tree's rule.
class CdragTreeCtrl : public QTreeWidget, public CdragTreeView {
public:
    explicit CdragTreeCtrl(CdragTree& tree);
    ~CdragTreeCtrl() override;

    // The drag ended on the button's release.
    std::function<void()> onDrop;
    std::function<void(CnodeTree::Item, std::string_view)> onEndLabelEdit;

    void treeChanged() override;
    void takeFocus() override;
    void editLabel(CnodeTree::Item item) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* widgetItem(CnodeTree::Item item) const;
    CnodeTree::Item modelItem(const QTreeWidgetItem* item) const;
    void fill(QTreeWidgetItem* parent, CnodeTree::Item first);

    CdragTree& tree_;
    bool filling_ = false;
    QPoint pressAt_;
    CnodeTree::Item pressed_ = 0;
};
