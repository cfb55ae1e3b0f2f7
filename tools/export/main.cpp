// tovalik-export compile|simulate|text <block file> <output file>
//
// Opens the block file as the editor's File > Open does and writes one of
// the editor's exports of it: the compilation export, the simulation export
// of that block, or the plain-text device description. The lines the export
// adds to the message window go to standard output, one per line; the
// project is never saved. MAIN.alg and CONFIG are those beside this
// program; without CONFIG (or the user's settings) texts are English.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/settings/editorfolders.h"
#include "editor/settings/languages.h"
#include "model/algoblock.h"
#include "model/devicetable.h"
#include "model/libfunction.h"
#include "model/messagelist.h"
#include "model/modelhost.h"
#include "model/projectexport.h"
#include "model/userask.h"
#include "xml/i18n.h"
#include "xml/pathname.h"
#include "xml/xmlreader.h"

namespace {

constexpr const char* kProgram = "tovalik-export";

enum class TCommand { Compile, Simulate, Text };

int Fail(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
    return 1;
}

// A message of several lines as one line of a console report.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Nobody answers here: every question keeps its default. Every box the
// model raises while the project loads is reported, since the export goes
// on without what was dropped and the boxes say why.
class TConsoleUser final : public TUserAsk {
  public:
    TMsgButton MessageBox(const std::string& text, TMsgDlgType, int32_t buttons) override {
        Shown.push_back(OneLine(text));
        for (TMsgButton button : {mbOK, mbYes, mbNo, mbCancel, mbYesToAll, mbNoToAll})
            if (buttons & button) return button;
        return mbOK;
    }
    std::vector<std::string> Shown;
};

// The active language of the user's settings, else of the installed
// defaults; the translation stays empty (English) when neither is there.
void LoadLanguage(const TEditorFolders& folders) {
    std::string path = folders.ConfigFolder() + "/config-lang.xml";
    if (!FileExists(path)) path = folders.InstalledData() + "/default-lang.xml";
    if (!FileExists(path)) return;
    std::unique_ptr<TLanguages> languages(TLanguages::Create());
    TXMLElement* root = TXMLElement::ReadFile(path);
    bool read = root && languages->ReadElement(root);
    TXMLElement::Free(root);
    if (!read || !languages->GetActive() || !languages->GetActive()->GetLocation()) return;
    I18N.Load((folders.InstalledData() + "/" + TextToPath(languages->GetActive()->GetLocation()))
                  .c_str());
}

bool ParseCommand(const char* word, TCommand& command) {
    static const struct {
        const char* Word;
        TCommand Command;
    } kCommands[] = {{"compile", TCommand::Compile},
                     {"simulate", TCommand::Simulate},
                     {"text", TCommand::Text}};
    for (const auto& entry : kCommands)
        if (std::strcmp(word, entry.Word) == 0) {
            command = entry.Command;
            return true;
        }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    TCommand command{};
    if (argc != 4 || !ParseCommand(argv[1], command)) {
        std::fprintf(stderr, "usage: %s compile|simulate|text <block file> <output file>\n",
                     kProgram);
        return 2;
    }
    const std::string blockFile = argv[2];
    const std::string output = argv[3];

    const TEditorFolders folders = TEditorFolders::FromEnvironment();
    LoadLanguage(folders);

    const std::string mainName = I18N.Translate("MAIN") + "." + I18N.Translate("alg");
    const std::string mainPath = folders.Program + "/" + TextToPath(mainName);
    if (!FileExists(mainPath)) return Fail(I18N.Translate("File not found") + " '" + mainPath + "'");
    TLibFunction description;
    if (!description.LoadFromFile(mainPath))
        return Fail(I18N.Translate("Invalid file format") + " '" + mainPath + "'");
    description.SetFunction("MAIN");
    SetProjectDescription(&description);

    TConsoleUser user;
    SetUserAsk(&user);
    int result = 0;
    {
        // The project's root: no library item, no owner.
        TAlgoBlock project(nullptr, nullptr, false);
        project.SetFileName(blockFile);
        std::string error;
        if (!project.LoadFromFile(blockFile, &error)) {
            result = Fail(OneLine(error));
        } else {
            for (const std::string& line : user.Shown)
                std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
            TMessageList messages;
            TDeviceTable devices;
            TExportReport report{messages, devices};
            bool written = command == TCommand::Simulate
                               ? WriteSimulationExport(project, output, report, &error)
                               : WriteCompilationExport(
                                     project,
                                     command == TCommand::Compile ? emCompilation : emPlainText,
                                     output, report, &error);
            if (!written) {
                result = Fail(OneLine(error));
            } else {
                for (const TMessageLine& line : messages.GetLines())
                    std::printf("%s\n", OneLine(line.Text).c_str());
                if (std::fflush(stdout) != 0) result = Fail("cannot write the messages");
            }
        }
    }
    SetUserAsk(nullptr);
    SetProjectDescription(nullptr);
    return result;
}
