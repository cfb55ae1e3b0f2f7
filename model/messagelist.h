// The lines of the editor's message window as a model object: what the
// project checks, the preparation of a compile and the compile report. The
// window shows these lines; the checks and the compile driver only talk to
// this list, so they run and are tested without windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TOneDirect;

// The kind of a line, a 32-bit number: a warning and an error are counted
// and prefixed; svInfo and any other value are neither. A window shows the
// icon whose index is the kind.
enum TSeverity : int32_t { svWarning = 0, svError = 1, svInfo = 2 };

struct TMessageLine {
    TSeverity Kind = svInfo;
    // As shown and saved: the translated prefix of the kind, then the text.
    std::string Text;
    // The project object the line leads to when the user picks it, or none.
    // Not owned; the list is cleared before the project changes.
    TOneDirect* Object = nullptr;
};

// What a window showing the list hears of its changes.
class TMessageListener {
  public:
    virtual ~TMessageListener() = default;
    // line is the list's last line now, at index; scroll it into view.
    virtual void MessageAdded(const TMessageLine& line, int32_t index) = 0;
    virtual void MessagesCleared() = 0;
};

class TMessageList {
  public:
    TMessageList() = default;
    TMessageList(const TMessageList&) = delete;
    TMessageList& operator=(const TMessageList&) = delete;

    // Empties the list and both counts. The details belong to a build and
    // are forgotten when the next build starts (ClearDetailsPresent).
    void Clear();
    // Adds the kind's prefix (passed through the translation table) and
    // text as one line that keeps object; counts errors and warnings.
    void AddMessage(TSeverity kind, std::string_view text, TOneDirect* object = nullptr);

    const std::vector<TMessageLine>& GetLines() const { return FLines; }
    int32_t GetErrorCount() const { return FErrorCount; }
    int32_t GetWarningCount() const { return FWarningCount; }
    void GetCounts(int32_t& errors, int32_t& warnings) const {
        errors = FErrorCount;
        warnings = FWarningCount;
    }
    // Whether a compile or a simulation may go on: no error line.
    bool CanContinue() const { return FErrorCount == 0; }

    // The report text a build returned, for the details view.
    void SetDetails(std::string_view text);
    // Forgets that a build returned details (before the next build starts).
    void ClearDetailsPresent() { FDetailsPresent = false; }
    bool GetDetailsPresent() const { return FDetailsPresent; }
    const std::string& GetDetails() const { return FDetails; }

    // Writes each line's text in list order, each followed by an empty line,
    // as a text-mode file (CR LF) that replaces fileName whole or not at
    // all. false, with what failed in *error, when it cannot be written.
    bool SaveToFile(const std::string& fileName, std::string* error = nullptr) const;

    // Every line whose object freed names leads to nothing from now on (the
    // object is being freed).
    void ForgetObjects(const std::function<bool(const TOneDirect*)>& freed);

    // The window showing the list, or none. Not owned.
    void SetListener(TMessageListener* listener) { FListener = listener; }

  private:
    std::vector<TMessageLine> FLines;
    int32_t FErrorCount = 0;
    int32_t FWarningCount = 0;
    std::string FDetails;
    bool FDetailsPresent = false;
    TMessageListener* FListener = nullptr;
};
