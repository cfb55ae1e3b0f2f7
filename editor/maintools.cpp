// The main window's commands that hand work to other windows and programs:
// Find, the lists preview, help and the desktop's file browser.
#include <QAction>

#include "editor/findform.h"
#include "editor/listspreview.h"
#include "editor/mainform.h"
#include "editor/shellcommands.h"
#include "model/libfunction.h"
#include "model/modelhost.h"

// The actions must exist before this runs, and it should run once per window: a repeated connect
// adds a second connection, and one click would then run the command twice.
void TMainForm::ConnectToolCommands() {
    connect(FindItem, &QAction::triggered, this, &TMainForm::FindItemClick);
    connect(PreviewListsItem, &QAction::triggered, this, &TMainForm::PreviewListsItemClick);
    connect(Help2, &QAction::triggered, this, &TMainForm::HelpOnHelp1Execute);
    connect(ExplProjectsDirOpen, &QAction::triggered, this, &TMainForm::ExplProjectsDirOpenClick);
    connect(ExplBlocksDirOpen, &QAction::triggered, this, &TMainForm::ExplBlocksDirOpenClick);
}

void TMainForm::FindItemClick() { FindForm().Execute(Block); }

void TMainForm::PreviewListsItemClick() { Lists().ShowLists(Block); }

// The other help methods end here, so the topic becomes a page path in one place, under the
// program folder.
void TMainForm::ShowHelp(const std::string& topic) {
    OpenWithDesktop(HelpPagePath(Folders.Program, topic));
}

// A null item is allowed and opens the "default" topic.
void TMainForm::ShowLibFunctionHelp(const TLibFunction* item) {
    ShowHelp(item ? item->GetFunction() : std::string("default"));
}

// The lookup result is passed on unchecked, since ShowLibFunctionHelp accepts null.
void TMainForm::ShowHelpByName(const std::string& functionName) {
    ShowLibFunctionHelp(ModelHost().FindLibItem(functionName));
}

void TMainForm::ExplProjectsDirOpenClick() { OpenWithDesktop(Projects); }

void TMainForm::ExplBlocksDirOpenClick() { OpenWithDesktop(CustomBlocks); }
