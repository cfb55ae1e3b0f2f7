// The window's controller commands against the gateway stand-in on a
// loopback port: Connect and its scan, the Bind dialog, the binding file,
// and the values that cross the network on a step.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "simulator/netlink/netlink.h"
#include "simulator/windows/bindparform.h"
#include "simulator/windows/connectform.h"
#include "simulator/windows/mainform.h"
#include "tests/simulator/netlink/capturedmessages.h"
#include "tests/simulator/windows/dravexfixture.h"
#include "tests/support/gatewayprocess.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Password = "Kessel42";

// A loopback port that refuses connections: bound, never listening.
class TRefusingPort {
  public:
    TRefusingPort() {
        Fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(Fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            getsockname(Fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            Port = ntohs(address.sin_port);
    }
    ~TRefusingPort() { close(Fd); }
    int Fd = -1;
    unsigned Port = 0;
};

// A menu as "device: list[par par] list[par]; device: ...".
std::string MenuText(const QMenu* menu) {
    std::string text;
    for (QAction* device : menu->actions()) {
        text += (text.empty() ? "" : "; ") + device->text().toStdString() + ":";
        for (QAction* list : device->menu()->actions()) {
            text += " " + list->text().toStdString() + "[";
            for (QAction* par : list->menu()->actions())
                text += (text.back() == '[' ? "" : " ") + par->text().toStdString();
            text += "]";
        }
    }
    return text;
}

QAction* MenuEntry(const QMenu* menu, const QStringList& path) {
    for (int level = 0; menu && level < path.size(); ++level) {
        QAction* found = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == path[level]) found = action;
        if (!found || level + 1 == path.size()) return found;
        menu = found->menu();
    }
    return nullptr;
}

class DravexNetworkTest : public testing::Test {
  protected:
    DravexNetworkTest() : Engine(SampleExport()) {}

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(Gateway.Start({"--fixture", ExampleFixture().string(), "--log", Log().string()},
                                  Password, error))
            << error;
        ASSERT_TRUE(Engine.Simu);
        Form = std::make_unique<TMForm>(Engine.Simu.get(), &Dialogs, &Ticks);
        Form->show();
    }
    void TearDown() override { Form.reset(); }

    fs::path Log() const { return fs::path(Folder.Path()) / "gateway.log"; }
    std::vector<std::string> Requests() const { return LoggedRequests(Log()); }
    std::vector<std::string> RequestsSince(size_t count) const {
        std::vector<std::string> all = Requests();
        return std::vector<std::string>(all.begin() + std::min(count, all.size()), all.end());
    }

    // Answers the Connect dialog; a refused OK leaves it open, and it is
    // then cancelled.
    void Connect(const QString& port, const QString& password = Password, bool update = false) {
        QTimer::singleShot(0, Form.get(), [=, this] {
            TConnForm* conn = Form->ConnForm;
            conn->HostEdit->setText("127.0.0.1");
            conn->PortEdit->setText(port);
            conn->PasswordEdit->setText(password);
            conn->UpdateNetBox->setChecked(update);
            conn->findChild<QPushButton*>("OKBtn")->click();
            if (conn->isVisible()) conn->findChild<QPushButton*>("CancelBtn")->click();
        });
        Form->Connect1->trigger();
    }
    QString GatewayPort() const { return QString::number(Gateway.Port()); }

    QTreeWidgetItem* Node(const QString& name) { return WatchNode(*Form->WatchTree, name); }
    QString Value(const QString& name) {
        QTreeWidgetItem* node = Node(name);
        return node ? node->text(0).section(") = ", 1) : QString();
    }

