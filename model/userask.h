// What the model asks of the user goes through here: the editor answers
// with its dialogs, tests with scripted answers, console programs with the
// defaults (OK).
#pragma once

#include <cstdint>
#include <string>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Buttons a message offers, combined; the answer is one of them.
enum TMsgButton : int32_t { mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8 };

class TUserAsk {
  public:
    virtual ~TUserAsk() = default;
    // Shows text with the buttons offered; the button chosen.
    virtual TMsgButton MessageBox(const std::string& text, TMsgDlgType type, int32_t buttons) = 0;
};

// The one in force: the editor's, a test's, or the console default, which
// shows nothing and answers OK (or the first button offered).
TUserAsk& UserAsk();
// nullptr puts the console default back. The caller keeps ownership.
void SetUserAsk(TUserAsk* ask);
