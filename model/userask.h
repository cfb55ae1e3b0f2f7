// What the model asks of the user goes through here: the editor answers
// with its dialogs, tests with scripted answers, console programs with the
// defaults (OK).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Buttons a message offers, combined; the answer is one of them.
enum TMsgButton : int32_t {
    mbOK = 1,
    mbCancel = 2,
    mbYes = 4,
    mbNo = 8,
    mbYesToAll = 16,
    mbNoToAll = 32,
};

struct TFileDialogArgs {
    std::string Title;
    std::string Filter;
    std::string DefaultExt;  // without its point; added when a name has none
    std::string InitialDir;
    bool OverwritePrompt = false;
};

// A font as the font dialog shows and answers it.
struct TFontChoice {
    std::string Name;
    int32_t Size = 0;  // points
    bool Bold = false;
    bool Italic = false;
    bool StrikeOut = false;
    bool Underline = false;
    int32_t Colour = 0;  // in the colour encoding the block files keep
};

// An item of a popup menu; one with sub-items opens them and is not picked
// itself. A disabled item shows greyed and cannot be picked.
struct TMenuItem {
    std::string Caption;
    std::vector<std::string> SubItems;
    bool Enabled = true;
};
// What was picked from a menu of such items: the item, and for one with
// sub-items the sub-item; Item is -1 when nothing was.
struct TMenuPick {
    int32_t Item = -1;
    int32_t Sub = -1;
};

class TUserAsk {
  public:
    virtual ~TUserAsk() = default;
    // Shows text with the buttons offered; the button chosen.
    virtual TMsgButton MessageBox(const std::string& text, TMsgDlgType type, int32_t buttons) = 0;
    // The same with a name on disk (UTF-8) on a line of its own below the
    // text, shown as every other program shows it even where the code page
    // lacks its characters; the default shows it as ShownPath does.
    virtual TMsgButton NameMessage(const std::string& text, const std::string& name,
                                   TMsgDlgType type, int32_t buttons);

    // The questions below answer "cancelled" (false, -1) unless a user is
    // there to answer them. Texts are 8-bit in the code page; file and
    // folder names are native paths.

    // One line of text; *value is the default on entry and the answer when
    // the user confirmed.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                            std::string* value);
    // A file to open or to save as. filter pairs descriptions and patterns
    // ("Text Files|*.txt"); *fileName is the default on entry. A save asks
    // before an existing file is replaced when overwritePrompt is set.
    virtual bool OpenFileName(const TFileDialogArgs& args, std::string* fileName);
    virtual bool SaveFileName(const TFileDialogArgs& args, std::string* fileName);
    // A folder; *folder is where the choice starts.
    virtual bool SelectFolder(const std::string& caption, std::string* folder);
    // The index of the item picked from a popup menu at the pointer; an
    // item "-" is a separator. The items' sub-items are not shown here.
    virtual int32_t PopupMenu(const std::vector<TMenuItem>& items);
    // The same, one menu whose items may open submenus.
    virtual TMenuPick PopupSubMenus(const std::vector<TMenuItem>& items);
    // The font dialog; *font is the preset on entry and the choice on OK.
    virtual bool ChooseFont(TFontChoice* font);
};

// The one in force: the editor's, a test's, or the console default, which
// shows nothing and answers OK (or the first button offered).
TUserAsk& UserAsk();
// nullptr puts the console default back. The caller keeps ownership.
void SetUserAsk(TUserAsk* ask);