    // Opens the Bind dialog on the item, runs work while it is shown, then
    // presses OK (or Cancel).
    void InBindDialog(const QString& name, const std::function<void(TBindForm&)>& work,
                      bool ok = true) {
        Form->WatchTree->setCurrentItem(Node(name));
        QTimer::singleShot(0, Form.get(), [=, this] {
            work(*Form->BindForm);
            Form->BindForm->findChild<QPushButton*>(ok ? "OKBtn" : "CancelBtn")->click();
        });
        Form->BindItem->trigger();
    }
    // Checks the direction's box and takes the parameter at path from its menu.
    static void Choose(TBindForm& form, bool put, const QStringList& path) {
        QCheckBox* check = put ? form.OutgoCheck : form.IncomeCheck;
        if (!check->isChecked()) check->click();
        QAction* entry = MenuEntry(form.BuildParMenu(put), path);
        ASSERT_TRUE(entry) << path.join(" . ").toStdString();
        entry->trigger();
    }
    void Bind(const QString& name, bool put, const QStringList& path) {
        InBindDialog(name, [&](TBindForm& form) { Choose(form, put, path); });
    }
    // What the item is bound to, as the Bind dialog shows it.
    std::pair<QString, QString> Shown(const QString& name) {
        std::pair<QString, QString> shown;
        InBindDialog(
            name, [&](TBindForm& form) { shown = {form.IncomeEdit->text(), form.OutgoEdit->text()}; },
            false);
        return shown;
    }

    // Saves the bindings through the window and returns the file's bytes.
    std::string Saved(const std::string& name = "saved.simc") {
        Dialogs.FileName = QString::fromStdString((fs::path(Folder.Path()) / name).string());
        Form->SaveConfigurationItem->trigger();
        return ReadText(fs::path(Folder.Path()) / name);
    }
    void Load(const fs::path& path) {
        Dialogs.FileName = QString::fromStdString(path.string());
        Form->LoadConfigurationItem->trigger();
    }

    TTempFolder Folder;
    TGatewayProcess Gateway;
    TRecordedEngine Engine;
    TAnsweringDialogs Dialogs;
    TManualTicks Ticks;
    std::unique_ptr<TMForm> Form;
};

const QStringList FlowTemp = {"03-Boiler(ZUJ)", "Heating", "Flow temp"};
const QStringList StartTime = {"03-Boiler(ZUJ)", "Hot water", "Start time"};

// A binding as the configuration file holds it.
std::string Transaction(bool put, const char* item, const char* list, const char* par) {
    return std::string("\n<T>\n<U>") + (put ? "TRUE" : "FALSE") + "</U>\n<W>Boiler house</W>\n<A>" +
           item + "</A>\n<D>3</D>\n<L>" + list + "</L>\n<P>" + par + "</P></T>";
}

std::string Configuration(const std::string& transactions) {
    return "<?xml version='1.0' encoding='Windows-1251' ?>\n<r>" + transactions + "</r>";
}

std::string Read(const char* space, unsigned address, unsigned length) {
    char line[120];
    std::snprintf(line, sizeof line,
                  "device=3 command=103(read) space=%s bank=0 address=0x%04x length=%u", space,
                  address, length);
    return line;
}

TEST_F(DravexNetworkTest, ConnectScansOnlyOverAConnectionThatOpened) {
    TRefusingPort refusing;
    ASSERT_NE(refusing.Port, 0u);
    struct TRow {
        QString Port;
        const char* Password;
        bool Update;
        const char* Error;  // the start of the one error shown, or none
        size_t Devices;
        const char* FirstRequest;  // of the scan, or none was sent
    };
    const TRow rows[] = {
        {"26x", Password, false, "'26x' is not a valid port number", 0, nullptr},
        {"70000", Password, false, "'70000' is not a valid port number", 0, nullptr},
        {QString::number(refusing.Port), Password, false, "Unable to connect to 127.0.0.1:", 0,
         nullptr},
        {GatewayPort(), "wrong", false, "Error: response\nc0", 0, "refused, wrong password"},
        {GatewayPort(), Password, true, nullptr, 2,
         "device=0 command=93(update-network) space=0 bank=0 address=0x0000 length=0"},
        {GatewayPort(), Password, false, nullptr, 2,
         "device=0 command=103(read) space=6 bank=2 address=0xf400 length=256"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Port.toStdString() + " " + row.Password);
        Dialogs.Errors.clear();
        const size_t before = Requests().size();
        Connect(row.Port, row.Password, row.Update);
        if (row.Error) {
            ASSERT_EQ(Dialogs.Errors.size(), 1u);
            EXPECT_TRUE(Dialogs.Errors[0].startsWith(row.Error)) << Dialogs.Errors[0].toStdString();
        } else {
            EXPECT_TRUE(Dialogs.Errors.empty()) << Dialogs.Errors[0].toStdString();
        }
        EXPECT_EQ(Form->ConnForm->GetDevices().size(), row.Devices);
        const std::vector<std::string> sent = RequestsSince(before);
        if (row.FirstRequest) {
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent[0], row.FirstRequest);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        // The password is never shown.
        for (const QString& text : Dialogs.Errors) EXPECT_FALSE(text.contains(Password));
    }
}

