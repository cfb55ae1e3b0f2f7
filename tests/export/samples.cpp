// The projects behind the sample exports of data/samples, block by block,
// and the small projects of the export program's golden cases.
#include "tests/export/samplebuilder.h"

namespace {

// One CTRL51 master without blocks or bound terminals.
void BuildEmpty(TSampleProject& p) {
    p.Device("CTRL51", "Controller", "Controller", 1, nrMaster);
}

// A master and a slave whose values cross both ways through the device
// pins of the project diagram.
void BuildTwoDevices(TSampleProject& p) {
    TAlgoBlock& master = p.Device("CTRL51", "Boiler", "Boiler room", 1, nrMaster);
    TAlgoBlock& slave = p.Device("CTRL51", "Outdoor", "Outdoor unit", 2, nrSlave);

    TAlgoBlock& clock = p.Block(master, "CLOCK");
    p.Set(clock, "NOW", "08:00");
    p.Set(clock, "TODAY", "15.06");
    TAlgoBlock& sched = p.Block(master, "SCHED");
    p.Line(p.Par(clock, "NOW"), p.Par(sched, "NOW"));
    p.Line(p.Par(clock, "TODAY"), p.Par(sched, "TODAY"));
    for (const char* array : {"ON", "OFF", "HOLIDAY"}) p.Resize(sched, array, 1);
    p.Set(sched, "ON[1]", "06:00", true);
    p.Set(sched, "OFF[1]", "21:30", true);
    p.Set(sched, "HOLIDAY[1]", "01.01");
    TAlgoBlock& add = p.Block(master, "ADD");
    TAlgoBlock& alarm = p.Block(master, "ALARM");
    p.Line(p.Par(add, "OUT"), p.Par(alarm, "IN"));
    p.Set(alarm, "LOW", "-20");
    p.Set(alarm, "HIGH", "60", true);
    p.Line(p.Par(alarm, "OUT"), p.Par(master, "DO[1]"));
    p.Bind(master, "DO1", p.Par(master, "DO[1]"));

    TAlgoBlock& outdoor = p.Block(slave, "AVG");
    TAlgoBlock& water = p.Block(slave, "AVG");
    TAlgoBlock& frost = p.Block(slave, "ALARM");
    TAlgoBlock& delay = p.Block(slave, "DELAY");
    p.Resize(outdoor, "IN", 2);
    p.Resize(water, "IN", 1);
    p.Line(p.Par(slave, "AI[1]"), p.Par(outdoor, "IN[1]"));
    p.Line(p.Par(slave, "AI[2]"), p.Par(outdoor, "IN[2]"));
    p.Line(p.Par(slave, "AI[3]"), p.Par(water, "IN[1]"));
    p.Line(p.Par(outdoor, "OUT"), p.Par(frost, "IN"));
    p.Set(frost, "LOW", "3", true);
    p.Set(frost, "HIGH", "99", true);
    p.Set(delay, "SEC", "60", true);
    p.Line(p.Par(delay, "OUT"), p.Par(slave, "DO[1]"));
    for (const char* terminal : {"DO1", "DO2", "AI1", "AI2", "AI3"}) {
        std::string name = terminal;
        p.Bind(slave, name, p.Par(slave, name.substr(0, 2) + "[" + name.substr(2) + "]"));
    }

    // Across the devices: the slave's two averages into the master's sum,
    // the heating time and the sum's alarm from the master to the slave.
    p.Line(p.Par(outdoor, "OUT"), p.Par(slave, "FOUT[1]"));
    p.Line(p.Par(water, "OUT"), p.Par(slave, "FOUT[2]"));
    p.Line(p.Par(slave, "FOUT[1]"), p.Par(master, "FIN[1]"));
    p.Line(p.Par(slave, "FOUT[2]"), p.Par(master, "FIN[2]"));
    p.Line(p.Par(master, "FIN[1]"), p.Par(add, "IN1"));
    p.Line(p.Par(master, "FIN[2]"), p.Par(add, "IN2"));
    p.Line(p.Par(sched, "OUT"), p.Par(master, "BOUT[1]"));
    p.Line(p.Par(alarm, "OUT"), p.Par(master, "BOUT[2]"));
    p.Line(p.Par(master, "BOUT[1]"), p.Par(slave, "BIN[1]"));
    p.Line(p.Par(master, "BOUT[2]"), p.Par(slave, "BIN[2]"));
    p.Line(p.Par(slave, "BIN[1]"), p.Par(delay, "IN"));
    p.Line(p.Par(slave, "BIN[2]"), p.Par(slave, "DO[2]"));

    p.List(master, "Settings");
    p.Enter(p.Par(sched, "HOLIDAY[1]"), "Settings", "Holiday");
    p.Enter(p.Par(alarm, "LOW"), "Settings", "Low limit", "C");
    p.Join(p.Enter(p.Par(sched, "OUT"), "", "Heating time"), "_WEBPANEL", "Heating time");
    p.Join(p.Par(alarm, "OUT"), "_ALARMS", "Sum out of range");
    p.List(slave, "Values");
    p.Join(p.Enter(p.Par(outdoor, "OUT"), "Values", "Outdoor", "C", 1), "_WEBPANEL", "Outdoor");
    p.Enter(p.Par(water, "OUT"), "Values", "Water", "C", 1);
    TPars& frostOut = p.Enter(p.Par(frost, "OUT"), "Values", "Frost");
    p.Join(frostOut, "_WEBPANEL", "Frost");
    p.Join(frostOut, "_ALARMS", "Frost");
}

// Golden cases of the export program.

// What the checks report: two masters under one number, a pin that is both
// fed and constant, an input left open, a list entry without a name.
void BuildChecks(TSampleProject& p) {
    TAlgoBlock& first = p.Device("CTRL51", "First", "First & <main>", 1, nrMaster);
    TAlgoBlock& second = p.Device("CTRL51", "Second", "Second", 1, nrMaster);
    TAlgoBlock& add = p.Block(first, "ADD");
    TAlgoBlock& alarm = p.Block(first, "ALARM");
    p.Set(add, "IN1", "2,5", true);
    p.Line(p.Par(first, "FIN[1]"), p.Par(add, "IN1"));
    p.Line(p.Par(add, "OUT"), p.Par(alarm, "IN"));
    p.Set(alarm, "HIGH", "1E20", true);
    p.Bind(first, "AI1", p.Par(first, "FIN[1]"));
    p.List(second, "Values");
    TAlgoBlock& text = p.Block(second, "TEXT");
    p.Set(text, "TEXT", "");
    p.Enter(p.Par(text, "ROW"), "Values", "");
}

// A device with its watch list, a group below it and a value with a comma.
void BuildWatch(TSampleProject& p) {
    TAlgoBlock& device = p.Device("CTRL51", "Plant", "Plant", 1, nrMaster);
    TAlgoBlock& group = p.Block(device, "GROUP");
    TAlgoBlock& both = p.Block(group, "AND");
    p.Resize(both, "IN", 2);
    p.Line(p.Par(group, "X"), p.Par(both, "IN[1]"));
    p.Line(p.Par(device, "DI[1]"), p.Par(group, "X"));
    p.Bind(device, "DI1", p.Par(device, "DI[1]"));
    TAlgoBlock& add = p.Block(device, "ADD");
    p.Set(add, "IN1", "2,5");
    p.Join(p.Enter(p.Par(add, "OUT"), "", "Sum"), "_WATCH", "Sum");
    p.Join(p.Enter(p.Par(both, "OUT"), "", "Both"), "_WATCH", "Both");
    p.Join(p.Enter(p.Par(device, "DI[1]"), "", "Switch"), "_WATCH", "Switch");
}

// A master and a slave with a list, for the plain-text description.
void BuildText(TSampleProject& p) {
    TAlgoBlock& master = p.Device("CTRL51", "Master", "Master", 1, nrMaster);
    TAlgoBlock& slave = p.Device("CTRL51", "Slave", "Slave", 2, nrSlave);
    TAlgoBlock& clock = p.Block(slave, "CLOCK");
    p.Set(clock, "NOW", "7:05");
    p.Line(p.Par(clock, "NOW"), p.Par(slave, "FOUT[1]"));
    TAlgoBlock& text = p.Block(master, "TEXT");
    p.Set(text, "TEXT", "Say \"hi\"");
    p.List(master, "Shown");
    p.Enter(p.Par(text, "ROW"), "Shown", "Row", "", 0);
}

}  // namespace

const std::vector<TSampleDefinition>& SampleDefinitions() {
    static const std::vector<TSampleDefinition> definitions = {
        {"empty", "", "data/samples", BuildEmpty},
        {"two-devices", "Demo plant", "data/samples", BuildTwoDevices},
        {"project", "Checks", "tests/export/golden/compile-checks", BuildChecks},
        {"project", "Watch", "tests/export/golden/simulate-watch", BuildWatch},
        {"project", "", "tests/export/golden/text-devices", BuildText},
        {"project", "Dropped", "tests/export/golden/compile-dropped-child", BuildWatch,
         {"project.m/Plant/GROUP/GROUP.ab"}},
    };
    return definitions;
}

void AddSimulationItems(TSampleLibrary&) {}
