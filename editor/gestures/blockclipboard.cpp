#include "editor/gestures/blockclipboard.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/pathparts.h"
#include "model/algoblock.h"
#include "model/descriptor.h"
#include "model/fileutils.h"
#include "model/libfunction.h"
#include "model/userask.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

namespace fs = std::filesystem;

namespace {

std::string FolderOf(const std::string& path) {
    std::string folder, name;
    SplitFileName(path, folder, name);
    return folder;
}

// The path with every link and "." or ".." resolved as far as it exists, so
// that two spellings of one folder compare equal.
fs::path RealPath(const std::string& path) {
    std::error_code error;
    fs::path real = fs::weakly_canonical(path, error);
    return error ? fs::path(path).lexically_normal() : real;
}

bool IsInside(const fs::path& inner, const fs::path& outer) {
    auto [outerEnd, innerAt] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outerEnd == outer.end();
}

void ShowError(const std::string& text) {
    UserAsk().MessageBox(text, TMsgDlgType::mtError, mbOK);
}

void ShowUnableToLocate() { ShowError(I18N.Translate("Unable to locate the file")); }

// Copies a block folder into a new folder target for a block that will be
// saved as file. A target or a description beside it that is taken is
// refused, so that no file of the user's is replaced, and so is a target
// inside the source. A copy that fails leaves nothing behind. The user is
// told why.
bool CopyIntoNewFolder(const std::string& source, const std::string& target,
                       const std::string& file, const TProgressProc& progress = nullptr,
                       std::vector<TCopiedEntry>* copied = nullptr) {
    std::string refusal = NewBlockFolderRefusal(target, file);
    if (!refusal.empty()) {
        ShowError(refusal);
        return false;
    }
    if (IsInside(RealPath(target), RealPath(source)) ||
        !CopyBlockFolder(source, target, progress, nullptr, copied)) {
        ShowUnableToLocate();
        return false;
    }
    return true;
}

}  // namespace

bool TBlockClipboard::CanPaste(const TAlgoBlock& block) const {
    return BufferBlock && BufferBlock->GetUnderLevel() == block.GetLevel() &&
           !block.GetFileName().empty() && !BufferBlock->IsAncestorOrSelf(&block);
}

std::string LibraryItemFile(const TLibFunction& item) {
    std::string name = TextToPath(item.GetFileName());
    if (name.size() > 1 && name[1] == ':')
        name = GetFileNamePart(name.substr(2));
    else if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        name = GetFileNamePart(name);
    std::replace(name.begin(), name.end(), '\\', '/');
    return item.GetPath() + "/" + name;
}

TAlgoBlock* DropLibraryItem(TAlgoBlock& block, const TLibFunction& item, TUnitPoint at,
                            TExtImage& surface, TBlockPlacing& ui) {
    TAlgoBlock* child = block.AddChild(&item, item.GetFileName().empty());
    child->SetX(at.X);
    child->SetY(at.Y);
    child->FitHeightToPins();
    auto drop = [&block, &child] {
        block.DeleteChild(child);
        return nullptr;
    };
    if (child->GetContainer()) {
        bool offered = IsFolderBlockFile(item.GetFileName()) && IsFolderBlockFile(block.GetFileName());
        TNewBlockAnswer answer;
        if (!ui.AskNewBlock(*child, block, offered, !offered, answer)) return drop();
        // The folder the drop makes, and the child's file in it. The folder
        // is this drop's own: one that fails takes it along.
        std::string target, file;
        auto undo = [&drop, &target] {
            DeleteFolderTree(target);
            return drop();
        };
        if (!item.GetPath().empty() && !item.GetFileName().empty()) {
            std::string source = LibraryItemFile(item);
            if (answer.CreateDir) {
                target = FolderOf(block.GetFileName()) + "/" + answer.DirName;
                file = target + "/" + answer.FileName;
                if (!IsFolderBlockFile(source)) {
                    ShowUnableToLocate();
                    return drop();
                }
                if (!CopyIntoNewFolder(FolderOf(source), target, file)) return drop();
                child->SetFileName(file);
                if (!child->LoadFromFile(file)) return undo();
                child->SetFunctionName(item.GetFunction());
            } else {
                // Read into the diagram's own file: the child keeps no file.
                if (!child->LoadFromFile(source)) return drop();
                child->ClearFileNames();
            }
            child->ClearParLinks();
            child->RebuildAfterLoad();
        }
        child->SetComment(answer.Name);
        child->SetDeviceName(answer.Name);
        // Saved once it is whole and named, its files and the diagram's hold
        // what the user sees, and nothing is left to save.
        if (!file.empty()) {
            if (!child->SaveToFile(file)) return undo();
            block.SaveToFile(block.GetFileName());
        }
        ui.BuildProjectTree(*child, block);
    }
    if (child->GetUnderLevel() == blDevice) child->ClearListMemberships();
    ui.HookChildren();
    child->MarkForRedraw();
    child->Draw(surface, 0);
    return child;
}

TAlgoBlock* PasteBlock(TAlgoBlock& block, TBlockClipboard& clipboard, TUnitPoint at,
                       TExtImage& surface, TBlockPlacing& ui) {
    TAlgoBlock* source = clipboard.BufferBlock;
    // Pasting a block into itself or below itself would copy without end.
    if (!clipboard.CanPaste(block)) return nullptr;
    TAlgoBlock* child = block.AddChild(nullptr, false);
    child->SetX(at.X);
    child->SetY(at.Y);
    auto drop = [&block, &child] {
        block.DeleteChild(child);
        return nullptr;
    };
    TNewBlockAnswer answer;
    if (!ui.AskNewBlock(*child, block, true, true, answer)) return drop();
    // The copy must carry what the source shows now.
    if (!source->SaveAll()) return drop();
    std::string sourceFolder = FolderOf(source->GetFileName());
    std::string target = FolderOf(block.GetFileName()) + "/" + answer.DirName;
    std::string file = target + "/" + answer.FileName;
    // A cut deletes from the source only what its copy read.
    std::vector<TCopiedEntry> copied;
    if (!CopyIntoNewFolder(sourceFolder, target, file, [&ui] { ui.CopyProgress(); }, &copied))
        return drop();
    child->SetFileName(file);
    if (!child->LoadFromFile(file)) {
        // The folder is this paste's own.
        DeleteFolderTree(target);
        return drop();
    }
    // Saved once it is whole and named, so that nothing is left to save.
    child->ClearParLinks();
    child->RebuildAfterLoad();
    child->SetComment(answer.Name);
    child->SaveToFile(file);
    block.SaveToFile(block.GetFileName());
    if (clipboard.BufferCutMode && RealPath(sourceFolder) != RealPath(target)) {
        // Moved, its old name is free again; what was written into the old
        // folder while the copy ran stays there, and the user is told.
        std::vector<std::string> kept = DeleteCopiedEntries(copied);
        if (kept.empty())
            RemoveBlockDescription(source->GetFileName());
        else
            UserAsk().MessageBox(KeptEntriesText(kept), TMsgDlgType::mtWarning, mbOK);
        if (TAlgoBlock* owner = source->GetOwnerBlock()) {
            ui.RemoveProjectTreeNode(*source);
            ui.CloseWindowOf(*source);
            ui.EraseWindowsOf(*owner);
            owner->DeleteChild(source);
            ui.RedrawWindowsOf(*owner);
            owner->SaveToFile(owner->GetFileName());
        }
        clipboard.Set(child, false);
    }
    ui.BuildProjectTree(*child, block);
    ui.HookChildren();
    child->MarkForRedraw();
    child->Draw(surface, 0);
    return child;
}