TEST_F(DravexNetworkTest, BindMenusOfferTheItemsTypeOnlyAndWritableOnesForPuts) {
    Connect(GatewayPort());
    ASSERT_EQ(Form->ConnForm->GetDevices().size(), 2u);
    struct TRow {
        const char* Item;
        bool TakeEnabled;
        const char* Take;
        const char* Put;
    };
    const TRow rows[] = {
        {"Outside air", true, "03-Boiler(ZUJ): Heating[Flow temp Setpoint]",
         "03-Boiler(ZUJ): Heating[Setpoint]"},
        {"Setpoint", false, "", "03-Boiler(ZUJ): Heating[Setpoint]"},
        {"Pump button", true, "03-Boiler(ZUJ): Hot water[Pump]; 07-Hall@AHU(KEP): Fans[Supply fan]",
         "03-Boiler(ZUJ): Hot water[Pump]; 07-Hall@AHU(KEP): Fans[Supply fan]"},
        {"Clock", false, "", "03-Boiler(ZUJ): Hot water[Start time]"},
        {"Day off", true, "", ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Item);
        InBindDialog(
            row.Item,
            [&](TBindForm& form) {
                EXPECT_EQ(form.windowTitle(), QString("Boiler house.") + row.Item);
                EXPECT_EQ(form.IncomeCheck->isEnabled(), row.TakeEnabled);
                EXPECT_FALSE(form.IncomeCheck->isChecked());
                EXPECT_FALSE(form.IncomeEdit->isEnabled());
                EXPECT_EQ(MenuText(form.BuildParMenu(false)), row.TakeEnabled ? row.Take : "");
                EXPECT_EQ(MenuText(form.BuildParMenu(true)), row.Put);
            },
            false);
    }
}

TEST_F(DravexNetworkTest, BindDialogKeepsItsChoiceOnlyWithOk) {
    Connect(GatewayPort());
    const QString flow = "03-Boiler(ZUJ) . Heating . Flow temp";
    const QString start = "03-Boiler(ZUJ) . Hot water . Start time";
    Bind("Work ends", false, {"03-Boiler(ZUJ)", "Hot water", "Start time"});
    Bind("Work ends", true, StartTime);
    EXPECT_EQ(Shown("Work ends"), std::make_pair(start, start));
    // Cancel keeps the bindings, even after a choice in the dialog.
    InBindDialog(
        "Work ends", [](TBindForm& form) { form.IncomeCheck->click(); }, false);
    EXPECT_EQ(Shown("Work ends"), std::make_pair(start, start));
    // Unchecking empties the edit and, with OK, drops that direction only.
    InBindDialog("Work ends", [](TBindForm& form) {
        form.IncomeCheck->click();
        EXPECT_EQ(form.IncomeEdit->text(), "");
        EXPECT_FALSE(form.IncomeEdit->isEnabled());
    });
    EXPECT_EQ(Shown("Work ends"), std::make_pair(QString(), start));
    // A new scan finds the binding again in its own tables.
    Bind("Outside air", false, FlowTemp);
    Connect(GatewayPort());
    EXPECT_EQ(Shown("Outside air"), std::make_pair(flow, QString()));
    EXPECT_EQ(Shown("Work ends"), std::make_pair(QString(), start));
}

