#pragma once

#include <string>

// Why a mapped read was refused. The field-table reader only answers yes or
// no; validators name the field they refused through RefuseRead, and the
// loader that opened the file reports the first reason with the file name.
// Reports nest: the innermost open report receives.
class TReadReport {
  public:
    TReadReport();
    ~TReadReport();
    TReadReport(const TReadReport&) = delete;
    TReadReport& operator=(const TReadReport&) = delete;

    // The first refusal, or fallback when no validator said anything.
    std::string Reason(const std::string& fallback) const {
        return FReason.empty() ? fallback : FReason;
    }

  private:
    friend bool RefuseRead(std::string reason);
    TReadReport* FOuter;
    std::string FReason;
};

// What refuses a read when no validator spoke: the field-table reader
// itself fails only on a flag word it does not know.
inline constexpr const char* kUnreadableFlag = "a flag is not TRUE, FALSE, 1 or 0";

// Records reason in the innermost open report (the first one counts) and
// returns false, so a validator can `return RefuseRead(...)`.
bool RefuseRead(std::string reason);
