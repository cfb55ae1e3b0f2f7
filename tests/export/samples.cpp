// The projects behind the sample exports of data/samples, block by block,
// and the small projects of the export program's golden cases.
#include "tests/export/samplebuilder.h"

#include "model/pars.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Terminals named like "DI3" bound to the element of the same number.
void BindTerminals(TSampleProject& p, TAlgoBlock& device, std::initializer_list<const char*> names) {
    for (const char* terminal : names) {
        std::string name = terminal;
        size_t digits = name.find_first_of("0123456789");
        p.Bind(device, name,
               p.Par(device, name.substr(0, digits) + "[" + name.substr(digits) + "]"));
    }
}

// The schedule's holidays under a label that fits beside the pin: the
// block is no wider than any other.
void ShortLabels(TAlgoBlock& sched) {
    for (TPars* par = sched.GetPars(); par; par = ChainNext(par))
        if (par->GetParameterName().rfind("HOLIDAY[", 0) == 0)
            par->SetAlias("HDAY" + par->GetParameterName().substr(7));
}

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
    ShortLabels(sched);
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
    BindTerminals(p, slave, {"DO1", "DO2", "AI1", "AI2", "AI3"});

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

// One CTRL51 master with a block of every function the controller takes:
// every parameter type, arrays, a group, values in every special list.
void BuildAllEntries(TSampleProject& p) {
    TAlgoBlock& device = p.Device("CTRL51", "Boiler", "Boiler room", 1, nrMaster);
    TAlgoBlock& clock = p.Block(device, "CLOCK");
    p.Set(clock, "NOW", "12:00");
    p.Set(clock, "TODAY", "01.01");
    TAlgoBlock& sched = p.Block(device, "SCHED");
    p.Line(p.Par(clock, "NOW"), p.Par(sched, "NOW"));
    p.Line(p.Par(clock, "TODAY"), p.Par(sched, "TODAY"));
    p.Set(sched, "ON[1]", "07:30", true);
    p.Set(sched, "ON[2]", "13:00", true);
    p.Set(sched, "OFF[1]", "12:00", true);
    p.Set(sched, "OFF[2]", "22:00", true);
    p.Set(sched, "HOLIDAY[1]", "01.01", true);
    p.Set(sched, "HOLIDAY[2]", "25.12", true);
    ShortLabels(sched);
    TAlgoBlock& delay = p.Block(device, "DELAY");
    p.Line(p.Par(sched, "OUT"), p.Par(delay, "IN"));
    p.Set(delay, "SEC", "30");

    // A group counts the starts: its one input feeds both the gate and the
    // reset, its output is the count.
    TAlgoBlock& group = p.Block(device, "GROUP", "Starts");
    TAlgoBlock& gate = p.Block(group, "AND");
    TAlgoBlock& counter = p.Block(group, "COUNTER");
    p.Line(p.Par(group, "X"), p.Par(gate, "IN[1]"));
    p.Line(p.Par(group, "X"), p.Par(gate, "IN[2]"));
    p.Line(p.Par(gate, "OUT"), p.Par(counter, "IN"));
    p.Line(p.Par(group, "X"), p.Par(counter, "RESET"));
    p.Line(p.Par(counter, "OUT"), p.Par(group, "Y"));
    p.Line(p.Par(device, "DI[1]"), p.Par(group, "X"));

    TAlgoBlock& shift = p.Block(device, "SHIFT");
    p.Line(p.Par(device, "DI[4]"), p.Par(shift, "CLK"));
    p.Line(p.Par(group, "Y"), p.Par(shift, "IN"));
    TAlgoBlock& avg = p.Block(device, "AVG");
    for (const char* element : {"1", "2", "3"})
        p.Line(p.Par(device, std::string("AI[") + element + "]"),
               p.Par(avg, std::string("IN[") + element + "]"));
    TAlgoBlock& alarm = p.Block(device, "ALARM");
    p.Line(p.Par(avg, "OUT"), p.Par(alarm, "IN"));
    p.Set(alarm, "LOW", "5");
    p.Set(alarm, "HIGH", "30,5", true);
    TAlgoBlock& add = p.Block(device, "ADD");
    p.Line(p.Par(avg, "OUT"), p.Par(add, "IN1"));
    p.Set(add, "IN2", "2,5", true);
    p.Set(add, "OUT", "0", true);
    TAlgoBlock& text = p.Block(device, "TEXT");
    p.Set(text, "TEXT", "Room too warm", true);
    p.Set(text, "ROW", "1", true);
    p.Line(p.Par(alarm, "OUT"), p.Par(text, "SHOW"));
    TAlgoBlock& pwm = p.Block(device, "PWM");
    p.Line(p.Par(device, "AI[4]"), p.Par(pwm, "DUTY"));
    p.Set(pwm, "DUTY", "0");
    p.Set(pwm, "PERIOD", "10", true);
    TAlgoBlock& pwm2 = p.Block(device, "PWM2");
    p.Line(p.Par(add, "OUT"), p.Par(pwm2, "DUTY"));
    p.Set(pwm2, "DUTY", "0");
    p.Set(pwm2, "PERIOD", "20", true);

    p.Line(p.Par(delay, "OUT"), p.Par(device, "DO[1]"));
    p.Line(p.Par(device, "DI[5]"), p.Par(device, "DO[2]"));
    p.Line(p.Par(pwm, "OUT"), p.Par(device, "DO[5]"));
    p.Line(p.Par(pwm, "OUT"), p.Par(device, "DO[6]"));
    p.Line(p.Par(pwm2, "OUT"), p.Par(device, "DO[8]"));
    p.Line(p.Par(add, "OUT"), p.Par(device, "AO[1]"));
    BindTerminals(p, device, {"DI1", "DI2", "DI3", "DI4", "DI5", "DI6", "DO1", "DO2", "DO5", "DO6",
                              "DO8", "AI1", "AI2", "AI3", "AI4", "AO1"});

    p.List(device, "Settings");
    p.Enter(p.Par(delay, "SEC"), "Settings", "Start delay", "s");
    p.Enter(p.Par(alarm, "LOW"), "Settings", "Frost limit", "C", 1);
    p.List(device, "Values");
    TPars& starts = p.Enter(p.Par(counter, "OUT"), "Values", "Starts");
    p.Join(starts, "_WEBPANEL", "Starts");
    p.Join(starts, "_ARCHIVE", "Starts");
    for (const char* day : {"1", "2", "3"})
        p.Enter(p.Par(shift, std::string("OUT[") + day + "]"), "Values",
                std::string("Starts day -") + day);
    TPars& room = p.Enter(p.Par(avg, "OUT"), "", "Room", "C", 1);
    p.Join(room, "_WEBPANEL", "Room");
    p.Join(room, "_MODEM", "Room");
    TPars& roomAlarm = p.Par(alarm, "OUT");
    p.Join(roomAlarm, "_ALARMS", "Room out of range");
    p.Join(roomAlarm, "_MODEM", "Room alarm");
}

