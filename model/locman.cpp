/*
 * Rewrites paths between full and folder-relative form by working on their components as text. A
 * path has its aliases expanded first, is then cut at both kinds of slash, compared with or
 * appended to the components of the folder, and joined again. FFolder is the state these steps
 * share: the constructor, ChangeFolder and UpdateFolder set it and Convert reads it.
 */
#include "model/locman.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "xml/codepage.h"
#include "xml/hash.h"

namespace {

std::string ProcessFolder() {
    // The error_code form reports a failure, such as a deleted working directory, without
    // throwing; the folder is then an empty string.
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

std::string Join(const std::vector<std::string>& parts, size_t from, char separator) {
    std::string joined;
    for (size_t i = from; i < parts.size(); ++i) {
        if (i > from) joined += separator;
        joined += parts[i];
    }
    return joined;
}

}  // namespace

std::vector<std::string> SplitPathComponents(std::string_view path) {
    // Starting with one empty component keeps the result from ever being empty, so ConvertPath can
    // read parts[0] even for an empty path. "/a/b/" gives "", "a", "b".
    std::vector<std::string> parts(1);
    for (char c : path) {
        if (c == '/' || c == '\\')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    return parts;
}

TLocMan::TLocMan() : FFolder(ProcessFolder()) {}

void TLocMan::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldObjectList<THash>("PATHS", 'P', &FPaths),
        FieldBool("CASEDEP", 'C', &FCaseDep),
    };
    RegisterFields(rows);
}

std::string TLocMan::ExpandAliases(std::string_view path) const {
    std::string expanded(path);
    const THash* table = ObjectAt<THash>(FPaths, 0);
    if (!table) return expanded;
    // Each pass searches the result of the one before, so a value that contains the name of a
    // later item is expanded as well; the order of the table matters.
    for (const TListNode* node = table->GetItems().GetFirst(); node; node = node->GetNext()) {
        const THashItem* item = ObjectOf<THashItem>(node);
        if (!item->GetName() || !*item->GetName()) continue;
        std::string replaced;
        ReplaceSubstrings(expanded.c_str(), replaced, item->GetName(),
                          item->GetValue() ? item->GetValue() : "");
        expanded = std::move(replaced);
    }
    return expanded;
}

bool TLocMan::ChangeFolder(std::string_view path) {
    std::string folder = ExpandAliases(path);
    struct stat info;
    // stat follows links, so a link to a directory is accepted.
    if (folder.empty() || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    std::error_code error;
    // Kept as the user named it: resolving links here would leave nothing in
    // common with the files of a project opened through a link, and their
    // stored paths would stop being relative.
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error) return false;
    // Normalising works on the text alone: "/a/./b/../c/" becomes "/a/c/", and the loop then cuts
    // the last slash. A lone "/" is kept.
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    FFolder = std::move(text);
    return true;
}

void TLocMan::UpdateFolder() {
    FFolder = ProcessFolder();
}

std::string TLocMan::Convert(std::string_view path, bool toRelative) const {
    return ConvertPath(ExpandAliases(path), FFolder, toRelative, FSeparator, FCaseDep);
}

std::string ConvertPath(std::string_view path, std::string_view folderPath, bool toRelative,
                        char separator, bool caseDependent) {
    std::vector<std::string> folder = SplitPathComponents(folderPath);
    std::vector<std::string> parts = SplitPathComponents(path);
    if (toRelative) {
        auto same = [caseDependent](const std::string& a, const std::string& b) {
            return caseDependent ? a == b : UpperCopy(a) == UpperCopy(b);
        };
        size_t common = 0;
        while (common < folder.size() && common < parts.size() &&
               same(folder[common], parts[common]))
            ++common;
        // Without a shared first component there is no relative form. The path stays whole but
        // still gets the requested separator.
        if (common == 0) return Join(parts, 0, separator);
        std::vector<std::string> relative;
        // Folder "/a/b" turns "/a/b/c" into "./c". Folder "/a/b/c" shares two components with
        // "/a/x/y", the empty root and "a", so the two left over give "../../x/y".
        if (common == folder.size())
            relative.emplace_back(".");
        else
            relative.assign(folder.size() - common, "..");
        relative.insert(relative.end(), parts.begin() + common, parts.end());
        return Join(relative, 0, separator);
    }
    // Returned exactly as given, its separators included.
    if (parts[0] != "." && parts[0] != "..") return std::string(path);
    size_t from = 0;
    if (parts[0] == ".") {
        from = 1;
    } else {
        // Each leading ".." drops one folder component but never the first, so "../../../x"
        // against "/a" stops at the root and gives "/x". A ".." further along the path is copied
        // as it stands.
        while (from < parts.size() && parts[from] == "..") {
            if (folder.size() > 1) folder.pop_back();
            ++from;
        }
    }
    folder.insert(folder.end(), parts.begin() + from, parts.end());
    return Join(folder, 0, separator);
}