TEST_F(DravexNetworkTest, TakenAndPutValuesCrossTheNetworkOnAStep) {
    Connect(GatewayPort());
    Bind("Outside air", false, FlowTemp);
    Bind("Clock", true, StartTime);
    ASSERT_TRUE(Dialogs.Errors.empty()) << Dialogs.Errors[0].toStdString();

    size_t before = Requests().size();
    Form->OneStepSimulation1->trigger();
    // Tree order: Clock's put, Outside air's take, then the written device's commit.
    const std::vector<std::string> step = {
        "device=3 command=84(write) space=4 bank=0 address=0x010a length=2",
        Read("4", 0x0100, 4),
        "device=3 command=99(commit) space=0 bank=0 address=0x0000 length=0",
    };
    EXPECT_EQ(RequestsSince(before), step);
    EXPECT_TRUE(Dialogs.Errors.empty()) << Dialogs.Errors[0].toStdString();

    // The tree shows the controller's 62.5 with the item's one decimal, and
    // the engine has it: its next document carries it.
    EXPECT_EQ(Value("Outside air"), "62.5");
    const std::string sent = Engine.Sent();
    EXPECT_NE(sent.find("<<ARG;62.500000<<DAT;"), std::string::npos);
    ASSERT_TRUE(Engine.Simu->Cycle());
    simu::TPars* outside = Engine.Simu->FindParameter(63, 64);
    ASSERT_TRUE(outside && outside->GetValue());
    EXPECT_DOUBLE_EQ(std::stod(outside->GetValue()), 62.5);

    // The controller holds the clock in BCD: 07:45 as 0x0745.
    QString clock = Value("Clock");
    ASSERT_EQ(clock.size(), 5);
    const unsigned bcd = clock.remove(':').toUInt(nullptr, 16);
    TCapturedMessages messages;
    simu::TNetLink reader(messages);
    reader.SetHost("127.0.0.1", Gateway.Port());
    std::string reason;
    ASSERT_TRUE(reader.Connect(reason)) << reason;
    reader.GetProtocol().SetPassword(Password);
    const size_t size = reader.GetProtocol().BuildRead(3, simu::msParameters, 0, 0x010a, 2);
    ASSERT_TRUE(reader.Exchange(reader.GetProtocol().GetPacket(), size, 2, simu::prDataDump, 1));
    const std::uint8_t* word = reader.GetProtocol().GetPacket();
    EXPECT_EQ(unsigned(word[0] << 8 | word[1]), bcd);

    // A refresh that is not forced (a toggled input) writes nothing: the
    // clock did not change. Only the take goes out.
    before = Requests().size();
    Form->WatchTree->setCurrentItem(Node("Pump button"));
    Form->ChangeParameterValue->trigger();
    EXPECT_EQ(RequestsSince(before), std::vector<std::string>{Read("4", 0x0100, 4)});
    // The next step forces the write again.
    before = Requests().size();
    Form->OneStepSimulation1->trigger();
    EXPECT_EQ(RequestsSince(before), step);
}

