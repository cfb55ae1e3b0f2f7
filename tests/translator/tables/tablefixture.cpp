/*
 * Supplies a small XML library held in memory, runs an export against it and writes the resulting
 * tables into a temporary folder, where tests read them back as raw bytes. Write gathers the
 * tables in one TRunOutputs and ends with a single Commit, so Has and File are of use only after a
 * Write that returned Ok.
 */
#include "tests/translator/tables/tablefixture.h"

#include <filesystem>

#include "translator/archive.h"
#include "translator/partable.h"
#include "translator/transfer.h"

namespace tablestest {

using gorlixtest::Document;

// The transfer tests search this text for the QUANT element with value 4 and replace it, so that
// element has to keep its exact spelling.
const char* const kDeviceFace = R"(<W><C>main</C><D>TRUE</D></W>
<T>100</T><Q>F0</Q><V>200</V><K>1F0</K><l>300</l>
<D>10</D><G>20</G><N>30</N><L>40</L>
<Z>3</Z><QUANT>4</QUANT><J>16</J><Y>4</Y>
<A>__A</A><O>__M</O><E>__S</E><I>__R</I><w>__W</w>)";

// deviceFace goes unchanged between the root tags of dev.xml, so it must be well-formed elements
// without a root of its own.
gorlixtest::TFiles TableLibrary(const std::string& deviceFace) {
    return {
        {"library.20.xml", Document(R"(<r>
<T><N>F</N><T>f.xml</T></T>
<T><N>PW</N><T>pw.xml</T></T>
<T><N>V</N><T>v.xml</T></T>
<T><N>DEV</N><T>channels.xml</T></T>
<T><N>MOD</N><T>channels.xml</T></T>
<D><N>DEV</N><T>dev.xml</T></D>
<D><N>MOD</N><T>mod.xml</T></D>
</r>)")},
        {"f.xml", Document(R"(<r><U>MAIN</U><C>1</C>
<P><N>IN</N><T>INT</T></P>
<P><N>FIN</N><T>FLOAT</T></P>
<P><N>BIN</N><T>BOOL</T></P>
<P><N>OUT</N><O>OUTPUT</O><T>INT</T></P>
<P><N>FOUT</N><O>OUTPUT</O><T>FLOAT</T></P>
<P><N>BOUT</N><O>OUTPUT</O><T>BOOL</T></P>
<P><N>NOTAKE</N><O>OUTPUT</O><T>INT</T><A>FALSE</A></P>
</r>)")},
        {"v.xml", Document("<r><U>MAIN</U><P><N>OUT</N><O>OUTPUT</O><T>INT</T></P></r>")},
        {"pw.xml", Document("<r><U>MAIN</U><P><N>OUT</N><O>OUTPUT</O><T>PWM</T></P></r>")},
        {"channels.xml", Document(R"(<r>
<P><N>DI</N><T>BOOL</T></P>
<P><N>DO</N><T>BOOL</T></P>
<P><N>AI</N><T>FLOAT</T></P>
<P><N>AO</N><T>FLOAT</T></P>
</r>)")},
        {"dev.xml", Document("<r>" + deviceFace + "</r>")},
        {"mod.xml", Document("<r><V>200</V><J>8</J><K>1F0</K><Q>F0</Q><A>__A</A></r>")},
    };
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string text;
    // Zero bytes are kept like any other, so Bytes({0, 0, 0}) has length 3.
    for (int byte : bytes) text.push_back(static_cast<char>(byte));
    return text;
}

std::string Word(int value) {
    return Bytes({(value >> 8) & 0xFF, value & 0xFF});
}

std::string Fixed(const std::string& text, std::size_t width) {
    // With width 4, abcdef becomes abcd and ab becomes ab plus two zero bytes. Text that fills the
    // width gets no terminator.
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    return field;
}

TTables::TTables(const gorlixtest::TFiles& library, const std::string& exportBody)
    : FRun(library, Document(exportBody)), FPrefix(FOut.Path() + "x") {}

TResult TTables::Write(int32_t pwmMask) {
    TProject& project = FRun.Project();
    const auto& devices = project.GetDevices();
    TRunOutputs outputs;
    for (std::size_t n = 0; n < devices.size(); ++n) {
        // Both setters come before WriteDeviceTables, so that the device's tables are written with
        // the pinned stamp and the given mask.
        devices[n]->SetBuildStamp(kStamp);
        devices[n]->SetPwmMask(pwmMask);
        // A failing step returns its own result at once, and Commit is not reached.
        if (TResult written =
                WriteDeviceTables(outputs, *devices[n], n, project.FindMaster(), FPrefix);
            !written.Ok())
            return written;
    }
    if (TResult written = WriteModemArchiveFiles(outputs, devices, FPrefix); !written.Ok())
        return written;
    if (TResult written = WriteTransferFile(outputs, project, FPrefix); !written.Ok())
        return written;
    if (TResult written = WriteSessionFile(outputs, *project.GetRoot(), devices, FPrefix);
        !written.Ok())
        return written;
    return outputs.Commit();
}

bool TTables::Has(const std::string& name) const {
    return std::filesystem::exists(FPrefix + name);
}

std::string TTables::File(const std::string& name) const {
    return gorlixtest::ReadText(FPrefix + name);
}

}  // namespace tablestest
