// Feeds arbitrary bytes to the engine as its standard input: requests are
// read, answered and the engine's state changed as they come.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sim/nopentries.h"
#include "tools/sim/simengine.h"
#include "tools/sim/simsession.h"
#include "xml/xmlreader.h"

namespace {

// Blocks with every slot kind, a table, a link, a block not computed and a
// parameter that keeps its text.
const char kExport[] =
    "<A><I>1</I><F>MAIN</F>"
    "<A><I>2</I><F>PROGRAM</F>"
    "<P><I>3</I><N>V</N><V>1</V></P><P><I>4</I><N>V</N><V>2</V></P>"
    "<P><I>5</I><N>T</N><V>0</V></P><P><I>6</I><N>T</N><V>9</V></P>"
    "<P><I>7</I><N>U</N><V>0</V></P><P><I>8</I><N>R</N><V>1</V></P>"
    "<P><I>9</I><N>S</N><V>1</V></P><P><I>10</I><N>M</N><V>0</V></P>"
    "<P><I>11</I><N>MA</N><V>0</V></P><P><I>12</I><N>RE</N><V>0</V></P>"
    "<P><I>13</I><N>O1</N></P><P><I>14</I><N>O2</N></P><P><I>15</I><N>O3</N></P>"
    "<P><I>16</I><N>O4</N></P><P><I>17</I><N>O5</N></P><P><I>18</I><N>O6</N></P></A>"
    "<A><I>20</I><F>DATESET</F><P><I>21</I><N>A</N><V>0800</V><P>31</P><B>30</B></P>"
    "<P><I>22</I><N>B</N><V>2512</V></P><P><I>23</I><N>C</N><V>1700</V></P>"
    "<P><I>24</I><N>D</N><V>0501</V></P><P><I>25</I><N>E</N></P></A>"
    "<A><I>30</I><F>CLOCK</F><P><I>31</I><N>NOW</N><V>0800</V></P>"
    "<P><I>32</I><N>NOTE</N><V>x</V></P><P><I>33</I><N>OUT</N><P>25</P><B>20</B></P></A>"
    "</A>";

class TDiscard : public TReplySink {
  public:
    bool Write(const std::string& reply) override {
        // One reply: a token, then one line; a text set by SETPAR may carry
        // line ends into a cycle's document, which must then still read as
        // one whole document with the line end right behind it.
        if (reply.size() < 7 || (reply.compare(0, 6, "<<SUC;") != 0 && reply.compare(0, 6, "<<FLR;") != 0) ||
            reply.back() != '\n')
            std::abort();
        // No request may set a value that is not a finite number, and the
        // blocks here compute nothing.
        if (reply.find("nan</V>") != std::string::npos || reply.find("inf</V>") != std::string::npos)
            std::abort();
        if (reply.find('\n') == reply.size() - 1) return true;
        if (reply.compare(0, 6, "<<SUC;") != 0) std::abort();
        std::istringstream in(reply.substr(6));
        std::unique_ptr<TXMLElement> document(TXMLElement::Read(in));
        std::string rest(std::istreambuf_iterator<char>(in), {});
        if (!document || rest != "\n") std::abort();
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in{std::string(kExport)};
    std::unique_ptr<TXMLElement> root(TXMLElement::Read(in));
    TSimEngine engine;
    TNopEntries entries;
    std::string error;
    std::vector<std::string> warnings;
    if (!root || !engine.Build(*root, entries, &error, &warnings) || !warnings.empty()) std::abort();
    TMemorySource source(reinterpret_cast<const char*>(data), size);
    TDiscard sink;
    ServeRequests(engine, source, sink);
    return 0;
}