// A master that reads an I/O module's inputs and drives its output over
// the network. The module's own pins name its channels; list entries on
// them would not outlive loading, as the pins of any container.
void BuildIoModule(TSampleProject& p) {
    TAlgoBlock& master = p.Device("CTRL51", "Controller", "Controller", 1, nrMaster);
    TAlgoBlock& module = p.Device("IOX8", "Inputs", "Plant room inputs", 3, nrSlave);
    TAlgoBlock& both = p.Block(master, "AND");
    TAlgoBlock& starts = p.Block(master, "COUNTER");
    p.Line(p.Par(master, "BIN[1]"), p.Par(both, "IN[1]"));
    p.Line(p.Par(master, "BIN[2]"), p.Par(both, "IN[2]"));
    p.Line(p.Par(master, "DI[1]"), p.Par(starts, "IN"));
    p.Set(starts, "RESET", "FALSE", true);
    p.Line(p.Par(both, "OUT"), p.Par(master, "BOUT[1]"));
    BindTerminals(p, master, {"DI1"});

    p.Line(p.Par(module, "DI[1]"), p.Par(module, "BOUT[1]"));
    p.Line(p.Par(module, "DI[2]"), p.Par(module, "BOUT[2]"));
    p.Line(p.Par(module, "BIN[1]"), p.Par(module, "DO[1]"));
    BindTerminals(p, module, {"DI1", "DI2", "DI3", "DO1", "AI1"});

    p.Line(p.Par(module, "BOUT[1]"), p.Par(master, "BIN[1]"));
    p.Line(p.Par(module, "BOUT[2]"), p.Par(master, "BIN[2]"));
    p.Line(p.Par(master, "BOUT[1]"), p.Par(module, "BIN[1]"));

    TPars& count = p.Enter(p.Par(starts, "OUT"), "", "Burner starts");
    p.Join(count, "_WEBPANEL", "Burner starts");
    p.Join(count, "_ARCHIVE", "Burner starts");
    p.Enter(p.Par(module, "DI[1]"), "", "Door");
    p.Enter(p.Par(module, "DI[2]"), "", "Pump fault");
    p.Enter(p.Par(module, "DI[3]"), "", "Burner on");
}

