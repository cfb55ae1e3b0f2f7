// Compilation exports of any size over the sample library, for the
// benchmarks that feed them to gorlix.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

// One export of the sample library: devices of CTRL51 (the first one the
// master), each holding groups of ten function blocks in chains (ADD feeds
// ALARM feeds DELAY feeds COUNTER), lists of values, settings and alarms,
// values crossing from the master to every slave and back, and the
// master's session list showing one value of every slave.
class TExportWriter {
  public:
    explicit TExportWriter(int perDevice) : FPerDevice(std::max(perDevice, 8)) {}

    std::string Write(int blocks) {
        int devices = std::max(1, (blocks + FPerDevice - 1) / FPerDevice);
        // Identities are handed out in document order, so the links into
        // later devices are known before those devices are written.
        FFirstAddOut.assign(static_cast<std::size_t>(devices), {0, 0});
        FLastAddOut.assign(static_cast<std::size_t>(devices), {0, 0});
        PlanIdentities(blocks, devices);
        FId = 1;
        FText = "<?xml version='1.0' encoding='Windows-1251' ?>\n\n<A>\n<I>" +
                std::to_string(NextId()) + "</I>\n<T>FUNCTION</T>\n<F>MAIN</F>";
        int left = blocks;
        for (int d = 0; d < devices; ++d) {
            int count = std::min(left, FPerDevice);
            left -= count;
            WriteDevice(d, devices, count);
        }
        FText += "</A>";
        return std::move(FText);
    }

  private:
    struct TRef {
        int Block;
        int Par;
    };

    int NextId() { return FId++; }

    // A first walk over the same structure that only counts identities, to
    // learn where the outputs linked across devices will be.
    void PlanIdentities(int blocks, int devices) {
        FId = 2;
        FPlanning = true;
        int left = blocks;
        for (int d = 0; d < devices; ++d) {
            int count = std::min(left, FPerDevice);
            left -= count;
            FText.clear();
            WriteDevice(d, devices, count);
        }
        FPlanning = false;
    }

    void Open(int id, const char* type, const char* function) {
        FText += "\n<A>\n<I>" + std::to_string(id) + "</I>\n<T>" + type + "</T>\n<F>" + function +
                 "</F>";
    }

    void Par(int id, const char* name, const std::string& value, TRef source = {0, 0},
             bool isConst = false) {
        FText += "\n<P>\n<I>" + std::to_string(id) + "</I>\n<N>" + name + "</N>";
        if (isConst) FText += "\n<C>TRUE</C>";
        FText += "\n<V>" + value + "</V>";
        if (source.Block) {
            FText += "\n<P>" + std::to_string(source.Par) + "</P>\n<B>" +
                     std::to_string(source.Block) + "</B>";
        }
        FText += "</P>";
    }

    void Entry(const std::string& name, TRef shown, const char* units, int dot) {
        FText += "\n<T>\n<N>" + name + "</N>\n<P>" + std::to_string(shown.Par) + "</P>\n<B>" +
                 std::to_string(shown.Block) + "</B>";
        if (units[0]) FText += std::string("\n<U>") + units + "</U>";
        FText += "\n<D>" + std::to_string(dot) + "</D></T>";
    }

    void WriteDevice(int d, int devices, int count) {
        int deviceId = NextId();
        Open(deviceId, "DEVICE", "CTRL51");
        std::vector<TRef> adds, alarmOuts, alarmLows;
        TRef previous{0, 0};
        int groupId = 0;
        for (int b = 0; b < count; ++b) {
            if (b % 10 == 0) {
                if (groupId) FText += "</A>";
                groupId = NextId();
                Open(groupId, "FUNCTION", "GROUP");
            }
            int id = NextId();
            switch (b % 4) {
                case 0: {
                    Open(id, "FUNCTION", "ADD");
                    TRef in2{0, 0};
                    // The master's first sum feeds every slave; the master
                    // adds up the last sum of the slave its block number
                    // names.
                    if (d > 0 && b == 0) in2 = FFirstAddOut[0];
                    if (d == 0 && b / 4 + 1 < devices) in2 = FLastAddOut[b / 4 + 1];
                    Par(NextId(), "IN1", "0", previous);
                    Par(NextId(), "IN2", "1,5", in2);
                    int out = NextId();
                    Par(out, "OUT", "0");
                    previous = {id, out};
                    adds.push_back(previous);
                    if (FPlanning) {
                        if (b == 0) FFirstAddOut[static_cast<std::size_t>(d)] = previous;
                        FLastAddOut[static_cast<std::size_t>(d)] = previous;
                    }
                    break;
                }
                case 1: {
                    Open(id, "FUNCTION", "ALARM");
                    Par(NextId(), "IN", "0", previous);
                    int low = NextId();
                    Par(low, "LOW", "-20");
                    Par(NextId(), "HIGH", "60", {0, 0}, true);
                    int out = NextId();
                    Par(out, "OUT", "FALSE");
                    alarmLows.push_back({id, low});
                    alarmOuts.push_back({id, out});
                    previous = {id, out};
                    break;
                }
                case 2: {
                    Open(id, "FUNCTION", "DELAY");
                    Par(NextId(), "IN", "FALSE", previous);
                    Par(NextId(), "SEC", "60", {0, 0}, true);
                    int out = NextId();
                    Par(out, "OUT", "FALSE");
                    previous = {id, out};
                    break;
                }
                default: {
                    Open(id, "FUNCTION", "COUNTER");
                    Par(NextId(), "IN", "FALSE", previous);
                    Par(NextId(), "RESET", "FALSE");
                    int out = NextId();
                    Par(out, "OUT", "0");
                    previous = {0, 0};
                    break;
                }
            }
            FText += "</A>";
        }
        if (groupId) FText += "</A>";

        FText += "\n<N>Device " + std::to_string(d + 1) + "</N>\n<Y>" +
                 (d == 0 ? "MASTER" : "SLAVE") + "</Y>\n<D>170624</D>\n<U>" +
                 std::to_string(d + 1) + "</U>\n<K>TRUE</K>";
        // At most 20 entries a list: a device table counts 255 records.
        FText += "\n<L>\n<N>Values</N>";
        for (std::size_t i = 0; i < adds.size() && i < 20; ++i)
            Entry("Sum " + std::to_string(i), adds[i], "C", 1);
        FText += "</L>\n<L>\n<N>Settings</N>";
        for (std::size_t i = 0; i < alarmLows.size() && i < 20; ++i)
            Entry("Low " + std::to_string(i), alarmLows[i], "C", 0);
        FText += "</L>\n<L>\n<N>__ALARMS</N>";
        for (std::size_t i = 0; i < alarmOuts.size() && i < 20; ++i)
            Entry("Alarm " + std::to_string(i), alarmOuts[i], "", 0);
        FText += "</L>";
        if (d == 0) {
            FText += "\n<L>\n<N>__WEBPANEL</N>";
            for (int s = 1; s < devices && s < 250; ++s)
                Entry("Device " + std::to_string(s + 1), FFirstAddOut[static_cast<std::size_t>(s)],
                      "C", 1);
            FText += "</L>";
        }
        FText += "</A>";
    }

    int FPerDevice;
    int FId = 1;
    bool FPlanning = false;
    std::string FText;
    std::vector<TRef> FFirstAddOut;
    std::vector<TRef> FLastAddOut;
};
