/*
 * Checks how watch items are bound to device parameters: which pairs are allowed, how bindings are
 * saved, loaded and carried over to a new scan, and how values then travel. Most tests use
 * hand-made device tables and compare all the bindings at once through State. Bindings point into
 * the tables, so they must be loaded or rebound when a scan replaces those. The last test goes
 * through the whole path with a running gateway: scan, bind, put, take and commit.
 */
#include "simulator/netlink/valuebindings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/simulator/netlink/capturedmessages.h"
#include "tests/support/gatewayprocess.h"
#include "xml/codepage.h"

using namespace simu;

namespace fs = std::filesystem;

namespace {

// A watch item as the bindings see it; values handed to the engine are kept.
class TTestItem : public TWatchItemLink {
  public:
    TTestItem(std::string name, std::int32_t type, bool input)
        : Name(std::move(name)), Type(type), Input(input) {}
    const char* GetName() const override { return Name.c_str(); }
    std::int32_t GetTypeCode() const override { return Type; }
    bool IsInput() const override { return Input; }
    std::optional<std::string> GetValueText() const override { return Value; }
    // A taken value also becomes the item's current value, as it would in the engine, while Sent
    // keeps every delivery in order so that tests can count them.
    bool SetValueText(const std::string& text) override {
        Sent.push_back(text);
        Value = text;
        return true;
    }

    std::string Name;
    std::int32_t Type;
    bool Input;
    // Empty means that the engine has no value to give, which differs from an empty text.
    std::optional<std::string> Value;
    std::vector<std::string> Sent;
};

struct TParSpec {
    const char* name;
    std::int32_t type;
    bool writable;
    std::uint16_t address;
};

// Builds a device from literals and hands it over to devices. The pointer returned is only a view
// of it and ends with that collection.
TDevice* AddDevice(TDevices& devices, std::uint32_t number, const char* name, const char* model,
                   std::vector<std::pair<const char*, std::vector<TParSpec>>> lists) {
    auto device = std::make_unique<TDevice>();
    device->Number = number;
    device->Name = name;
    device->Model = model;
    for (const auto& [listName, pars] : lists) {
        auto list = std::make_unique<TDeviceList>();
        list->Name = listName;
        for (const auto& p : pars) {
            auto par = std::make_unique<TDevicePar>();
            par->Name = p.name;
            par->Type = p.type;
            par->Writable = p.writable;
            par->Address = p.address;
            list->Pars.push_back(std::move(par));
        }
        device->Lists.push_back(std::move(list));
    }
    return AddDeviceSorted(devices, std::move(device));
}

// The example network's tables, with an INT parameter on device 7 besides.
TDevices ExampleTables() {
    TDevices devices;
    AddDevice(
        devices, 3, "Boiler", "ZUJ",
        {{"Heating", {{"Flow temp", ptFloat, false, 0x100}, {"Setpoint", ptFloat, true, 0x104}}},
         {"Hot water", {{"Pump", ptBool, true, 0x108}, {"Start time", ptTime, true, 0x10A}}}});
    // The tab in the name is deliberate: labels show it as @, so this device appears as
    // 07-Hall@AHU(KEP).
    AddDevice(devices, 7, "Hall\tAHU", "KEP",
              {{"Fans", {{"Supply fan", ptBool, true, 0x200}, {"Speed", ptInt, true, 0x202}}}});
    return devices;
}

// Looks up each level only when the one above it was found. An unknown name gives an incomplete
// reference instead of a crash, and the pointers hold only as long as the tables do.
TBindRef Ref(const TDevices& devices, std::uint32_t number, const char* list, const char* par) {
    TBindRef ref;
    TDevice* device = FindDevice(devices, number);
    TDeviceList* l = device ? device->FindList(list) : nullptr;
    ref.Set(device, l, l ? l->FindPar(par) : nullptr);
    return ref;
}

// Six items in two groups over the example tables, with nothing bound at the start. Messages is
// declared before Bindings because the bindings are constructed with it.
class ValueBindings : public ::testing::Test {
  protected:
    ValueBindings() : Bindings(Messages), Devices(ExampleTables()) {
        // Matches the Windows-1251 encoding named at the head of the saved files.
        SetCodePage(1251);
        // An item joins the group added last, so the order of these calls puts four items in
        // Boiler and two in Hall. Saved files and warnings name these groups.
        Bindings.AddGroup("Boiler");
        for (auto* item : {&Flow, &Setpoint, &Pump, &Start}) Bindings.AddItem(*item);
        Bindings.AddGroup("Hall");
        for (auto* item : {&Fan, &Speed}) Bindings.AddItem(*item);
    }

