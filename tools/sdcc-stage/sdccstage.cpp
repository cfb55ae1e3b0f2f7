/*
 * Turns the generated C sources of a configuration's devices into code images and maps by driving
 * an external compiler. RunSdccStage reads the configuration and the library, looks up the source
 * names of a device and gives them to a TDeviceBuild of its own. That converts the texts into a
 * work folder, compiles them, links once to learn where fixed variables lie, links again behind
 * them where needed, and checks and writes the two results. Failures travel up as a TStageResult,
 * and the first one ends the stage, so later devices are then left untouched.
 */
#include "tools/sdcc-stage/sdccstage.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "base/deviceconfig.h"
#include "base/pathparts.h"
#include "tools/sdcc-stage/hexfile.h"
#include "tools/sdcc-stage/linkmap.h"
#include "tools/sdcc-stage/sourceconv.h"
#include "translator/library.h"
#include "translator/translator.h"

namespace fs = std::filesystem;

TDeviceSources DeviceSources(const TLibInterface& face, std::string_view stem, int32_t n) {
    TDeviceSources sources;
    const std::string number = std::to_string(n);
    for (const auto& source : face.Sources()) {
        const std::string name = std::string(stem) + source->GetCode() + number;
        sources.CFiles.push_back(name + ".c");
        if (source->IsDefault()) sources.Headers.push_back(name + ".h");
    }
    return sources;
}

// The folder is joined without a separator, so it has to end in one. An empty folder stays empty,
// which is how the caller learns of the failure.
std::string InstalledLibraryPath() {
    const std::string folder = GetProgramFolder();
    return folder.empty() ? folder : folder + "../TOVALIK/" + kLibraryFile;
}

namespace {

std::string HexAddress(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

bool ReadWholeFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

bool WriteWholeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the buffer, so that a full disk shows in the fail() below.
    out.close();
    return !out.fail();
}

// Runs a program from an argument vector in folder, its output appended to
// log. Returns its exit status, -1 when it could not be run.
int RunProgram(const std::vector<std::string>& args, const fs::path& folder, const fs::path& log) {
    // Opened before the fork and the change of folder, so a relative log path counts from the
    // stage's own current folder.
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0) return -1;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // The child leaves through _exit, so that it does not flush output buffers copied from the
    // stage. Status 126 means that the folder could not be entered, 127 that the program could not
    // be started.
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(logFd, STDOUT_FILENO);
        ::dup2(logFd, STDERR_FILENO);
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(logFd);
    if (pid < 0) return -1;
    int status = 0;
    // A signal can interrupt the wait while the child is still running, so it is waited for again.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (!WIFEXITED(status)) return -1;
    // 127 is also what the child above reports after a failed execvp; it turns into -1 so that
    // callers can say "cannot run".
    return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

// The compiler's first complaint, for the one line the stage reports. A
// compiler that left no line may have had no room to write one (a full
// disk): the reason a write into the log fails then, else its exit status.
std::string FirstError(const fs::path& log, int status) {
    std::string text;
    ReadWholeFile(log, text);
    std::istringstream lines(text);
    std::string line, first;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line with "error" in it wins over warnings and banners before it; without one, the
        // first line that is not empty is reported.
        if (line.find("error") != std::string::npos) return line;
        if (first.empty() && !line.empty()) first = line;
    }
    if (!first.empty()) return first;
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int reason = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // A single line feed tests whether the log can still grow. Some file systems report a full
        // disk at close, hence the second check.
        if (::write(fd, "\n", 1) != 1) reason = errno;
        if (::close(fd) != 0 && reason == 0) reason = errno;
    }
    if (reason != 0) return std::strerror(reason);
    return "no message (exit status " + std::to_string(status) + ")";
}

