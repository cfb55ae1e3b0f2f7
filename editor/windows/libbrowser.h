// The block library tree of the main window: its nodes own the library
// folders and items they show, and items are found by function name through
// an index made with the tree.
#pragma once

#include <QIcon>
#include <QTreeWidgetItem>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QTreeWidget;
class TFolder;
class TLibFunction;

// A node of the library tree, either a folder or a library item.
class TLibNode final : public QTreeWidgetItem {
  public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;
    // The role under which a node keeps the number of its image.
    static constexpr int kImageRole = Qt::UserRole + 1;

    explicit TLibNode(std::unique_ptr<TFolder> folder);
    explicit TLibNode(std::unique_ptr<TLibFunction> function);
    ~TLibNode() override;

    TFolder* GetFolder() const { return FFolder.get(); }
    TLibFunction* GetFunction() const { return FFunction.get(); }

  private:
    std::unique_ptr<TFolder> FFolder;
    std::unique_ptr<TLibFunction> FFunction;
};

// What a node carries; nullptr for none, a node of the other kind or one
// that is no library node.
TFolder* NodeFolder(const QTreeWidgetItem* node);
TLibFunction* NodeFunction(const QTreeWidgetItem* node);

// The tree's library items by function name.
class TLibIndex {
  public:
    // Every item of the tree, in tree order (roots from the top, each one
    // depth first).
    void Build(const QTreeWidget& tree);
    void Clear() { FNodes.clear(); }
    // The nodes of that function in tree order; empty when none.
    const std::vector<QTreeWidgetItem*>& Find(std::string_view function) const;

  private:
    std::unordered_map<std::string, std::vector<QTreeWidgetItem*>> FNodes;
};

struct TLibEntry {
    std::string Name;
    bool Folder = false;
};

// The folders and plain files in a folder, sorted by name; symbolic links
// and everything else are left out, so a scan never leaves the library.
// Empty when the folder does not open.
std::vector<TLibEntry> ListLibraryFolder(const std::string& folder);

// The library tree's four pictures: closed and open folder, an item placed
// in device diagrams and any other item.
std::vector<QIcon> LibraryTreeImages();