TEST_F(DravexNetworkTest, RealTimeRunCommitsAfter45SecondsAndAtStop) {
    Connect(GatewayPort());
    // An input keeps its value from tick to tick: only the run's first,
    // forced refresh writes it.
    Bind("Work ends", true, StartTime);
    const std::string write = "device=3 command=84(write) space=4 bank=0 address=0x010a length=2";
    const std::string commit = "device=3 command=99(commit) space=0 bank=0 address=0x0000 length=0";
    struct TRow {
        std::vector<uint32_t> Ms;  // real time before each tick
        std::vector<std::string> Run;
        std::vector<std::string> Stop;
    };
    // Once more than 45 s have passed, the next refresh commits what was
    // written before; what is left is committed at Stop.
    const TRow rows[] = {
        {{1000, 46000}, {write, commit}, {}},
        {{1000, 44000}, {write}, {commit}},
        {{10000}, {write}, {commit}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Ms.back());
        size_t before = Requests().size();
        Ticks.Tick = 5000;
        Form->Simulate1->trigger();
        ASSERT_TRUE(Form->IsRunning());
        for (uint32_t ms : row.Ms) {
            Ticks.Tick += ms;
            Form->SimuTimerTimer();
        }
        EXPECT_EQ(RequestsSince(before), row.Run);
        before = Requests().size();
        Form->StopSimulation1->trigger();
        EXPECT_EQ(RequestsSince(before), row.Stop);
        Form->SimuTimerTimer();
        EXPECT_FALSE(Form->IsRunning());
    }
    EXPECT_TRUE(Dialogs.Errors.empty()) << Dialogs.Errors[0].toStdString();
}

TEST_F(DravexNetworkTest, BindingsAreSavedAndLoadedThroughTheFileDialogs) {
    Connect(GatewayPort());
    Bind("Outside air", false, FlowTemp);
    Bind("Clock", true, StartTime);
    const std::string saved = Saved();
    // In tree order: Clock stands above Outside air.
    EXPECT_EQ(saved, Configuration(Transaction(true, "Clock", "Hot water", "Start time") +
                                   Transaction(false, "Outside air", "Heating", "Flow temp")));
    EXPECT_EQ(Dialogs.FileFilters.back(), "save Configuration Files (*.simc) simc");

    // A file that cannot be read says so and changes nothing.
    Load(fs::path(Folder.Path()) / "missing.simc");
    EXPECT_EQ(Dialogs.FileFilters.back(), "open Configuration files (*.simc) simc");
    ASSERT_EQ(Dialogs.Errors.size(), 1u);
    EXPECT_TRUE(Dialogs.Errors[0].startsWith("Unable to load configuration\n"));
    EXPECT_TRUE(Dialogs.Errors[0].endsWith("missing.simc"));
    EXPECT_EQ(Saved("again.simc"), saved);

    // Bindings that break the rules are asked about: an OUTPUT that would
    // take, a put to a read-only parameter, a parameter of another type.
    const std::string good = Transaction(false, "Outside air", "Heating", "Setpoint");
    const std::string bad = Transaction(false, "Clock", "Hot water", "Start time") +
                            Transaction(true, "Outside air", "Heating", "Flow temp") +
                            Transaction(true, "Work ends", "Hot water", "Pump");
    WriteText(fs::path(Folder.Path()) / "mixed.simc", Configuration(bad + good));
    struct TRow {
        std::vector<simu::TBindAnswer> Answers;
        size_t Warnings;
        bool GoodBound;
    };
    const TRow rows[] = {
        {{simu::TBindAnswer::Ignore, simu::TBindAnswer::Ignore, simu::TBindAnswer::Ignore}, 3, true},
        {{simu::TBindAnswer::Ignore, simu::TBindAnswer::All}, 2, true},
        {{simu::TBindAnswer::Ignore, simu::TBindAnswer::Abort}, 2, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Warnings);
        Dialogs.Warnings.clear();
        Dialogs.BindAnswers.assign(row.Answers.begin(), row.Answers.end());
        Load(fs::path(Folder.Path()) / "mixed.simc");
        ASSERT_EQ(Dialogs.Warnings.size(), row.Warnings);
        EXPECT_EQ(Dialogs.Warnings[0],
                  "Unable to bind\nBoiler house . Clock\nto\n3 . Hot water . Start time");
        // What was bound before the load is gone either way.
        EXPECT_EQ(Saved("after.simc"), Configuration(row.GoodBound ? good : ""));
    }
}

}  // namespace