bool IsBlankText(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// Builds one device. Run is meant for a single call, since it adds to FFixedNames without
// clearing; it sets FWork and FCodeStart before Link needs them. The device is held by reference
// and must outlive the object.
class TDeviceBuild {
  public:
    TDeviceBuild(const std::string& prefix, int32_t index, const TDevice& device,
                 const std::string& sdcc)
        : FPrefix(prefix), FIndex(index), FDevice(device), FSdcc(sdcc) {}

    TStageResult Run(const fs::path& folder, const TDeviceSources& sources);

  private:
    TStageResult Fail(const std::string& what) { return {false, what}; }
    // Compiling and linking use the same options. The large model puts variables without a memory
    // space into external RAM, and --debug yields the .cdb file that Run reads.
    std::vector<std::string> SdccArgs() const {
        return {FSdcc, "-mmcs51", "--model-large", "--debug"};
    }
    bool Link(const std::vector<std::string>& objects, uint32_t xramLoc, std::string& error);

    std::string FPrefix;
    int32_t FIndex;
    const TDevice& FDevice;
    std::string FSdcc;
    fs::path FWork;
    uint32_t FCodeStart = 0;
    std::vector<std::string> FFixedNames;
};

bool TDeviceBuild::Link(const std::vector<std::string>& objects, uint32_t xramLoc,
                        std::string& error) {
    std::vector<std::string> args = SdccArgs();
    // Outputs of the first link must not pass for those of the second.
    for (const char* extension : {".ihx", ".map", ".cdb"})
        fs::remove(FWork / (std::string("device") + extension));
    args.insert(args.end(), {"--code-loc", HexAddress(FCodeStart), "--xram-loc",
                             HexAddress(xramLoc), "-o", "device.ihx"});
    args.insert(args.end(), objects.begin(), objects.end());
    const int status = RunProgram(args, FWork, FWork / "sdcc.log");
    if (status < 0) {
        error = "cannot run " + FSdcc;
        return false;
    }
    if (status != 0 || !fs::exists(FWork / "device.ihx")) {
        error = "linking device " + std::to_string(FIndex + 1) +
                " failed: " + FirstError(FWork / "sdcc.log", status);
        return false;
    }
    return true;
}

TStageResult TDeviceBuild::Run(const fs::path& folder, const TDeviceSources& sources) {
    const std::string stem = "a" + std::to_string(FIndex);
    const fs::path image = FPrefix + stem + ".bin";
    const fs::path map = FPrefix + stem + ".m51";
    // Removed ahead of the other steps, so that a device which is switched off or does not build
    // leaves no older results behind.
    fs::remove(image);
    fs::remove(map);
    if (!FDevice.IsBuilt()) return {};
    // The highest location is 0xFFFF - 64 = 0xFFBF, which puts the program start at 0xFFFF, the
    // last 16-bit address.
    if (FDevice.FCodeLoc < 0 ||
        FDevice.FCodeLoc > 0xFFFF - static_cast<int32_t>(kImageDescriptorSize))
        return Fail("device " + std::to_string(FIndex + 1) + ": code location " +
                    HexAddress(static_cast<uint32_t>(FDevice.FCodeLoc)) +
                    " leaves no room for a program");
    FCodeStart = static_cast<uint32_t>(FDevice.FCodeLoc) + kImageDescriptorSize;

    // Converted copies keep their names, so that the includes between them hold.
    FWork = FPrefix + stem + ".sdcc";
    std::error_code ec;
    // An error here is not examined: create_directory returns false for a folder that still
    // exists, and that ends the build.
    fs::remove_all(FWork, ec);
    if (!fs::create_directory(FWork, ec)) return Fail("cannot create " + FWork.string());
    // Two readings: the first finds every fixed address among the device's
    // texts, so that the second can give it to the extern declarations too.
    struct TText {
        std::string Name;
        bool Header;
        std::string Text;
    };
    std::vector<TText> texts;
    TFixedAddresses known;
    // Headers come first in texts, so the second loop has written every one of them before it
    // compiles the first C file.
    for (const std::vector<std::string>* group : {&sources.Headers, &sources.CFiles}) {
        for (const std::string& name : *group) {
            TText t{name, group == &sources.Headers, {}};
            if (!ReadWholeFile(folder / name, t.Text)) return Fail("cannot read " + name);
            const TConvertResult first =
                ConvertToSdcc(t.Text, t.Header ? TSourceKind::Header : TSourceKind::CFile);
            if (!first.Ok) return Fail(name + ": " + first.Error);
            for (const TConvertResult::TFixed& f : first.Fixed) {
                // Addresses are compared as spelled: the same text twice is accepted, 0x100 and
                // 256 are not.
                auto [it, added] = known.emplace(f.Name, f.Address);
                if (!added && it->second != f.Address)
                    return Fail(name + ": " + f.Name + " is placed at " + it->second + " and at " +
                                f.Address);
                if (f.ExternalRam) FFixedNames.push_back(f.Name);
            }
            texts.push_back(std::move(t));
        }
    }
    bool anyCode = false;
    std::vector<std::string> objects;
    for (const TText& t : texts) {
        const TConvertResult converted =
            ConvertToSdcc(t.Text, t.Header ? TSourceKind::Header : TSourceKind::CFile, known);
        if (!converted.Ok) return Fail(t.Name + ": " + converted.Error);
        if (!WriteWholeFile(FWork / t.Name, converted.Text))
            return Fail("cannot write " + (FWork / t.Name).string());
        if (t.Header || IsBlankText(t.Text)) continue;
        anyCode = true;
        std::vector<std::string> args = SdccArgs();
        args.insert(args.end(), {"-c", t.Name});
        const int status = RunProgram(args, FWork, FWork / "sdcc.log");
        if (status < 0) return Fail("cannot run " + FSdcc);
        if (status != 0)
            return Fail("compiling " + t.Name +
                        " failed: " + FirstError(FWork / "sdcc.log", status));
        // The two characters cut off are ".c"; the objects keep the order of the sources.
        objects.push_back(t.Name.substr(0, t.Name.size() - 2) + ".rel");
    }
    // A device without program text gets no code image; the uniter reports it.
    if (!anyCode) return {};

    // The linker knows nothing of variables at fixed addresses; its own
    // external-RAM data goes behind the highest of them.
    std::string error;
    if (!Link(objects, 0, error)) return Fail(error);
    std::string debugText;
    ReadWholeFile(FWork / "device.cdb", debugText);
    const std::set<std::string, std::less<>> fixedNames(FFixedNames.begin(), FFixedNames.end());
    std::vector<TRamVariable> fixed;
    uint64_t fixedEnd = 0;
    for (const TDebugSymbol& s : ReadDebugSymbols(debugText)) {
        // A symbol counts if it lies in external RAM and bears a name placed with _at_; the scope
        // test below drops locals of the same name.
        if (s.Space != 'F' || !fixedNames.contains(s.Name)) continue;
        if (s.Scope != "G" && !s.Scope.starts_with("F")) continue;
        fixed.push_back({s.Name, s.Address});
        // Address 0x200 and size 16 move the end to 0x210, where the linker's own data then
        // begins.
        fixedEnd = std::max<uint64_t>(fixedEnd, uint64_t{s.Address} + s.Size);
    }
    const uint32_t xramLoc = static_cast<uint32_t>(std::min<uint64_t>(fixedEnd, 0xFFFF));
    // With nothing fixed, the first link already has its data at 0 and is kept.
    if (xramLoc != 0 && !Link(objects, xramLoc, error)) return Fail(error);

    std::string hexText, mapText;
    if (!ReadWholeFile(FWork / "device.ihx", hexText) ||
        !ReadWholeFile(FWork / "device.map", mapText))
        return Fail("device " + std::to_string(FIndex + 1) + ": the linker left no image or map");
    const THexImage code = ReadIntelHex(hexText);
    if (!code.Ok)
        return Fail("device " + std::to_string(FIndex + 1) + ": linker output " + code.Error);
    // Code below the start would lie where the descriptor goes. An image without data also fails
    // here: its LowestAddress is 0 and FCodeStart is at least 64.
    if (code.LowestAddress < FCodeStart)
        return Fail("device " + std::to_string(FIndex + 1) + ": code at " +
                    HexAddress(code.LowestAddress) + " lies below the program start " +
                    HexAddress(FCodeStart));
    const std::string uniterMap =
        WriteUniterMap(fs::path(FPrefix + stem).filename().string(), fixed, ReadLinkMap(mapText));
    if (!WriteWholeFile(image, std::string_view(reinterpret_cast<const char*>(code.Bytes.data()),
                                                code.Bytes.size())) ||
        !WriteWholeFile(map, uniterMap)) {
        // Image and map belong together; if one cannot be written, neither stays.
        fs::remove(image);
        fs::remove(map);
        return Fail("cannot write " + image.string());
    }
    return {};
}

}  // namespace

