/*
 * Holds the object that answers the model's questions, and the answers used when no user is there.
 * The console default is in force until SetUserAsk replaces it, so UserAsk has an object to return
 * from the start.
 */
#include "model/userask.h"

#include "xml/pathname.h"

namespace {

class TConsoleAsk final : public TUserAsk {
  public:
    TMsgButton MessageBox(const std::string&, TMsgDlgType, int32_t buttons) override {
        // The order here decides, not the bit values: mbYes and mbNo together answer mbYes.
        for (TMsgButton button : {mbOK, mbYes, mbNo, mbCancel})
            if (buttons & button) return button;
        return mbOK;
    }
};

TConsoleAsk ConsoleAsk;
TUserAsk* Current = &ConsoleAsk;

}  // namespace

TMsgButton TUserAsk::NameMessage(const std::string& text, const std::string& name, TMsgDlgType type,
                                 int32_t buttons) {
    // Goes through the virtual MessageBox, so a class that overrides just that one answers here
    // too.
    return MessageBox(text + "\n" + ShownPath(name), type, buttons);
}

bool TUserAsk::InputQuery(const std::string&, const std::string&, std::string*) { return false; }
bool TUserAsk::OpenFileName(const TFileDialogArgs&, std::string*) { return false; }
bool TUserAsk::SaveFileName(const TFileDialogArgs&, std::string*) { return false; }
bool TUserAsk::SelectFolder(const std::string&, std::string*) { return false; }
int32_t TUserAsk::PopupMenu(const std::vector<TMenuItem>&) { return -1; }
TMenuPick TUserAsk::PopupSubMenus(const std::vector<TMenuItem>&) { return {}; }
bool TUserAsk::ChooseFont(TFontChoice*) { return false; }

TUserAsk& UserAsk() {
    return *Current;
}

void SetUserAsk(TUserAsk* ask) {
    // The object must stay alive while it is in force, as only its address is kept.
    Current = ask ? ask : &ConsoleAsk;
}
