/*
 * Builds in memory the XML that the code generator's tests feed to the translator. TestLibrary
 * gives the interface files by name, with library.20.xml as the index that points to the others.
 * Project, Device, Group and Block nest as strings: each wraps the finished text of what it holds,
 * so a diagram is put together from the inside out. Texts are inserted unescaped, so a caller
 * passes valid XML.
 */
#include "tests/translator/codegen/codegenlibrary.h"

namespace codegentest {

namespace {

const char* kHeader = "<?xml version='1.0' encoding='Windows-1251' ?>\n";

std::string Interface(const std::string& body) {
    return std::string(kHeader) + "<r>" + body + "</r>";
}

// A function with two inputs, one output and an INT static. Only the unit differs between the
// functions built from it, so a difference in how they are called comes from the unit alone.
std::string ThreePins(const char* unit) {
    return std::string("<U>") + unit +
           "</U><P><N>IN</N></P><P><N>IN2</N></P>"
           "<P><N>OUT</N><O>OUTPUT</O></P><S><N>S</N><T>INT</T></S><M>none.c</M>";
}

}  // namespace

// Each file named in the index must be a key here too. A new function or device type therefore
// needs two entries, its line in library.20.xml and its own file.
TFiles TestLibrary() {
    return {
        {"library.20.xml",
         Interface("<T><N>STEP</N><T>step.xml</T></T><T><N>LATE</N><T>late.xml</T></T>"
                   "<T><N>ORPHAN</N><T>orphan.xml</T></T><T><N>PWMOUT</N><T>pwmout.xml</T></T>"
                   "<T><N>PWM2OUT</N><T>pwm2out.xml</T></T><T><N>CONSTS</N><T>consts.xml</T></T>"
                   "<T><N>ARRS</N><T>arrs.xml</T></T><T><N>DEV</N><T>devio.xml</T></T>"
                   "<D><N>DEV</N><T>dev.xml</T></D><D><N>NODEF</N><T>nodef.xml</T></D>"
                   "<D><N>NOMAP</N><T>nomap.xml</T></D>")},
        {"step.xml", Interface(ThreePins("RUN"))},
        {"late.xml", Interface(ThreePins("LATER"))},
        {"orphan.xml", Interface(ThreePins("NOWHERE"))},
        {"pwmout.xml",
         Interface("<U>RUN</U><M>none.c</M><P><N>OUT</N><O>OUTPUT</O><T>PWM</T></P>")},
        {"pwm2out.xml",
         Interface("<U>RUN</U><M>none.c</M><P><N>OUT</N><O>OUTPUT</O><T>PWM2</T></P>")},
        {"consts.xml",
         Interface("<U>RUN</U><M>none.c</M><P><N>B</N><T>BOOL</T></P><P><N>I</N><T>INT</T></P>"
                   "<P><N>F</N><T>FLOAT</T></P><P><N>T</N><T>TIME</T></P>"
                   "<P><N>D</N><T>DATE</T></P><P><N>S</N><T>STRING</T></P>")},
        {"arrs.xml",
         Interface(
             "<U>RUN</U><P><N>A1</N><T>INTARR</T><A>FALSE</A></P><P><N>A2</N><T>FLOATARR</T></P>"
             "<P><N>OUT</N><O>OUTPUT</O><T>INT</T></P>"
             "<P><N>VAL</N><O>OUTPUT</O><T>INT</T><V>TRUE</V></P><S><N>TXT</N><T>STRING</T></S>")},
        {"devio.xml", Interface("<P><N>DI</N><T>BOOLARR</T></P>"
                                "<P><N>DO</N><O>OUTPUT</O><T>BOOLARR</T></P>")},
        {"dev.xml", Interface("<W><C>m</C><D>TRUE</D></W>"
                              "<R><N>RUN</N><B>RUNBEG</B><E>RUNEND</E></R>"
                              "<R><N>LATER</N><B>LATERBEG</B><E>LATEREND</E></R>"
                              "<T>100</T><V>200</V><l>300</l><D>10</D><G>20</G>"
                              "<F><F>4000</F><C>1000</C><E>256</E><S>128</S><s>16</s></F>")},
        {"nodef.xml", Interface("<W><C>q</C></W><F><F>8000</F><C>500</C></F>")},
        {"nomap.xml", Interface("<W><C>r</C></W>")},
    };
}

std::string Project(const std::string& body) {
    return std::string(kHeader) + "<A><I>1</I><T>FUNCTION</T><F>MAIN</F>" + body + "</A>";
}

// The net number is the device's address in the project, not its place: output files are numbered
// from 0 by place, whatever netnum says.
std::string Device(int id, const std::string& type, const std::string& body, int netnum) {
    return "<A><I>" + std::to_string(id) + "</I><T>DEVICE</T><F>" + type + "</F>" + body +
           "<Y>MASTER</Y><U>" + std::to_string(netnum) + "</U></A>";
}

namespace {

// A link names both the feeding parameter and its block, and the feeder is taken to be pin 3, the
// OUT of Block. Step(4, 3) gives pin 41 the link 33 in block 3. From 0 leaves the pin unlinked, so
// 0 cannot serve as a block ID.
std::string Pin(int block, int pin, const char* name, int from) {
    std::string text = "<P><I>" + std::to_string(block * 10 + pin) + "</I><N>" + name + "</N>";
    if (from != 0)
        text += "<P>" + std::to_string(from * 10 + 3) + "</P><B>" + std::to_string(from) + "</B>";
    return text + "</P>";
}

}  // namespace

std::string Block(const std::string& fn, int id, int inFrom, int in2From,
                  const std::string& children) {
    return "<A><I>" + std::to_string(id) + "</I><T>FUNCTION</T><F>" + fn + "</F>" + children +
           Pin(id, 1, "IN", inFrom) + Pin(id, 2, "IN2", in2From) + Pin(id, 3, "OUT", 0) + "</A>";
}

std::string Step(int id, int inFrom, int in2From) {
    return Block("STEP", id, inFrom, in2From);
}

// A group has no parameters of its own; links of its children go straight to the blocks that feed
// them.
std::string Group(int id, const std::string& children) {
    return "<A><I>" + std::to_string(id) + "</I><T>FUNCTION</T><F>GROUP</F>" + children + "</A>";
}

}  // namespace codegentest