// Blocks the device types refuse: a simulation-only block in the master,
// a gate and a delay in the I/O module.
void BuildBadPortability(TSampleProject& p) {
    TAlgoBlock& master = p.Device("CTRL51", "Controller", "Controller", 1, nrMaster);
    TAlgoBlock& module = p.Device("IOX8", "Module", "Module", 2, nrSlave);
    TAlgoBlock& room = p.Block(master, "ROOM");
    TAlgoBlock& add = p.Block(master, "ADD");
    p.Line(p.Par(master, "AI[1]"), p.Par(room, "HEAT"));
    p.Line(p.Par(room, "TEMP"), p.Par(add, "IN1"));
    p.Set(add, "IN2", "0,5", true);
    p.Line(p.Par(add, "OUT"), p.Par(master, "AO[1]"));
    BindTerminals(p, master, {"AI1", "AO1"});

    TAlgoBlock& both = p.Block(module, "AND");
    TAlgoBlock& delay = p.Block(module, "DELAY");
    p.Line(p.Par(module, "DI[1]"), p.Par(both, "IN[1]"));
    p.Set(both, "IN[2]", "TRUE", true);
    p.Line(p.Par(both, "OUT"), p.Par(delay, "IN"));
    p.Set(delay, "SEC", "5", true);
    p.Line(p.Par(delay, "OUT"), p.Par(module, "DO[1]"));
    BindTerminals(p, module, {"DI1", "DO1"});
}

// One controller for the simulator: blocks of the three simulation
// libraries, a block the engine does not compute (the clock, feeding a time
// input), a FLOAT with a comma, a feedback pair, a time program with value
// and time arrays, a device output showing a block's output, and a watch
// list with every type as input and output. Watched inputs sit on blocks:
// the device's own pins lose their list entries when it loads.
void BuildSimulation(TSampleProject& p) {
    TAlgoBlock& device = p.Device("CTRL51", "Boiler", "Boiler house", 1, nrMaster);
    TAlgoBlock& setpoint = p.Block(device, "SetAn");
    p.Set(setpoint, "IN", "21,5", true);

    TAlgoBlock& program = p.Block(device, "Program");
    const char* values[] = {"16", "21", "19"};
    const char* times[] = {"0", "30", "90"};
    for (int i = 0; i < 3; ++i) {
        const std::string element = "[" + std::to_string(i + 1) + "]";
        p.Set(program, "VAL" + element, values[i]);
        p.Set(program, "TIME" + element, times[i]);
    }
    p.Set(program, "UNIT", "1", true);
    p.Set(program, "RUN", "TRUE");
    p.Set(program, "START", "TRUE");
    p.Set(program, "MVAL", "20");
    p.Set(program, "REPEAT", "0", true);

    // The controller and its valve's filter feed each other.
    TAlgoBlock& pid = p.Block(device, "Pid");
    for (auto [name, value] : {std::pair{"DZONE", "0"}, {"K", "2"}, {"TI", "120"}, {"TD", "0"},
                               {"MIN", "0"}, {"MAX", "100"}})
        p.Set(pid, name, value, true);
    TAlgoBlock& filter = p.Block(device, "Filter");
    p.Set(filter, "T", "30", true);
    p.Line(p.Par(filter, "Y"), p.Par(pid, "X"));
    p.Line(p.Par(pid, "VALUE"), p.Par(filter, "X"));
    TAlgoBlock& pulses = p.Block(device, "PulsesFlus");
    p.Set(pulses, "ENABLE", "TRUE");
    p.Line(p.Par(pid, "VALUE"), p.Par(pulses, "DUTY"));
    p.Set(pulses, "PERIOD", "10", true);

    TAlgoBlock& clock = p.Block(device, "CLOCK");
    p.Set(clock, "NOW", "08:00");
    p.Set(clock, "TODAY", "15.06");
    TAlgoBlock& daily = p.Block(device, "DailySet");
    p.Line(p.Par(clock, "NOW"), p.Par(daily, "FROM"));
    p.Set(daily, "TO", "17:00", true);
    TAlgoBlock& weekly = p.Block(device, "WeeklySet");
    p.Set(weekly, "DAY", "2", true);
    TAlgoBlock& button = p.Block(device, "Button");
    TAlgoBlock& date = p.Block(device, "SetDate");
    p.Set(date, "IN", "25.12", true);
    p.Set(date, "OUT", "01.01");
    TAlgoBlock& number = p.Block(device, "SetInt");
    p.Set(number, "IN", "7", true);
    TAlgoBlock& outside = p.Block(device, "SetAn");
    p.Set(outside, "IN", "15,5");
    TAlgoBlock& alarm = p.Block(device, "SetBool");

    // The program's manual value comes from the device's first analog input,
    // which gives that pin the engine's FLOAT form.
    p.Set(device, "AI[1]", "12,5");
    p.Line(p.Par(device, "AI[1]"), p.Par(program, "MVAL"));
    p.Line(p.Par(pulses, "ON"), p.Par(device, "DO[1]"));
    BindTerminals(p, device, {"AI1", "DO1"});

    struct TWatch {
        TPars& Par;
        const char* Name;
        const char* Units;
        int32_t Dot;
    };
    for (const TWatch& watch : {TWatch{p.Par(setpoint, "OUT"), "Setpoint", "C", 1},
                                {p.Par(program, "VALUE"), "Schedule", "C", 1},
                                {p.Par(pid, "VALUE"), "Valve", "%", 1},
                                {p.Par(pid, "K"), "Valve gain", "", 2},
                                {p.Par(pulses, "ON"), "Pulse", "", 0},
                                {p.Par(button, "PRESS"), "Pump button", "", 0},
                                {p.Par(weekly, "DAY"), "Day off", "", 0},
                                {p.Par(program, "SEG"), "Segment", "", 0},
                                {p.Par(daily, "TO"), "Work ends", "", 0},
                                {p.Par(clock, "NOW"), "Clock", "", 0},
                                {p.Par(date, "IN"), "Holiday", "", 0},
                                {p.Par(date, "OUT"), "Holiday out", "", 0},
                                {p.Par(outside, "IN"), "Outside air", "C", 1},
                                {p.Par(alarm, "IN"), "Alarm input", "", 0}})
        p.Join(p.Enter(watch.Par, "", watch.Name, watch.Units, watch.Dot), "_WATCH", watch.Name);
}

