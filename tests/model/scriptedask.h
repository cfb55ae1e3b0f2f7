// The user as a test plays it: every message is kept, and the answers are
// given in advance (OK when none is left).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "model/userask.h"

class TScriptedAsk final : public TUserAsk {
  public:
    TScriptedAsk() { SetUserAsk(this); }
    ~TScriptedAsk() override { SetUserAsk(nullptr); }

    TMsgButton MessageBox(const std::string& text, TMsgDlgType type, int32_t buttons) override {
        Shown.push_back({text, type, buttons});
        if (Answers.empty()) return mbOK;
        TMsgButton answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    struct TShown {
        std::string Text;
        TMsgDlgType Type;
        int32_t Buttons;
    };
    std::vector<TShown> Shown;
    std::deque<TMsgButton> Answers;
};
