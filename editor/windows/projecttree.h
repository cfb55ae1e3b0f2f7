// The main window's diagram windows (one per block) and its tree of the
// open project's container blocks, and the pieces the two trees of the
// left panel share.
#pragma once

#include <QObject>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class TOneDirect;

// The object a project tree node carries; nullptr for none.
TOneDirect* TreeNodeObject(const QTreeWidgetItem* node);

// Makes a tree act on items the way the panel's trees do: the hand-point
// cursor over an item, and a release of any button over an item calls
// onRelease with it.
void HookTreeClicks(QTreeWidget* tree, std::function<void(QTreeWidgetItem*)> onRelease);