// A room heating loop for the simulator, the sample to run first: the time
// program gives the room setpoint (night, a morning ramp, day, an evening
// ramp), the PID takes the control error (setpoint less measured value) and
// drives the valve, and the plant turns the valve into room temperature:
// the radiator's lag, its heat gain, the outside air added as a disturbance,
// the room's lag and the sensor's dead time. The measured value goes back,
// negated, to the summing point of the error. Every set value is constant
// except the outside air, which the user changes while the loop runs.
void BuildHeating(TSampleProject& p) {
    TAlgoBlock& device = p.Device("CTRL51", "Heating", "Room heating", 1, nrMaster);
    auto named = [&](const char* function, const char* caption) -> TAlgoBlock& {
        TAlgoBlock& block = p.Block(device, function);
        block.SetCaption(caption);
        return block;
    };
    // Times in minutes from midnight; the program repeats every day.
    TAlgoBlock& program = named("Program", "Setpoint");
    const char* values[] = {"17", "17", "21", "21", "17", "17"};
    const char* times[] = {"0", "360", "390", "1320", "1350", "1440"};
    p.Resize(program, "VAL", 6);
    p.Resize(program, "TIME", 6);
    for (int i = 0; i < 6; ++i) {
        const std::string element = "[" + std::to_string(i + 1) + "]";
        p.Set(program, "VAL" + element, values[i], true);
        p.Set(program, "TIME" + element, times[i], true);
    }
    p.Set(program, "UNIT", "1", true);
    p.Set(program, "RUN", "TRUE", true);
    p.Set(program, "START", "TRUE", true);
    p.Set(program, "MVAL", "17", true);
    p.Set(program, "MAN", "FALSE", true);
    p.Set(program, "REPEAT", "0", true);

    TAlgoBlock& error = named("SpDayCorrection", "Error");
    TAlgoBlock& pid = named("Pid", "Controller");
    for (auto [name, value] : {std::pair{"HOLD", "FALSE"}, {"DZONE", "0"}, {"K", "8"},
                               {"TI", "1800"}, {"TD", "0"}, {"MIN", "0"}, {"MAX", "100"}})
        p.Set(pid, name, value, true);
    TAlgoBlock& radiator = named("Filter", "Radiator");
    TAlgoBlock& gain = named("Gain", "Heat gain");
    TAlgoBlock& outside = named("SetAn", "Outside air");
    TAlgoBlock& balance = named("SpDayCorrection", "Heat balance");
    TAlgoBlock& room = named("Filter", "Room");
    TAlgoBlock& sensor = named("TimeDelay", "Sensor");
    TAlgoBlock& negate = named("Gain", "Negated");

    p.Line(p.Par(program, "VALUE"), p.Par(error, "BASE"));
    p.Line(p.Par(negate, "Y"), p.Par(error, "CORR"));
    p.Line(p.Par(error, "OUT"), p.Par(pid, "X"));
    p.Line(p.Par(pid, "VALUE"), p.Par(radiator, "X"));
    p.Line(p.Par(radiator, "Y"), p.Par(gain, "A"));
    p.Line(p.Par(outside, "OUT"), p.Par(balance, "BASE"));
    p.Line(p.Par(gain, "Y"), p.Par(balance, "CORR"));
    p.Line(p.Par(balance, "OUT"), p.Par(room, "X"));
    p.Line(p.Par(room, "Y"), p.Par(sensor, "X"));
    p.Line(p.Par(sensor, "Y"), p.Par(negate, "A"));
    // Summing points: a day correction on every day of the week, without a
    // ramp, adds its two inputs.
    for (TAlgoBlock* sum : {&error, &balance}) {
        p.Set(*sum, "RAMP", "0", true);
        p.Set(*sum, "DAYS", "127", true);
    }
    p.Set(radiator, "T", "300", true);
    p.Set(gain, "B", "0,4", true);
    p.Set(outside, "IN", "0");
    p.Set(room, "T", "1800", true);
    p.Set(sensor, "DELAY", "60", true);
    p.Set(negate, "B", "-1", true);

    struct TWatch {
        TPars& Par;
        const char* Name;
        const char* Units;
    };
    for (const TWatch& watch : {TWatch{p.Par(program, "VALUE"), "Setpoint", "C"},
                                {p.Par(sensor, "Y"), "Measured value", "C"},
                                {p.Par(pid, "VALUE"), "Valve", "%"},
                                {p.Par(outside, "IN"), "Outside air", "C"}})
        p.Join(p.Enter(watch.Par, "", watch.Name, watch.Units, 1), "_WATCH", watch.Name);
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
        {"all-entries", "Demo plant", "data/samples", BuildAllEntries},
        {"io-module", "", "data/samples", BuildIoModule},
        {"bad-portability", "", "data/samples", BuildBadPortability},
        {"simulation", "Demo plant", "data/samples", BuildSimulation, {}, true},
        {"heating", "Room heating", "data/samples", BuildHeating, {}, true},
        {"project", "Checks", "tests/export/golden/compile-checks", BuildChecks},
        {"project", "Watch", "tests/export/golden/simulate-watch", BuildWatch},
        {"project", "", "tests/export/golden/text-devices", BuildText},
        {"project", "Dropped", "tests/export/golden/compile-dropped-child", BuildWatch,
         {"project.m/Plant/GROUP/GROUP.ab"}},
    };
    return definitions;
}

