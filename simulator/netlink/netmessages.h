#pragma once

#include <string>

namespace simu {

// What the controller link and the bindings must tell or ask the user. The
// window answers with message boxes and its status bar; tests record the
// texts and give scripted answers.

// The buttons of the box shown when a saved binding cannot be made again.
enum class TBindAnswer { Abort, Ignore, All };

class TNetMessages {
  public:
    virtual ~TNetMessages() = default;
    // An error box with one OK button.
    virtual void ShowError(const std::string& text) = 0;
    // A warning box with Abort, Ignore and All.
    virtual TBindAnswer AskBindFailure(const std::string& text) = 0;
    // A line in the status bar.
    virtual void ShowStatus(const std::string& text) = 0;
};

}  // namespace simu
