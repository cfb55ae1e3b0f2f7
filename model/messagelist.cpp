/*
 * Collects message lines and keeps the error and warning counts in step with them. A listener,
 * when one is set, is told after the list has changed, so it can read the new state.
 */
#include "model/messagelist.h"

#include "xml/atomicfile.h"
#include "xml/i18n.h"

void TMessageList::Clear() {
    FLines.clear();
    FErrorCount = 0;
    FWarningCount = 0;
    if (FListener) FListener->MessagesCleared();
}

void TMessageList::AddMessage(TSeverity kind, std::string_view text, TOneDirect* object) {
    TMessageLine line;
    line.Kind = kind;
    switch (kind) {
        case svWarning:
            line.Text = I18N.Translate("Warning: ");
            ++FWarningCount;
            break;
        case svError:
            line.Text = I18N.Translate("Error: ");
            ++FErrorCount;
            break;
        default:
            break;
    }
    line.Text += text;
    line.Object = object;
    FLines.push_back(std::move(line));
    // The listener gets a reference into the vector, which the next added line may invalidate; it
    // must not be kept.
    if (FListener) FListener->MessageAdded(FLines.back(), static_cast<int32_t>(FLines.size() - 1));
}

void TMessageList::ForgetObjects(const std::function<bool(const TOneDirect*)>& freed) {
    // Only the link is cut: the line, its text and the counts stay.
    for (TMessageLine& line : FLines)
        if (line.Object && freed(line.Object)) line.Object = nullptr;
}

void TMessageList::SetDetails(std::string_view text) {
    FDetails = text;
    FDetailsPresent = true;
}

bool TMessageList::SaveToFile(const std::string& fileName, std::string* error) const {
    TAtomicFile file(fileName, TFileMode::Text);
    bool saved = file.Open();
    if (saved) {
        std::ostream& out = file.Stream();
        for (const TMessageLine& line : FLines) out << line.Text << "\n\n";
        // The save counts as done only once Commit succeeds.
        saved = file.Commit();
    }
    if (!saved && error) *error = file.Error();
    return saved;
}
