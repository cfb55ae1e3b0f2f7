// The main window's commands that hand work to other windows and programs:
// Find, the lists preview, help, the desktop's file browser, the simulation
// and the print of the active diagram.
#include <QAction>

#include "editor/windows/childwin.h"
#include "editor/windows/errorrep.h"
#include "editor/windows/findform.h"
#include "editor/windows/listspreview.h"
#include "editor/windows/mainform.h"
#include "editor/windows/shellcommands.h"
#include "model/libfunction.h"
#include "model/modelhost.h"

void TMainForm::ConnectToolCommands() {
    connect(FindItem, &QAction::triggered, this, &TMainForm::FindItemClick);
    connect(PreviewListsItem, &QAction::triggered, this, &TMainForm::PreviewListsItemClick);
    connect(Help2, &QAction::triggered, this, &TMainForm::HelpOnHelp1Execute);
    connect(ExplProjectsDirOpen, &QAction::triggered, this, &TMainForm::ExplProjectsDirOpenClick);
    connect(ExplBlocksDirOpen, &QAction::triggered, this, &TMainForm::ExplBlocksDirOpenClick);
    connect(Simu1, &QAction::triggered, this, &TMainForm::Simu1Click);
    connect(PrintReport1, &QAction::triggered, this, &TMainForm::PrintExecute);
}

// Both search the open project: without one they do nothing.
void TMainForm::FindItemClick() {
    if (Block) FindForm().Execute(Block);
}

void TMainForm::PreviewListsItemClick() {
    if (Block) Lists().ShowLists(Block);
}

void TMainForm::ShowHelp(const std::string& topic) {
    OpenWithDesktop(HelpPagePath(Folders.Program, topic));
}

void TMainForm::ShowLibFunctionHelp(const TLibFunction* item) {
    ShowHelp(item ? item->GetFunction() : std::string("default"));
}

void TMainForm::ShowHelpByName(const std::string& functionName) {
    ShowLibFunctionHelp(ModelHost().FindLibItem(functionName));
}

void TMainForm::ExplProjectsDirOpenClick() { OpenWithDesktop(Projects); }

void TMainForm::ExplBlocksDirOpenClick() { OpenWithDesktop(CustomBlocks); }

void TMainForm::Simu1Click() {
    TMDIChild* diagram = ActiveDiagram();
    if (!diagram) return;
    if (ErrorRepForm) ErrorRepForm->Clear();
    diagram->StartSimulator(Folders.Program);
}

void TMainForm::PrintExecute() {
    if (TMDIChild* diagram = ActiveDiagram()) diagram->PrintDiagram();
}
