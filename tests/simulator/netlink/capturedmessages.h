#pragma once

#include <deque>
#include <string>
#include <vector>

#include "simulator/netlink/netmessages.h"

// Keeps what the link and the bindings show, and answers their questions
// from a script (Ignore once the script is used up).
class TCapturedMessages : public simu::TNetMessages {
  public:
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    simu::TBindAnswer AskBindFailure(const std::string& text) override {
        Warnings.push_back(text);
        if (Answers.empty()) return simu::TBindAnswer::Ignore;
        simu::TBindAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void ShowStatus(const std::string& text) override { Statuses.push_back(text); }

    std::vector<std::string> Errors;
    std::vector<std::string> Warnings;
    std::vector<std::string> Statuses;
    std::deque<simu::TBindAnswer> Answers;
};