    // Every binding as "item take=... put=...", unbound items left out.
    std::vector<std::string> State() const {
        // The lines follow the fixed order of the items below and not the order of binding. A side
        // that is not bound leaves its text empty, as in "Fan take= put=07-Hall@AHU(KEP) . Fans .
        // Supply fan".
        std::vector<std::string> lines;
        for (const TTestItem* item : {&Flow, &Setpoint, &Pump, &Start, &Fan, &Speed}) {
            const TItemBinding* b = Bindings.Find(*item);
            if (b == nullptr || (!b->Take.IsComplete() && !b->Put.IsComplete())) continue;
            lines.push_back(item->Name + " take=" + b->Take.GetText() + " put=" + b->Put.GetText());
        }
        return lines;
    }

    TCapturedMessages Messages;
    TValueBindings Bindings;
    TDevices Devices;
    TTestItem Flow{"Flow", ptFloat, true};
    TTestItem Setpoint{"Setpoint", ptFloat, false};
    TTestItem Pump{"Pump", ptBool, true};
    TTestItem Start{"Start", ptTime, true};
    TTestItem Fan{"Fan", ptBool, false};
    TTestItem Speed{"Speed", ptInt, true};
    TTempFolder Folder;
};

// Menus as "device: list[par par] list[par]; device: ...".
std::string MenuText(const std::vector<TBindMenuDevice>& menu) {
    // Levels without a match should be missing from the menu altogether; an empty list would show
    // up here as "Name[]".
    std::string text;
    for (const auto& device : menu) {
        text += (text.empty() ? "" : "; ") + device.Device->GetLabel() + ":";
        for (const auto& list : device.Lists) {
            text += " " + list.List->Name + "[";
            for (const auto* par : list.Pars) text += (text.back() == '[' ? "" : " ") + par->Name;
            text += "]";
        }
    }
    return text;
}

// A parameter is offered only when its type equals the item's, and for a put it must be writable
// as well. Flow may take from both FLOAT parameters but put only to Setpoint. Lists and devices
// left without a parameter disappear, so Pump's menu shows Hot water but not Heating.
TEST_F(ValueBindings, MenusOfferTheItemsTypeAndWritableOnesForPuts) {
    struct Row {
        const TTestItem* item;
        bool put;
        const char* menu;
    };
    const Row rows[] = {
        {&Flow, false, "03-Boiler(ZUJ): Heating[Flow temp Setpoint]"},
        {&Flow, true, "03-Boiler(ZUJ): Heating[Setpoint]"},
        {&Pump, false, "03-Boiler(ZUJ): Hot water[Pump]; 07-Hall@AHU(KEP): Fans[Supply fan]"},
        {&Fan, false, ""},  // an OUTPUT takes nothing
        {&Fan, true, "03-Boiler(ZUJ): Hot water[Pump]; 07-Hall@AHU(KEP): Fans[Supply fan]"},
        {&Start, true, "03-Boiler(ZUJ): Hot water[Start time]"},
        {&Speed, false, "07-Hall@AHU(KEP): Fans[Speed]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item->Name + (row.put ? " put" : " take"));
        EXPECT_EQ(MenuText(TValueBindings::BuildMenu(Devices, *row.item, row.put)), row.menu);
    }
    // No table has a DATE parameter, so even an INPUT gets an empty menu.
    TTestItem date{"Day", ptDate, true};
    EXPECT_EQ(MenuText(TValueBindings::BuildMenu(Devices, date, true)), "");
}

// The rows run one after another on the same bindings, so their order counts. The two refused rows
// for Flow come after the accepted one, and the state below still shows the first pair: a refusal
// leaves the earlier binding alone.
TEST_F(ValueBindings, DialogBindingsFollowTheRules) {
    struct Row {
        TTestItem* item;
        TBindRef take, put;
        bool accepted;
    };
    const Row rows[] = {
        {&Flow, Ref(Devices, 3, "Heating", "Flow temp"), Ref(Devices, 3, "Heating", "Setpoint"),
         true},
        {&Flow, {}, Ref(Devices, 3, "Heating", "Flow temp"), false},  // read-only
        {&Flow, Ref(Devices, 3, "Hot water", "Pump"), {}, false},     // wrong type
        {&Fan, Ref(Devices, 7, "Fans", "Supply fan"), {}, false},     // OUTPUT take
        {&Fan, {}, Ref(Devices, 7, "Fans", "Supply fan"), true},
        {&Start, Ref(Devices, 3, "Hot water", "Start time"), {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item->Name);
        EXPECT_EQ(Bindings.SetBindings(*row.item, row.take, row.put), row.accepted);
    }
    EXPECT_EQ(State(), (std::vector<std::string>{
                           "Flow take=03-Boiler(ZUJ) . Heating . Flow temp "
                           "put=03-Boiler(ZUJ) . Heating . Setpoint",
                           "Start take=03-Boiler(ZUJ) . Hot water . Start time put=",
                           "Fan take= put=07-Hall@AHU(KEP) . Fans . Supply fan",
                       }));
    // The type and the parameter would fit, but the item was never added to a group, so it cannot
    // be bound.
    TTestItem stranger{"Stranger", ptBool, true};
    EXPECT_FALSE(Bindings.SetBindings(stranger, {}, Ref(Devices, 7, "Fans", "Supply fan")));
}

// The shared writer starts every element on a line of its own.
const char* const SavedExample =
    "<?xml version='1.0' encoding='Windows-1251' ?>\n<r>"
    "\n<T>\n<U>FALSE</U>\n<W>Boiler</W>\n<A>Flow</A>\n<D>3</D>\n<L>Heating</L>"
    "\n<P>Flow temp</P></T>"
    "\n<T>\n<U>TRUE</U>\n<W>Boiler</W>\n<A>Flow</A>\n<D>3</D>\n<L>Heating</L>"
    "\n<P>Setpoint</P></T>"
    "\n<T>\n<U>TRUE</U>\n<W>Boiler</W>\n<A>Start</A>\n<D>3</D>\n<L>Hot water</L>"
    "\n<P>Start time</P></T>"
    "\n<T>\n<U>TRUE</U>\n<W>Hall</W>\n<A>Fan</A>\n<D>7</D>\n<L>Fans</L>"
    "\n<P>Supply fan</P></T></r>";

// Flow has both sides bound and gives two transactions, the take with FALSE before the put with
// TRUE; Start and Fan give one each. Unbound items are not written.
TEST_F(ValueBindings, ConfigurationRoundTripsByteForByte) {
    ASSERT_TRUE(Bindings.SetBindings(Flow, Ref(Devices, 3, "Heating", "Flow temp"),
                                     Ref(Devices, 3, "Heating", "Setpoint")));
    ASSERT_TRUE(Bindings.SetBindings(Start, {}, Ref(Devices, 3, "Hot water", "Start time")));
    ASSERT_TRUE(Bindings.SetBindings(Fan, {}, Ref(Devices, 7, "Fans", "Supply fan")));
    const auto before = State();
    const fs::path file = fs::path(Folder.Path()) / "bindings.simc";
    ASSERT_TRUE(Bindings.SaveConfiguration(file.string()));
    EXPECT_EQ(ReadText(file), SavedExample);

    // A fresh set of bindings over newly scanned tables reads it back.
    TDevices rescanned = ExampleTables();
    // Cleared first, so that the state after loading can come only from the file.
    Bindings.ClearBindings();
    EXPECT_EQ(State(), std::vector<std::string>{});
    ASSERT_TRUE(Bindings.LoadConfiguration(file.string(), rescanned));
    EXPECT_EQ(State(), before);
    // Compares addresses: the names were looked up in the tables passed to the load and not in the
    // old ones.
    EXPECT_EQ(Bindings.Find(Flow)->Take.Device, FindDevice(rescanned, 3));
    const fs::path again = fs::path(Folder.Path()) / "again.simc";
    // Saving once more shows that loading lost nothing, not even the order.
    ASSERT_TRUE(Bindings.SaveConfiguration(again.string()));
    EXPECT_EQ(ReadText(again), SavedExample);
    EXPECT_EQ(Messages.Errors, std::vector<std::string>{});
    EXPECT_EQ(Messages.Warnings, std::vector<std::string>{});
}

TEST_F(ValueBindings, NoBindingsSaveAnEmptyRoot) {
    const fs::path file = fs::path(Folder.Path()) / "none.simc";
    ASSERT_TRUE(Bindings.SaveConfiguration(file.string()));
    EXPECT_EQ(ReadText(file), "<?xml version='1.0' encoding='Windows-1251' ?>\n<r></r>");
}

TEST_F(ValueBindings, FailedSaveKeepsWhatWasThere) {
    // A folder where the file should go cannot be replaced by it.
    const fs::path folder = fs::path(Folder.Path()) / "taken.simc";
    // A directory that is not empty cannot be replaced by a file, so the save fails at the target
    // itself. The second path fails because its parent directory does not exist.
    fs::create_directory(folder);
    WriteText(folder / "inside", "kept");
    ASSERT_TRUE(Bindings.SetBindings(Fan, {}, Ref(Devices, 7, "Fans", "Supply fan")));
    for (const fs::path& path : {folder, fs::path(Folder.Path()) / "missing" / "b.simc"}) {
        SCOPED_TRACE(path);
        // Each path must give exactly one error of its own.
        Messages.Errors.clear();
        EXPECT_FALSE(Bindings.SaveConfiguration(path.string()));
        ASSERT_EQ(Messages.Errors.size(), 1u);
        EXPECT_TRUE(Messages.Errors[0].starts_with("Unable to save configuration\n"))
            << Messages.Errors[0];
    }
    EXPECT_EQ(ReadText(folder / "inside"), "kept");
    // Only the directory taken.simc may remain, hence 1.
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Folder.Path())) ++left;
    EXPECT_EQ(left, 1u) << "no temporary file is left behind";
}

// Loading has to read the whole file before it touches a binding. The cut file breaks off inside a
// transaction, and badflag.simc is well-formed but its flag is neither TRUE nor FALSE. Both must
// leave the binding of Fan in place, just like a file that does not exist.
TEST_F(ValueBindings, FileThatCannotBeReadChangesNothing) {
    ASSERT_TRUE(Bindings.SetBindings(Fan, {}, Ref(Devices, 7, "Fans", "Supply fan")));
    const auto before = State();
    const std::pair<const char*, const char*> files[] = {
        {"missing.simc", nullptr},
        {"garbage.simc", "not xml at all"},
        {"cut.simc", "<?xml version='1.0' ?>\n<r><T><U>TRUE</U><W>Hall"},
        {"badflag.simc", "<r><T><U>MAYBE</U><W>Hall</W><A>Fan</A><D>7</D></T></r>"},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const fs::path file = fs::path(Folder.Path()) / name;
        // The entry without a text is not written, so its name leads nowhere.
        if (text != nullptr) WriteText(file, text);
        Messages.Errors.clear();
        EXPECT_FALSE(Bindings.LoadConfiguration(file.string(), Devices));
        EXPECT_EQ(Messages.Errors,
                  std::vector<std::string>{"Unable to load configuration\n" + file.string()});
        EXPECT_EQ(State(), before);
    }
}

// Names go in without escaping, so callers must pass none that contain XML markup characters.
std::string Transaction(bool put, const char* group, const char* item, int device, const char* list,
                        const char* par) {
    return std::string("<T><U>") + (put ? "TRUE" : "FALSE") + "</U><W>" + group + "</W><A>" + item +
           "</A><D>" + std::to_string(device) + "</D><L>" + list + "</L><P>" + par + "</P></T>";
}

// A file that can be read loads successfully even when its transaction is refused: the refusal is
// a warning and not an error. Each row breaks a single rule, apart from the last, which names
// nothing. Names must match exactly, so "flow temp" does not find "Flow temp", and an item is
// found only under its own group.
TEST_F(ValueBindings, BindingsThatBreakTheRulesAreRefused) {
    struct Row {
        const char* what;
        std::string transaction;
    };
    const Row rows[] = {
        {"an OUTPUT to take", Transaction(false, "Hall", "Fan", 7, "Fans", "Supply fan")},
        {"a read-only parameter to put",
         Transaction(true, "Boiler", "Flow", 3, "Heating", "Flow temp")},
        {"a wrong type", Transaction(false, "Boiler", "Flow", 3, "Hot water", "Pump")},
        {"a device not scanned", Transaction(false, "Boiler", "Flow", 9, "Heating", "Flow temp")},
        {"a list of another device",
         Transaction(false, "Boiler", "Flow", 7, "Heating", "Flow temp")},
        {"an unknown parameter", Transaction(false, "Boiler", "Flow", 3, "Heating", "flow temp")},
        {"an item of another group", Transaction(false, "Hall", "Flow", 3, "Heating", "Flow temp")},
        {"an unknown group", Transaction(false, "Kessel", "Flow", 3, "Heating", "Flow temp")},
        {"nothing named", "<T><U>TRUE</U></T>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path file = fs::path(Folder.Path()) / "one.simc";
        WriteText(file, "<r>" + row.transaction + "</r>");
        // Emptied for each row, so the count below belongs to this transaction alone.
        Messages.Warnings.clear();
        EXPECT_TRUE(Bindings.LoadConfiguration(file.string(), Devices));
        EXPECT_EQ(Messages.Warnings.size(), 1u);
        EXPECT_EQ(State(), std::vector<std::string>{});
    }
    // Belongs to the last row, so that row has to stay last. Missing names appear as empty texts
    // and a missing device number as 0.
    EXPECT_EQ(Messages.Warnings.back(), "Unable to bind\n . \nto\n0 .  . ");
}

// The answers are given to the warnings in turn. The count of warnings tells how often the user
// was asked, and bound is the state after the load.
struct AnswerCase {
    const char* what;
    std::vector<TBindAnswer> answers;
    std::size_t warnings;
    std::vector<std::string> bound;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.what;
}

class BindAnswers : public ValueBindings, public ::testing::WithParamInterface<AnswerCase> {};

// The second, fourth and sixth transactions fail: an unknown device, a BOOL parameter for a TIME
// item, and an unknown parameter. Ignore skips one and asks again at the next, giving three
// warnings, while All skips the rest without asking. Abort leaves nothing bound, not even Flow,
// whose transaction came before the failure. The load returns true in each case.
TEST_P(BindAnswers, DecideHowLoadingGoesOn) {
    const auto& c = GetParam();
    // Bound before the load, and cleared by it.
    ASSERT_TRUE(Bindings.SetBindings(Speed, Ref(Devices, 7, "Fans", "Speed"), {}));
    const fs::path file = fs::path(Folder.Path()) / "mixed.simc";
    WriteText(file, "<?xml version='1.0' encoding='Windows-1251' ?>\n<r>" +
                        Transaction(false, "Boiler", "Flow", 3, "Heating", "Flow temp") +
                        Transaction(false, "Boiler", "Flow", 9, "Heating", "Flow temp") +
                        Transaction(true, "Hall", "Fan", 7, "Fans", "Supply fan") +
                        Transaction(true, "Boiler", "Start", 3, "Hot water", "Pump") +
                        Transaction(false, "Boiler", "Pump", 3, "Hot water", "Pump") +
                        Transaction(true, "Hall", "Fan", 7, "Fans", "Nothing") + "</r>");
    // Must be set before the load, which asks for the answers while it runs.
    Messages.Answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_TRUE(Bindings.LoadConfiguration(file.string(), Devices));
    EXPECT_EQ(Messages.Warnings.size(), c.warnings);
    EXPECT_EQ(State(), c.bound);
    ASSERT_FALSE(Messages.Warnings.empty());
    EXPECT_EQ(Messages.Warnings[0], "Unable to bind\nBoiler . Flow\nto\n9 . Heating . Flow temp");
}

// In the order of State, where Pump comes before Fan although the file has them the other way
// round. Fan keeps its good binding although a later transaction for it fails.
const std::vector<std::string> AllGood = {
    "Flow take=03-Boiler(ZUJ) . Heating . Flow temp put=",
    "Pump take=03-Boiler(ZUJ) . Hot water . Pump put=",
    "Fan take= put=07-Hall@AHU(KEP) . Fans . Supply fan",
};

INSTANTIATE_TEST_SUITE_P(
    Answers, BindAnswers,
    ::testing::Values(AnswerCase{"ignore each",
                                 {TBindAnswer::Ignore, TBindAnswer::Ignore, TBindAnswer::Ignore},
                                 3,
                                 AllGood},
                      AnswerCase{"all at the first", {TBindAnswer::All}, 1, AllGood},
                      AnswerCase{"abort at the first", {TBindAnswer::Abort}, 1, {}},
                      AnswerCase{
                          "abort at the second", {TBindAnswer::Ignore, TBindAnswer::Abort}, 2, {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Each side of a binding is judged by itself. Flow keeps its take but loses its put, because the
// setpoint can no longer be written; Fan and Speed lose theirs together with device 7.
TEST_F(ValueBindings, NewScanKeepsWhatStillResolves) {
    ASSERT_TRUE(Bindings.SetBindings(Flow, Ref(Devices, 3, "Heating", "Flow temp"),
                                     Ref(Devices, 3, "Heating", "Setpoint")));
    ASSERT_TRUE(Bindings.SetBindings(Fan, {}, Ref(Devices, 7, "Fans", "Supply fan")));
    ASSERT_TRUE(Bindings.SetBindings(Speed, Ref(Devices, 7, "Fans", "Speed"), {}));
    // The new scan: device 7 is gone, the setpoint is read-only now, the
    // flow temperature moved to another address.
    TDevices rescanned;
    AddDevice(
        rescanned, 3, "Boiler", "ZUJ",
        {{"Heating", {{"Flow temp", ptFloat, false, 0x300}, {"Setpoint", ptFloat, false, 0x104}}}});
    Devices.clear();  // the old tables are freed before the bindings are looked at
    // The bindings still hold pointers into the freed tables at this point, so Rebind has to work
    // from remembered names and must not follow those pointers.
    Bindings.Rebind(rescanned);
    EXPECT_EQ(State(),
              std::vector<std::string>{"Flow take=03-Boiler(ZUJ) . Heating . Flow temp put="});
    // The address comes from the new table; the old 0x100 would read the wrong place.
    EXPECT_EQ(Bindings.Find(Flow)->Take.Par->Address, 0x300);
}

// A value that cannot be written is reported as a status and PutValue still returns true, so one
// bad item does not stop a refresh.
TEST_F(ValueBindings, IntOutside16BitsIsNotWrittenAndSaysWhich) {
    ASSERT_TRUE(Bindings.SetBindings(Speed, {}, Ref(Devices, 7, "Fans", "Speed")));
    TNetLink link(Messages);  // never connected: nothing may be sent
    Speed.Value = "70000";
    EXPECT_TRUE(Bindings.PutValue(Speed, link, true));
    EXPECT_EQ(Messages.Statuses,
              std::vector<std::string>{
                  "Value out of the controller's range, not written: Hall . Speed = 70000"});
    // With no value at all there is nothing to put, and that is not a failure either.
    Speed.Value.reset();
    EXPECT_TRUE(Bindings.PutValue(Speed, link, true));
    // An attempt to send without a connection would have been reported as an error, so an empty
    // list shows that none was made.
    EXPECT_EQ(Messages.Errors, std::vector<std::string>{});
    // The device is not marked as written, so no commit would follow.
    EXPECT_FALSE(FindDevice(Devices, 7)->TakeWritten());
}

// Scan, bind, and exchange values with the example network's gateway.
TEST(ValueBindingsOnTheNetwork, TakePutAndCommit) {
    TTempFolder folder;
    const fs::path log = fs::path(folder.Path()) / "gateway.log";
    TGatewayProcess gateway;
    std::string error;
    ASSERT_TRUE(gateway.Start({"--fixture", ExampleFixture().string(), "--log", log.string()},
                              "Kessel42", error))
        << error;
    TCapturedMessages messages;
    TNetLink link(messages, TNetTimings{5000, 5000, 10});
    link.SetHost("127.0.0.1", gateway.Port());
    ASSERT_TRUE(link.Connect(error)) << error;
    ASSERT_TRUE(link.ScanNetwork("Kessel42", false));

    TValueBindings bindings(messages);
    TTestItem flow{"Flow", ptFloat, true};
    // Start is an OUTPUT and only puts; the two INPUT items only take. Together they cover both
    // directions in one refresh.
    TTestItem start{"Start", ptTime, false};
    TTestItem pump{"Pump", ptBool, true};
    bindings.AddGroup("Boiler");
    for (auto* item : {&flow, &start, &pump}) bindings.AddItem(*item);
    // These are the link's own tables, so the bindings stay valid until the link scans again or is
    // destroyed.
    const TDevices& devices = link.GetDevices();
    ASSERT_TRUE(bindings.SetBindings(flow, Ref(devices, 3, "Heating", "Flow temp"), {}));
    ASSERT_TRUE(bindings.SetBindings(start, {}, Ref(devices, 3, "Hot water", "Start time")));
    ASSERT_TRUE(bindings.SetBindings(pump, Ref(devices, 3, "Hot water", "Pump"), {}));

    // A step: every item put, then taken, as the window's refresh does.
    start.Value = "07:45";
    // Put and take are called for all the items, whichever side is bound. A side that is not bound
    // must return true and do nothing.
    auto refresh = [&](bool force) {
        for (TTestItem* item : {&flow, &start, &pump}) {
            ASSERT_TRUE(bindings.PutValue(*item, link, force));
            ASSERT_TRUE(bindings.TakeValue(*item, link));
        }
    };
    refresh(true);
    // One entry only: each taken value is delivered once per refresh. The text has six decimals,
    // as FLOAT values are formatted.
    EXPECT_EQ(flow.Sent, std::vector<std::string>{"62.500000"});
    EXPECT_EQ(pump.Sent, std::vector<std::string>{"1"});
    // Sends a commit to the device that the put marked as written, and uses up the mark.
    EXPECT_TRUE(link.CommitWrittenDevices());
    // Remembers where the log ends now, so that the second refresh can be judged by what is added
    // after this point.
    const std::size_t afterStep = ReadText(log).size();

    refresh(false);  // same value, not forced: nothing written, nothing committed
    // With no device marked there is nothing to send, and that counts as success.
    EXPECT_TRUE(link.CommitWrittenDevices());
    const std::string text = ReadText(log);
    const std::string later = text.substr(afterStep);
    // Reads may still appear in this part, since values are taken at each refresh; only writes and
    // commits are ruled out.
    EXPECT_EQ(later.find("command=84"), std::string::npos) << later;
    EXPECT_EQ(later.find("command=99"), std::string::npos) << later;
    const auto write =
        text.find("request device=3 command=84(write) space=4 bank=0 address=0x010a length=2");
    const auto commit =
        text.find("request device=3 command=99(commit) space=0 bank=0 address=0x0000 length=0");
    // Both are checked before their order is compared, because a request that was not found has
    // the largest possible position and would make the comparison meaningless.
    ASSERT_NE(write, std::string::npos) << text;
    ASSERT_NE(commit, std::string::npos) << text;
    EXPECT_LT(write, commit);

    // The controller holds the written time: take it into another item.
    TTestItem check{"Check", ptTime, true};
    // Joins Boiler, the only group. An INPUT item is needed here because Start, as an OUTPUT,
    // cannot take its own value back.
    bindings.AddItem(check);
    ASSERT_TRUE(bindings.SetBindings(check, Ref(devices, 3, "Hot water", "Start time"), {}));
    ASSERT_TRUE(bindings.TakeValue(check, link));
    EXPECT_EQ(check.Sent, std::vector<std::string>{"07:45"});
    EXPECT_EQ(messages.Errors, std::vector<std::string>{});
    // Stopped by hand rather than left to the destructor, so that the exit code of the process can
    // be checked.
    EXPECT_EQ(gateway.Stop(), 0);
}

}  // namespace
