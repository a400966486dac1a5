/*
 * Holds the state and checks behind the editor's small dialogs, apart from their views. The open
 * functions rebuild the lists a dialog shows, and the take functions pass typed text through one
 * shared range check. They answer nullopt when the input is accepted, otherwise the refusal text
 * to show.
 */
#include "editor/Dialogs.h"

#include <charconv>

#include "character/Model.h"
#include "character/SkelDef.h"

namespace {

// Leading and trailing blanks are not part of a typed number.
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    // Text of blanks only becomes empty, which parseNumberInRange refuses.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The typed number into value, or the refusal (value unchanged).
std::optional<std::string> takeNumber(std::string_view typed, int64_t high, int32_t& value) {
    const std::optional<int32_t> number = parseNumberInRange(trimmed(typed), high);
    if (!number) return rangeMessage(high);
    value = *number;
    return std::nullopt;
}

}  // namespace

std::optional<int32_t> parseNumberInRange(std::string_view text, int64_t high) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no leading blanks, hence the trimming beforehand, and stops at the first
    // character that is no digit: "12a" gives 12 with stop short of end, so it is refused.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 0 || value > high)
        return std::nullopt;
    // The cast loses nothing as long as high fits in 32 bits, as kMaxBank and kMaxFace do.
    return int32_t(value);
}

std::string rangeMessage(int64_t high) {
    return "Entrez un nombre entier compris entre 0 et " + std::to_string(high) + ".";
}

void CnewObjectDlg::open(const std::vector<std::string>& objectNames) {
    names.clear();
    for (const std::string& n : objectNames)
        if (n.empty() || n[0] != '!') names.push_back(n);
}

void CnewObjectDlg::setName(std::string_view typed) {
    name = std::string(typed.substr(0, kMaxName));
}

std::optional<std::string> CbankRemapDlg::take(std::string_view source, std::string_view target) {
    // Both numbers go into locals first: with "5" and "2000" the second is refused and sourceBank
    // keeps its old value.
    int32_t from = 0, to = 0;
    if (auto refusal = takeNumber(source, kMaxBank, from)) return refusal;
    if (auto refusal = takeNumber(target, kMaxBank, to)) return refusal;
    sourceBank = from;
    targetBank = to;
    return std::nullopt;
}

void CnewSkeletonDlg::open() {
    names.clear();
    selected.clear();
    for (const Cmodel& model : g_models) names.emplace_back(model.name.view());
}

void CnewAnimDlg::open() {
    names.clear();
    selected.clear();
    for (const CskelDef& definition : g_skelDefs) names.emplace_back(definition.name.view());
}

std::optional<std::string> CbankFilterDlg::take(std::string_view typed) {
    return takeNumber(typed, kMaxBank, bank);
}

std::optional<std::string> CfaceSelectDlg::take(std::string_view typed, bool add, bool texture) {
    // A refused number returns before the two flags are touched, so the whole state stays as it
    // was.
    if (auto refusal = takeNumber(typed, kMaxFace, face)) return refusal;
    addToSelection = add;
    textureSelection = texture;
    return std::nullopt;
}

DeleteChoice askDeleteChoice(CeditorDialogs& dialogs) {
    CdeleteChoiceDlg dialog;
    // The answer is not looked at: choice starts as cancel, so a dialog that sets nothing counts
    // as cancelled.
    dialogs.deleteChoice(dialog);
    return dialog.choice;
}
