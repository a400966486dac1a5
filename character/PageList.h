#pragma once

#include <string>
#include <string_view>
#include <vector>

// Names compared as the character pages sort them: byte by byte, unsigned; -1, 0 or 1.
int compareNames(std::string_view a, std::string_view b);

// What a list control's window does for its list: show the rows again, carry out the requests.
class CpageListView {
public:
    virtual ~CpageListView() = default;
    // The rows, their texts or the selection changed.
    virtual void rowsChanged() = 0;
    virtual void ensureVisible(int row) = 0;
    virtual void takeFocus() = 0;
    // Opens the row's label editor; its end comes back through the page.
    virtual void editLabel(int row) = 0;
};

// One list of a character page, in report mode with one selectable row: each row's cell texts
// (names as stored bytes) and the record it shows. The page fills and reads it; its window (or a
// test) shows it. A sorted list keeps its rows in compareNames order of the first cell, rows
// without a record first.
class CpageList {
public:
    struct Row {
        std::vector<std::string> cells;
        const void* record = nullptr;
    };

    explicit CpageList(bool sorted = false) : sorted_(sorted) {}

    void clear();
    // Adds a row (at its sorted place in a sorted list, else at the end) and returns its index.
    int addRow(std::vector<std::string> cells, const void* record);
    void removeRow(int row);
    void setCell(int row, int column, std::string text);
    // Puts the rows in compareNames order of their first cell; the selection keeps its row.
    void sort();

    int count() const { return int(rows_.size()); }
    const Row& row(int i) const { return rows_[size_t(i)]; }
    std::string cell(int row, int column) const;
    // The row's record; none outside the rows.
    const void* record(int row) const;
    int findRecord(const void* record) const;
    // The first row whose first cell is the text, or -1.
    int findText(std::string_view text) const;

    int selected() const { return selected_; }
    // -1 selects none.
    void select(int row);

    // A row just added: scrolled into view, selected and focused, its label editor opened when
    // asked.
    void showAdded(int row, bool openEditor);
    // The rename buttons: the selected row selected again, scrolled into view and focused, its
    // label editor opened. False without a selected row.
    bool openSelectedLabel();

    // Requests for the window; the last of each is kept for tests.
    void ensureVisible(int row);
    void focus();
    void editLabel(int row);
    int visibleRow = -1;
    int focusCount = 0;
    int editedRow = -1;

    void setView(CpageListView* view) { view_ = view; }

private:
    void changed();

    std::vector<Row> rows_;
    int selected_ = -1;
    bool sorted_;
    CpageListView* view_ = nullptr;
};

// A record list's label editor closed with this text: a text that is not empty becomes the name
// (a name field, which cuts it to fit), the row shows it, the list is sorted and the row scrolled
// into view. True when renamed; name is none for a row whose record is gone.
template <class Name>
bool renameRow(CpageList& list, int row, std::string_view text, Name* name) {
    if (text.empty() || !name) return false;
    name->set(text);
    const void* record = list.record(row);
    list.setCell(row, 0, std::string(name->view()));
    list.sort();
    list.ensureVisible(list.findRecord(record));
    return true;
}
