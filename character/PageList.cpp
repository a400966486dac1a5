/*
 * Holds the rows of a page's list, with the selection, apart from any widget. Changes to rows or
 * selection end in changed(), which tells the view if one is attached, so the list works without a
 * window. Each row carries an opaque record pointer, by which pages find it again after rows have
 * moved. The selection is an index, -1 for none, and is adjusted whenever rows shift.
 */
#include "character/PageList.h"

#include <algorithm>

// Compares bytes, not letters: "Z" (90) comes before "a" (97), and a name comes before its own
// extensions, "ab" before "abc".
int compareNames(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Plain char may be signed, which would put accented bytes such as 0xE8 before the ASCII
        // letters.
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

namespace {

bool before(const CpageList::Row& a, const CpageList::Row& b) {
    // The row without a record ("[Aucun]") stays first.
    if ((a.record == nullptr) != (b.record == nullptr)) return a.record == nullptr;
    const std::string_view x = a.cells.empty() ? std::string_view() : a.cells[0];
    const std::string_view y = b.cells.empty() ? std::string_view() : b.cells[0];
    return compareNames(x, y) < 0;
}

}  // namespace

void CpageList::changed() {
    if (view_) view_->rowsChanged();
}

void CpageList::clear() {
    rows_.clear();
    selected_ = -1;
    changed();
}

int CpageList::addRow(std::vector<std::string> cells, const void* record) {
    Row row{std::move(cells), record};
    // The search needs rows_ to be in order already. A row with an equal name goes after those
    // present.
    auto at = sorted_ ? std::upper_bound(rows_.begin(), rows_.end(), row, before) : rows_.end();
    const int index = int(at - rows_.begin());
    rows_.insert(at, std::move(row));
    // Keeps the same row selected: with row 2 selected, an insertion at 1 moves the selection to
    // 3.
    if (selected_ >= index) ++selected_;
    changed();
    return index;
}

void CpageList::removeRow(int row) {
    if (row < 0 || row >= count()) return;
    rows_.erase(rows_.begin() + row);
    if (selected_ == row)
        selected_ = -1;
    else if (selected_ > row)
        --selected_;
    changed();
}

void CpageList::setCell(int row, int column, std::string text) {
    if (row < 0 || row >= count() || column < 0) return;
    std::vector<std::string>& cells = rows_[size_t(row)].cells;
    // Cells skipped over become empty: setting column 2 of a one-cell row leaves three cells. The
    // row isn't moved, even when column 0 changes; sort() does that.
    if (cells.size() <= size_t(column)) cells.resize(size_t(column) + 1);
    cells[size_t(column)] = std::move(text);
    changed();
}

void CpageList::sort() {
    const void* selectedRecord = record(selected_);
    // Needed because record(-1) is null too: without this flag, sorting with nothing selected
    // would select the row that has no record.
    const bool anySelected = selected_ >= 0;
    std::stable_sort(rows_.begin(), rows_.end(), before);
    if (anySelected) selected_ = findRecord(selectedRecord);
    changed();
}

std::string CpageList::cell(int row, int column) const {
    if (row < 0 || row >= count()) return {};
    const std::vector<std::string>& cells = rows_[size_t(row)].cells;
    // A negative column turns into a huge size_t and so gives the empty string as well.
    return size_t(column) < cells.size() ? cells[size_t(column)] : std::string();
}

const void* CpageList::record(int row) const {
    return row >= 0 && row < count() ? rows_[size_t(row)].record : nullptr;
}

int CpageList::findRecord(const void* record) const {
    for (int i = 0; i < count(); ++i)
        if (rows_[size_t(i)].record == record) return i;
    return -1;
}

int CpageList::findText(std::string_view text) const {
    for (int i = 0; i < count(); ++i)
        if (cell(i, 0) == text) return i;
    return -1;
}

void CpageList::select(int row) {
    selected_ = row >= 0 && row < count() ? row : -1;
    changed();
}

// The row is selected and the list focused before the label editor opens on it.
void CpageList::showAdded(int row, bool openEditor) {
    ensureVisible(row);
    select(row);
    focus();
    if (openEditor) editLabel(row);
}

bool CpageList::openSelectedLabel() {
    const int row = selected_;
    if (row < 0) return false;
    select(row);
    ensureVisible(row);
    focus();
    editLabel(row);
    return true;
}

void CpageList::ensureVisible(int row) {
    // Noted even without a view, as are focusCount and editedRow below, so the request can be seen
    // when there is no window.
    visibleRow = row;
    if (view_ && row >= 0) view_->ensureVisible(row);
}

void CpageList::focus() {
    ++focusCount;
    if (view_) view_->takeFocus();
}

void CpageList::editLabel(int row) {
    editedRow = row;
    if (view_ && row >= 0) view_->editLabel(row);
}
