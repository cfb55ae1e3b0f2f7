// The user as a window test plays it: every question is kept, and the
// answers are given in advance. Nothing left to answer is a cancel (OK for a
// message box).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "model/userask.h"

class TScriptedUser final : public TUserAsk {
  public:
    TScriptedUser() { SetUserAsk(this); }
    ~TScriptedUser() override { SetUserAsk(nullptr); }
    TScriptedUser(const TScriptedUser&) = delete;
    TScriptedUser& operator=(const TScriptedUser&) = delete;

    // A message that names a file on disk keeps the text and the name in
    // Text as a window shows them (the name as it is, UTF-8), and the name
    // alone in Name.
    struct TShown {
        std::string Text;
        TMsgDlgType Type;
        int32_t Buttons;
        std::string Name = {};
    };

    TMsgButton MessageBox(const std::string& text, TMsgDlgType type, int32_t buttons) override {
        Shown.push_back({text, type, buttons});
        if (WhileShown) WhileShown();
        return Take(Buttons, mbOK);
    }
    TMsgButton NameMessage(const std::string& text, const std::string& name, TMsgDlgType type,
                           int32_t buttons) override {
        Shown.push_back({text + "\n" + name, type, buttons, name});
        if (WhileShown) WhileShown();
        return Take(Buttons, mbOK);
    }
    bool InputQuery(const std::string&, const std::string& prompt, std::string* value) override {
        Prompts.push_back(prompt);
        return Answer(Inputs, value);
    }
    bool OpenFileName(const TFileDialogArgs& args, std::string* fileName) override {
        FileDialogs.push_back(args);
        ProposedFiles.push_back(*fileName);
        return Answer(FileNames, fileName);
    }
    bool SaveFileName(const TFileDialogArgs& args, std::string* fileName) override {
        FileDialogs.push_back(args);
        ProposedFiles.push_back(*fileName);
        return Answer(FileNames, fileName);
    }
    bool SelectFolder(const std::string&, std::string* folder) override {
        return Answer(Folders, folder);
    }
    // Kept in Menus by the items' captions and in Greyed by the captions of
    // the disabled ones; a pick of a greyed item picks nothing, as a click on
    // it would.
    int32_t PopupMenu(const std::vector<TMenuItem>& items) override {
        Keep(items);
        int32_t pick = Take(MenuPicks, -1);
        if (pick < 0 || size_t(pick) >= items.size() || !items[size_t(pick)].Enabled) return -1;
        return pick;
    }
    // Kept as PopupMenu keeps them and in SubMenus whole; a pick of an item
    // with sub-items takes a second pick for the sub-item.
    TMenuPick PopupSubMenus(const std::vector<TMenuItem>& items) override {
        Keep(items);
        SubMenus.push_back(items);
        TMenuPick pick;
        pick.Item = Take(MenuPicks, -1);
        if (pick.Item < 0 || size_t(pick.Item) >= items.size()) return {};
        if (!items[size_t(pick.Item)].Enabled) return {};
        if (!items[size_t(pick.Item)].SubItems.empty()) {
            pick.Sub = Take(MenuPicks, -1);
            if (pick.Sub < 0) return {};
        }
        return pick;
    }
    bool ChooseFont(TFontChoice* font) override {
        FontPresets.push_back(*font);
        if (Fonts.empty()) return false;
        *font = Fonts.front();
        Fonts.pop_front();
        return true;
    }

    // Runs while each message box is up, as a real box runs the event loop.
    std::function<void()> WhileShown;

    // What was asked.
    std::vector<TShown> Shown;
    std::vector<std::string> Prompts;
    std::vector<TFileDialogArgs> FileDialogs;
    // The file each file dialog started with.
    std::vector<std::string> ProposedFiles;
    std::vector<std::vector<std::string>> Menus;
    std::vector<std::vector<std::string>> Greyed;
    std::vector<std::vector<TMenuItem>> SubMenus;
    // What each font dialog was preset with.
    std::vector<TFontChoice> FontPresets;
    // The answers, taken in turn.
    std::deque<TMsgButton> Buttons;
    std::deque<std::string> Inputs;
    std::deque<std::string> FileNames;
    std::deque<std::string> Folders;
    std::deque<int32_t> MenuPicks;
    std::deque<TFontChoice> Fonts;

  private:
    void Keep(const std::vector<TMenuItem>& items) {
        std::vector<std::string> captions, greyed;
        for (const TMenuItem& item : items) {
            captions.push_back(item.Caption);
            if (!item.Enabled) greyed.push_back(item.Caption);
        }
        Menus.push_back(captions);
        Greyed.push_back(greyed);
    }
    template <class T>
    static T Take(std::deque<T>& answers, T none) {
        if (answers.empty()) return none;
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
    static bool Answer(std::deque<std::string>& answers, std::string* value) {
        if (answers.empty()) return false;
        *value = answers.front();
        answers.pop_front();
        return true;
    }
};
