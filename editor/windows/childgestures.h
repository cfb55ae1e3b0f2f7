// The gestures of one diagram window: what its mouse and drags do, over the
// window's block, surface and menus. Drags run through the editor's drag
// controller: the paint box is the source of block moves, a text region's
// picture of its own move, the library tree of library items.
#pragma once

#include <QPoint>

#include <functional>

#include "editor/gestures/blockclipboard.h"
#include "editor/gestures/diagramgestures.h"
#include "editor/windows/childwin.h"

class QTreeWidget;
class QTreeWidgetItem;

class TWindowGestures final : public TChildGestures,
                              public TDiagramView,
                              public TBlockPlacing {
  public:
    explicit TWindowGestures(TMDIChild& window);
    ~TWindowGestures() override;

    // Every new diagram window takes these, and the drag controller learns
    // the diagram as a target; once per program.
    static void Install();
    // A press on a library item of the tree starts dragging it; itemOf
    // tells the item of a node (nullptr for a folder).
    static void WatchLibraryTree(QTreeWidget* tree,
                                 std::function<const TLibFunction*(const QTreeWidgetItem*)> itemOf);

    TDiagramGestures& Core() { return FCore; }

    // The window's mouse.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x,
                   int y) override;
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void RightPress(int x, int y) override;
    void DragOver(QObject* source, int x, int y, TDragState state, bool& accept) override;
    void DragDrop(QObject* source, int x, int y) override;
    void TextRegionMouseDown(TTextRegionView& view, int x, int y) override;
    bool IsDraggingSection() const override { return FCore.GetDraggedSection() != nullptr; }
    void BlockChanging() override;

    // The clipboard commands of the window's menus.
    void Copy(bool cut) override;
    bool CanPaste() const override;
    void Paste() override;

    // What the gestures ask of the window.
    TAlgoBlock* GetBlock() override { return FWindow.GetBlock(); }
    TExtImage& GetSurface() override { return FWindow.GetSurface(); }
    TDispersedMatrix* GetLinkGrid() override { return FWindow.GetGrid(); }
    void Repaint() override { FWindow.Repaint(); }
    void SetContextMenuEnabled(bool enabled) override;
    void ArmContextMenuTimer() override { FWindow.ArmTimer2(); }
    void SetImageCursor(TGestureCursor cursor) override;
    void SetScreenCursor(TGestureCursor cursor) override;
    void BeginBlockDrag() override;
    void OpenBlock(TAlgoBlock& child) override { FWindow.OpenBlock(&child); }
    void ShowBlockProperties(TAlgoBlock& child) override;
    void ShowBlockMenu(TAlgoBlock& child, int32_t x, int32_t y) override;
    void ShowIOForm(TAlgoBlock& block, TPars& par, bool onDiagram) override;
    void EditLinkNumber(TLink& link) override;
    TLinkMenuChoice PopupLinkMenu(const std::vector<TLinkMenuItem>& items, int32_t x,
                                  int32_t y) override;
    void RenderTextRegions() override;
    void DropLibraryItem(const TLibFunction& item, TUnitPoint at) override;
    void MoveTextRegion(void* region, int32_t x, int32_t y) override;

    // What drops and pastes ask of the windows.
    bool AskNewBlock(TAlgoBlock& child, TAlgoBlock& owner, bool folderTicked, bool folderLocked,
                     TNewBlockAnswer& answer) override;
    void BuildProjectTree(TAlgoBlock& block, TAlgoBlock& owner) override;
    void RemoveProjectTreeNode(TAlgoBlock& block) override;
    void CloseWindowOf(TAlgoBlock& block) override;
    void EraseWindowsOf(TAlgoBlock& owner) override;
    void RedrawWindowsOf(TAlgoBlock& owner) override;
    void HookChildren() override { FWindow.HookChildren(); }

  private:
    // What a drag from source carries into this window.
    TDragObject DragObjectOf(QObject* source) const;
    // Ends a drag that began in this window.
    void CancelOwnDrag();

    TMDIChild& FWindow;
    TDiagramGestures FCore;
    QPoint FPressGlobal;
    // Whether this window's gestures hold the screen's cursor.
    bool FScreenCursorSet = false;
};
