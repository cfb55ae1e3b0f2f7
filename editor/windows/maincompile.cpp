// The main window's end of the compile road: the export with its checks,
// Continue's build on the road the compile settings choose, and the build
// result read back beside the project.
#include <unistd.h>

#include <thread>

#include <QApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

#include "editor/compile/compiledriver.h"
#include "editor/http/httpclient.h"
#include "editor/settings/httpconfig.h"
#include "editor/windows/errorrep.h"
#include "editor/windows/mainform.h"
#include "editor/windows/report1.h"
#include "editor/windows/server.h"
#include "model/algoblock.h"
#include "model/fileutils.h"
#include "model/projectexport.h"
#include "model/userask.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

namespace {

// The library's name index, as the main window answers the model.
TLibLookup LibraryOf(TMainForm* form) {
    return [form](std::string_view name) { return form->FindLibItem(name); };
}

// The exchange with the compile server on a thread of its own, while the
// windows go on painting; what the user types or clicks meanwhile waits
// until the exchange has ended.
void RunOffTheWindowThread(const std::function<void()>& exchange) {
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            exchange();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    // What went wrong on the worker goes on where the exchange was asked for.
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void TMainForm::PrepareCompilation(int32_t mode) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (Block && ErrorRepForm && ReportForm) {
        ReportForm->StartReport();
        ErrorRepForm->Clear();
        ErrorRepForm->show();
        TMessageList& messages = ErrorRepForm->GetMessages();
        // Each export takes a new name: the one before would stay for good.
        DeleteExportFile();
        ExportFile = ExportForCompilation(*Block, static_cast<TExportMode>(mode),
                                          {messages, ReportForm->Devices()});
        ReportForm->ShowNewLines();
        if (!ExportFile.empty()) {
            messages.AddMessage(svInfo, I18N.Translate("Preparing to compilation complete. ") +
                                            std::to_string(messages.GetErrorCount()) +
                                            I18N.Translate(" error(s), ") +
                                            std::to_string(messages.GetWarningCount()) +
                                            I18N.Translate(" warning(s)"));
            ErrorRepForm->UpdateButtons();
        }
    }
}

void TMainForm::Compile() {
    if (!ErrorRepForm) return;
    // A close asked for meanwhile, in a wait or under one of the compile's
    // questions, would free the project under the compile: it comes once the
    // compile has ended.
    FCompiling = true;
    // However the compile ends, an exception that leaves it included, the
    // window may close again, and a close asked for meanwhile comes.
    const auto ended = qScopeGuard([this] {
        FCompiling = false;
        if (!FCloseAfterCompile) return;
        FCloseAfterCompile = false;
        QTimer::singleShot(0, this, &QWidget::close);
    });
    BuildOnTheChosenRoad();
}

void TMainForm::BuildOnTheChosenRoad() {
    TMessageList& messages = ErrorRepForm->GetMessages();
    if (!HttpConfig) {
        // Neither settings file could be read: no road is known.
        messages.AddMessage(svError, I18N.Translate("Compilation failed"));
    } else if (HttpConfig->GetLocal()) {
        TLocalBuild build{Folders.ProgramFiles + "/make/make", BuildRootPath(),
                          HttpConfig->GetComDir(), HttpConfig->GetDelete()};
        CompileLocally(ExportFile, build,
                       {messages, ReportForm->GetDevices(), LibraryOf(this)});
    } else if (!CompileOnServer(ExportFile, false) && !HttpConfig->GetAltHost().empty()) {
        const std::string question = I18N.Translate("Compilation failed") + "\n" +
                                     I18N.Translate("Switch to the alternative server?");
        if (UserAsk().MessageBox(question, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mbYes &&
            CompileOnServer(ExportFile, true) &&
            UserAsk().MessageBox(I18N.Translate("Save alternative server as main?"),
                                 TMsgDlgType::mtConfirmation, mbYes | mbNo) == mbYes) {
            HttpConfig->SwapHosts();
        }
    }
    AddCompileTotals(messages);
}

bool TMainForm::CompileOnServer(const std::string& exportPath, bool alternative) {
    if (!HttpConfig || !ErrorRepForm || !ReportForm) return false;
    TMessageList& messages = ErrorRepForm->GetMessages();
    // The log-in is asked only for a compile that can take place; Cancel
    // keeps the user and password given before.
    if (HttpConfig->GetUseProxy() && ::access(exportPath.c_str(), R_OK) == 0)
        ServerForm().Execute(*HttpConfig);
    // The answer waits in the per-user build root while it is read, where no
    // other user can see or swap it.
    const std::string root = BuildRootPath();
    std::string error;
    if (!PrepareBuildRoot(root, &error)) {
        messages.AddMessage(svError, ShownPath(error));
        return false;
    }
    std::string folder, name;
    SplitFileName(exportPath, folder, name);
    if (folder.empty()) folder = ".";
    TServerPost post{messages, root,
                     [this, &folder](std::string_view stream) {
                         return ReadResultStream(stream, folder);
                     },
                     CompileLimits,
                     RunOffTheWindowThread};
    return PostExportToServer(*HttpConfig, exportPath, alternative, post);
}

bool TMainForm::ReadResultStream(std::string_view bytes, const std::string& baseFolder) {
    if (!ErrorRepForm || !ReportForm) return false;
    return ReadBuildResult(bytes, baseFolder,
                           {ErrorRepForm->GetMessages(), ReportForm->GetDevices(), LibraryOf(this)});
}

std::string TMainForm::ExpandBlockReferences(std::string_view text) {
    return ::ExpandBlockReferences(text, LibraryOf(this));
}
