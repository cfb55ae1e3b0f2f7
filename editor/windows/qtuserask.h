// The editor's answer to the model's questions: Qt message boxes, input
// boxes, file and folder dialogs and popup menus over the active window.
#pragma once

#include <QString>

#include "model/userask.h"

class TQtUserAsk final : public TUserAsk {
  public:
    TMsgButton MessageBox(const std::string& text, TMsgDlgType type, int32_t buttons) override;
    TMsgButton NameMessage(const std::string& text, const std::string& name, TMsgDlgType type,
                           int32_t buttons) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string* value) override;
    bool OpenFileName(const TFileDialogArgs& args, std::string* fileName) override;
    bool SaveFileName(const TFileDialogArgs& args, std::string* fileName) override;
    bool SelectFolder(const std::string& caption, std::string* folder) override;
    int32_t PopupMenu(const std::vector<TMenuItem>& items) override;
    TMenuPick PopupSubMenus(const std::vector<TMenuItem>& items) override;
    bool ChooseFont(TFontChoice* font) override;

  private:
    TMsgButton ShowBox(const QString& text, TMsgDlgType type, int32_t buttons);
};

// A filter of the system's form ("Text Files|*.txt|All|*.*") in Qt's
// ("Text Files (*.txt);;All (*.*)").
QString QtFileFilter(const std::string& filter);
