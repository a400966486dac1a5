#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The modeler's two modal dialogs, each a plain state object with a Qt view. Out-of-range
// numbers are refused with a message and the dialog stays open.

// "Selection de Face": a face number, whether its vertices join the selection, and whether its
// texture is shown.
struct CfaceSelectDlg {
    static constexpr int64_t kMaxFace = 9999999;
    int32_t face = 0;
    bool addToSelection = false;
    bool textureSelection = true;
};

// "Remapage de Banques": the faces of one bank take another.
struct CbankRemapDlg {
    static constexpr int64_t kMaxBank = 1023;
    int32_t sourceBank = 0;
    int32_t targetBank = 0;
};

// A whole number from 0 to high typed into an edit, or none.
std::optional<int32_t> parseNumberInRange(std::string_view text, int64_t high);
// What the dialogs say when a number is refused.
std::string rangeMessage(int64_t high);

// Where the dialogs are shown: the Qt dialogs unless a test answers them.
class CmodelerDialogs {
public:
    virtual ~CmodelerDialogs() = default;
    // True on OK, with the state filled in.
    virtual bool faceSelect(CfaceSelectDlg& dialog);
    virtual bool bankRemap(CbankRemapDlg& dialog);
};
CmodelerDialogs& modelerDialogs();
// Null restores the Qt dialogs.
void setModelerDialogs(CmodelerDialogs* dialogs);