namespace {

// A pin of a simulation function; an array has its element count.
struct TSimPin {
    const char* Name;
    const char* Io;
    const char* Type;
    int Count = 0;
};

struct TSimItem {
    const char* Function;
    const char* Caption;
    const char* Comment;
    std::vector<TSimPin> Pins;
};

// Pins in the order the engine fills its slots: inputs, then outputs.
const TSimItem kSimItems[] = {
    {"SetAn", "Set value", "Analog value set by hand",
     {{"IN", "INPUT", "FLOAT"}, {"OUT", "OUTPUT", "FLOAT"}}},
    {"SetBool", "Set switch", "Switch set by hand",
     {{"IN", "INPUT", "BOOL"}, {"OUT", "OUTPUT", "BOOL"}}},
    {"SetInt", "Set number", "Whole number set by hand",
     {{"IN", "INPUT", "INT"}, {"OUT", "OUTPUT", "INT"}}},
    {"SetDate", "Set date", "Date set by hand",
     {{"IN", "INPUT", "DATE"}, {"OUT", "OUTPUT", "DATE"}}},
    {"Program",
     "Program",
     "Values in time",
     {{"VAL", "INPUT", "FLOAT", 3},
      {"TIME", "INPUT", "INT", 3},
      {"UNIT", "INPUT", "INT"},
      {"RUN", "INPUT", "BOOL"},
      {"START", "INPUT", "BOOL"},
      {"MVAL", "INPUT", "FLOAT"},
      {"MAN", "INPUT", "BOOL"},
      {"REPEAT", "INPUT", "INT"},
      {"VALUE", "OUTPUT", "FLOAT"},
      {"DONE", "OUTPUT", "BOOL"},
      {"SEG", "OUTPUT", "INT"},
      {"POS", "OUTPUT", "FLOAT"},
      {"NEXT", "OUTPUT", "FLOAT"},
      {"LEFT", "OUTPUT", "INT"}}},
    {"Pid",
     "PID",
     "PID controller",
     {{"X", "INPUT", "FLOAT"},
      {"HOLD", "INPUT", "BOOL"},
      {"DZONE", "INPUT", "FLOAT"},
      {"K", "INPUT", "FLOAT"},
      {"TI", "INPUT", "FLOAT"},
      {"TD", "INPUT", "FLOAT"},
      {"MIN", "INPUT", "FLOAT"},
      {"MAX", "INPUT", "FLOAT"},
      {"VALUE", "OUTPUT", "FLOAT"}}},
    {"Filter", "Filter", "First-order lag",
     {{"T", "INPUT", "FLOAT"}, {"X", "INPUT", "FLOAT"}, {"Y", "OUTPUT", "FLOAT"}}},
    {"PulsesFlus",
     "Pulses",
     "Pulse-width output",
     {{"ENABLE", "INPUT", "BOOL"},
      {"DUTY", "INPUT", "FLOAT"},
      {"PERIOD", "INPUT", "FLOAT"},
      {"ON", "OUTPUT", "BOOL"}}},
    {"DailySet", "Daily period", "Inside a daily period",
     {{"FROM", "INPUT", "TIME"}, {"TO", "INPUT", "TIME"}, {"INSIDE", "OUTPUT", "BOOL"}}},
    {"WeeklySet", "Weekly day", "Today is the day of the week",
     {{"DAY", "INPUT", "INT"}, {"TODAY", "OUTPUT", "BOOL"}}},
    {"Button", "Button", "Push button",
     {{"PRESS", "INPUT", "BOOL"}, {"OUT", "OUTPUT", "BOOL"}}},
    {"Gain", "Gain", "Product of two values",
     {{"A", "INPUT", "FLOAT"}, {"B", "INPUT", "FLOAT"}, {"Y", "OUTPUT", "FLOAT"}}},
    {"SpDayCorrection",
     "Day correction",
     "Setpoint corrected on days of the week",
     {{"BASE", "INPUT", "FLOAT"},
      {"CORR", "INPUT", "FLOAT"},
      {"RAMP", "INPUT", "FLOAT"},
      {"DAYS", "INPUT", "INT"},
      {"OUT", "OUTPUT", "FLOAT"},
      {"ACTIVE", "OUTPUT", "BOOL"}}},
    {"TimeDelay", "Dead time", "Value delayed by a time",
     {{"X", "INPUT", "FLOAT"}, {"DELAY", "INPUT", "FLOAT"}, {"Y", "OUTPUT", "FLOAT"}}},
};

std::string DescriptionText(const TSimItem& item) {
    std::string text = std::string("CAPTION = \"") + item.Caption + "\";\nCOMMENT = \"" +
                       item.Comment + "\";\nFUNCTION = \"" + item.Function +
                       "\";\nLEVEL = DEVICE;\nUNDERLEVEL = DEVICE;\nCONTAINER = FALSE;\n"
                       "MODEL = FALSE;\nLIST = FALSE;\n";
    for (const TSimPin& pin : item.Pins) {
        text += std::string(pin.Count ? "ARRAY = " : "PARAMETER = ") + pin.Name + "{\nIO = " +
                pin.Io + ";\nVISIBLE = TRUE;\nTYPE = " + pin.Type + ";\n";
        if (pin.Count) {
            const std::string count = std::to_string(pin.Count);
            text += "DIM = " + count + ";\nDIMMIN = 1;\nDIMMAX = 16;\n";
        }
        text += "}\n";
    }
    return text;
}

}  // namespace

bool AddSimulationItems(TSampleLibrary& library) {
    for (const TSimItem& item : kSimItems)
        if (!library.AddText(DescriptionText(item))) return false;
    return true;
}
