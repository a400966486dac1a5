#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The editor's small modal dialogs. Each is a plain state object (what it shows at opening, what
// it gives back, and the checks its OK makes) with a Qt view in DialogViews.cpp. The handlers,
// the edit modes and the character pages show them through the CeditorDialogs they hold, which
// tests replace to answer them.

// A whole number from 0 to high typed into an edit, or none.
std::optional<int32_t> parseNumberInRange(std::string_view text, int64_t high);
// What the dialogs say when a number is refused: it names the range.
std::string rangeMessage(int64_t high);

// "Nouvel objet ou instance...": a name for a new object, or an existing object chosen in the
// list to place again.
struct CnewObjectDlg {
    static constexpr int kMaxName = 32;
    std::string name;                // edit 1147: at most kMaxName characters, empty at start
    std::vector<std::string> names;  // list 1146
    std::string selected;            // the list's selected string, kept on OK
    // Fills the list with the names that do not begin with "!", in the order given.
    void open(const std::vector<std::string>& objectNames);
    // Typed text beyond kMaxName characters is cut.
    void setName(std::string_view typed);
};

// "Supprimer...": what the Delete key removes. The values are the ones the dialog ends with.
enum class DeleteChoice : int { instance = 1148, object = 7, cancel = 2 };
struct CdeleteChoiceDlg {
    DeleteChoice choice = DeleteChoice::cancel;
};

// "Remapage de Banques": the faces of one bank take another.
struct CbankRemapDlg {
    static constexpr int64_t kMaxBank = 1023;
    int32_t sourceBank = 0;
    int32_t targetBank = 0;
    // OK's check of the two typed numbers: both are kept, or neither and the refusal is given.
    std::optional<std::string> take(std::string_view source, std::string_view target);
};

// "Nouveau Squelette": the model a new skeleton definition is made for.
struct CnewSkeletonDlg {
    std::vector<std::string> names;  // list 1182: every model's name, in list order
    std::string selected;            // empty at opening
    void open();
};

// "Nouvelle Animation...": the skeleton definition a new animation uses.
struct CnewAnimDlg {
    std::vector<std::string> names;  // list 1192: every skeleton definition's name
    std::string selected;
    void open();
};

// "Infos": a text shown in a multi-line field, and OK.
struct CinfoDlg {
    std::string text;
};

// "Filtrage": the one bank whose faces are drawn.
struct CbankFilterDlg {
    static constexpr int64_t kMaxBank = 1023;
    int32_t bank = 0;
    std::optional<std::string> take(std::string_view typed);
};

// "Selection de Face": a face number, whether its vertices join the selection, and whether its
// texture is shown.
struct CfaceSelectDlg {
    static constexpr int64_t kMaxFace = 9999999;
    int32_t face = 0;
    bool addToSelection = false;
    bool textureSelection = true;
    std::optional<std::string> take(std::string_view typed, bool add, bool texture);
};

// Where the dialogs are shown: the Qt views unless a test answers them. Each is modal over the
// main frame, no frame runs while it is open, and it answers true when it ended with OK, its
// state filled in.
class CeditorDialogs {
public:
    virtual ~CeditorDialogs() = default;
    virtual bool newObject(CnewObjectDlg& dialog);
    virtual bool deleteChoice(CdeleteChoiceDlg& dialog);
    virtual bool bankRemap(CbankRemapDlg& dialog);
    virtual bool newSkeleton(CnewSkeletonDlg& dialog);
    virtual bool newAnim(CnewAnimDlg& dialog);
    virtual void info(const CinfoDlg& dialog);
    virtual bool bankFilter(CbankFilterDlg& dialog);
    virtual bool faceSelect(CfaceSelectDlg& dialog);
};
// The delete question of the room mode.
DeleteChoice askDeleteChoice(CeditorDialogs& dialogs);