TStageResult RunSdccStage(const std::string& prefix, const std::string& libraryPath,
                          const std::string& sdcc) {
    const std::unique_ptr<TConfig, void (*)(TConfig*)> config(TConfig::Create(), &TConfig::Free);
    std::string error;
    if (!ReadConfigFile(prefix + ".conf.xml", *config, error)) return {false, error};
    std::unique_ptr<TLibrary> library;
    if (const TResult loaded = TLibrary::Load(libraryPath, library); !loaded.Ok())
        return {false, loaded.Error};
    const fs::path folder = GetDirectoryPart(prefix);
    const std::string stem = GetFileNamePart(prefix);
    for (int32_t i = 0; i < config->GetDeviceCount(); ++i) {
        const TDevice& device = *config->GetDevice(i);
        TDeviceSources sources;
        // A device that is not built gets empty source lists, yet Run is still called to remove
        // its old results.
        if (device.IsBuilt()) {
            const char* type = device.FType.HasValue() ? device.FType.Get() : "";
            TLibraryItem* entry = library->FindEntry(type, TLibList::Devices);
            if (entry == nullptr)
                return {false, "device " + std::to_string(i + 1) +
                                   ": the library has no device type \"" + type + "\""};
            if (entry->GetInterface() == nullptr) {
                if (const TResult loaded = entry->LoadInterface(library->GetFolder()); !loaded.Ok())
                    return {false, loaded.Error};
                // A successful load does not by itself prove that there is an interface, so the
                // pointer is tested again before it is used.
                if (entry->GetInterface() == nullptr)
                    return {false, "device " + std::to_string(i + 1) + ": the device type \"" +
                                       type + "\" has no interface file"};
            }
            sources = DeviceSources(*entry->GetInterface(), stem, i);
        }
        TDeviceBuild build(prefix, i, device, sdcc);
        const TStageResult result = build.Run(folder, sources);
        if (!result.Ok) return result;
    }
    return {};
}
