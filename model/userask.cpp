#include "model/userask.h"

namespace {

class TConsoleAsk final : public TUserAsk {
  public:
    TMsgButton MessageBox(const std::string&, TMsgDlgType, int32_t buttons) override {
        for (TMsgButton button : {mbOK, mbYes, mbNo, mbCancel})
            if (buttons & button) return button;
        return mbOK;
    }
};

TConsoleAsk ConsoleAsk;
TUserAsk* Current = &ConsoleAsk;

}  // namespace

TUserAsk& UserAsk() {
    return *Current;
}

void SetUserAsk(TUserAsk* ask) {
    Current = ask ? ask : &ConsoleAsk;
}
