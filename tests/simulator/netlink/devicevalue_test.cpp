/*
 * Checks how values pass between watch texts and controller bytes, with no network involved. One
 * test formats raw bytes as text; the fixture tests let MakePutRequest and MakeTakeRequest build a
 * packet inside Protocol. Controller, which holds the same password, then decodes that packet, so
 * the expectations describe what arrives and not the sender's own view. A binding carries the last
 * value put, and that is how a repeated put comes to send nothing.
 */
#include "simulator/netlink/devicevalue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/bytes.h"
#include "tools/gateway/controllerside.h"

using namespace simu;

namespace {

constexpr const char* Password = "Kessel42";

// Numbers are big-endian, and an INT is shown without a sign, so FF FE gives 65534 and not -2.
// Times and dates hold one decimal digit in each half byte: 07 45 is 07:45. The FLOAT 42 8D 00 00
// has exponent 133 - 127 = 6 and significand 1.1015625, so it is 64 * 1.1015625 = 70.5. Data
// shorter than its type needs gives an empty text, not a partial value.
TEST(DeviceValue, ControllerBytesAsWatchTexts) {
    struct Row {
        std::int32_t type;
        const char* bytes;
        const char* text;
    };
    const Row rows[] = {
        {ptBool, "01", "1"},
        {ptBool, "00", "0"},
        {ptBool, "FF", "1"},
        {ptInt, "FFFE", "65534"},
        {ptInt, "0000", "0"},
        {ptInt, "0745", "1861"},
        {ptFloat, "428D0000", "70.500000"},
        {ptFloat, "C2F6E979", "-123.456001"},
        {ptFloat, "69045951", "9999999562023526247432192.000000"},
        {ptFloat, "FF7FFFFF", "-340282346638528859811704183484516925440.000000"},
        {ptFloat, "7F800000", "inf"},
        {ptTime, "0745", "07:45"},
        {ptTime, "1230", "12:30"},
        {ptTime, "0005", "00:05"},
        {ptDate, "3112", "31/12"},
        {ptDate, "0105", "01/05"},
        {ptFloat, "428D00", ""},
        {ptTime, "07", ""},
        {ptBool, "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        const Bytes data = Hex(row.bytes);
        EXPECT_EQ(FormatDeviceValue(row.type, data.data(), data.size()), row.text);
    }
}

// A device with one parameter of each type, bound for put and take.
class DeviceValueRequests : public ::testing::Test {
  protected:
    DeviceValueRequests() : Controller(Password) {
        Protocol = std::make_unique<TNetProtocol>();
        Protocol->SetPassword(Password);
        Device.Number = 3;
        auto list = std::make_unique<TDeviceList>();
        list->Name = "Values";
        // A plain pointer to the list that Device owns from the next line on. Moving the
        // unique_ptr does not move the list itself.
        List = list.get();
        Device.Lists.push_back(std::move(list));
    }

    // Adds a parameter to List and points both sides of the binding at it. The pointers stay valid
    // when Pars grows, because the vector moves its unique_ptrs and not the parameters they own.
    TItemBinding Bound(std::int32_t type, std::uint16_t address) {
        auto par = std::make_unique<TDevicePar>();
        par->Type = type;
        par->Writable = true;
        par->Address = address;
        TItemBinding binding;
        binding.Put.Set(&Device, List, par.get());
        binding.Take.Set(&Device, List, par.get());
        List->Pars.push_back(std::move(par));
        return binding;
    }

    // The request as the controller sees it: its header and data.
    std::string Decode(std::size_t size) {
        TRequest request;
        // The size is tested first, so that the header is decoded and the data range below is
        // formed only when a whole header is there.
        if (size < TRequestHeader::Size || !Controller.DecodeHeader(Protocol->GetPacket(), request))
            return "not a request";
        // Deciphering works in place, so it gets a copy and the packet stays as built.
        Bytes data(Protocol->GetPacket() + TRequestHeader::Size, Protocol->GetPacket() + size);
        Controller.DecipherData(data.data(), data.size());
        // Cut only after deciphering, which runs over all the bytes sent. The minimum matters for
        // a read: there Length counts the bytes wanted while the request carries none, and a plain
        // resize would add zeros as if they were data.
        data.resize(std::min<std::size_t>(data.size(), request.Length));
        return DescribeRequest(request) + (data.empty() ? "" : " data=" + ToHex(data));
    }

    TControllerSide Controller;
    std::unique_ptr<TNetProtocol> Protocol;
    TDevice Device;
    TDeviceList* List = nullptr;
};

struct PutCase {
    std::int32_t type;
    const char* value;  // nullptr: the engine gave no value
    bool force;
    // Becomes the binding's LastInt, the value regarded as already put. Times are compared in
    // packed form, so 0x0745 here makes the text 07:45 unchanged.
    std::int32_t lastInt;
    TPutResult result;
    const char* data;  // the bytes written
};

// The digits of a time are packed from the right, so 7:5 becomes 00 75, while the six digits of
// 123:45:6 do not fit. An INT may be anything from -32768 to 65535, and -2 and 65534 give the same
// bytes FF FE. BOOL texts are case-sensitive: "true" reads as 0, which equals the last value and
// is therefore unchanged. Forcing skips only the comparison with the last value, never the range
// check.
TEST_F(DeviceValueRequests, PutWritesChangedValuesInTheControllersForm) {
    const PutCase rows[] = {
        {ptTime, "07:45", false, 0, TPutResult::Request, "07 45"},
        {ptTime, "07:45", false, 0x0745, TPutResult::Unchanged, ""},
        {ptTime, "07:45", true, 0x0745, TPutResult::Request, "07 45"},
        {ptTime, "7:5", false, 0, TPutResult::Request, "00 75"},
        {ptDate, "31/12", false, 0, TPutResult::Request, "31 12"},
        {ptTime, "12:3x", false, 0, TPutResult::Unreadable, ""},
        {ptTime, "123:45:6", false, 0, TPutResult::OutOfRange, ""},
        {ptInt, "42", false, 0, TPutResult::Request, "00 2A"},
        {ptInt, "42", false, 42, TPutResult::Unchanged, ""},
        {ptInt, "65534", false, 0, TPutResult::Request, "FF FE"},
        {ptInt, "-2", false, 0, TPutResult::Request, "FF FE"},
        {ptInt, "-32768", false, 0, TPutResult::Request, "80 00"},
        {ptInt, "70000", false, 0, TPutResult::OutOfRange, ""},
        {ptInt, "65536", true, 0, TPutResult::OutOfRange, ""},
        {ptInt, "-32769", false, 0, TPutResult::OutOfRange, ""},
        {ptInt, "12abc", false, 0, TPutResult::Unreadable, ""},
        {ptInt, "", false, 0, TPutResult::Unreadable, ""},
        {ptInt, nullptr, true, 0, TPutResult::Unreadable, ""},
        {ptBool, "TRUE", false, 0, TPutResult::Request, "01"},
        {ptBool, "1", false, 0, TPutResult::Request, "01"},
        {ptBool, "true", false, 0, TPutResult::Unchanged, ""},
        {ptBool, "0", true, 0, TPutResult::Request, "00"},
        {ptFloat, "70.5", false, 0, TPutResult::Request, "42 8D 00 00"},
        {ptFloat, "70,5", false, 0, TPutResult::Request, "42 8D 00 00"},
        {ptFloat, "-1.50", false, 0, TPutResult::Request, "BF C0 00 00"},
        {ptFloat, "0", false, 0, TPutResult::Unchanged, ""},
        {ptFloat, "warm", false, 0, TPutResult::Unreadable, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.value ? row.value : "(none)") + " type " +
                     std::to_string(row.type));
        TItemBinding binding = Bound(row.type, 0x010A);
        binding.LastInt = row.lastInt;
        // Asking for the mark also clears it, so a write from an earlier row cannot count for this
        // one.
        Device.TakeWritten();
        // Starts at a value that is never right, which shows that a put without a request sets the
        // size to 0 itself.
        std::size_t size = 99;
        EXPECT_EQ(MakePutRequest(binding, row.type, row.value, row.force, *Protocol, size),
                  row.result);
        const bool written = row.result == TPutResult::Request;
        EXPECT_EQ(Device.TakeWritten(), written);
        if (!written) {
            EXPECT_EQ(size, 0u);
            // A refused value must not be remembered, or a later put could be compared with
            // something the controller never got.
            EXPECT_EQ(binding.LastInt, row.lastInt);
            continue;
        }
        const Bytes data = Hex(row.data);
        EXPECT_EQ(Decode(size), "device=3 command=84(write) space=4 bank=0 address=0x010a length=" +
                                    std::to_string(data.size()) + " data=" + row.data);
        // The next refresh of the same value sends nothing.
        std::size_t again = 0;
        EXPECT_EQ(MakePutRequest(binding, row.type, row.value, false, *Protocol, again),
                  TPutResult::Unchanged);
    }
}

// The Take side is still complete here and the put is forced, yet neither makes up for the missing
// Put parameter. The device must not be marked as written either.
TEST_F(DeviceValueRequests, PutNeedsACompleteBinding) {
    TItemBinding binding = Bound(ptInt, 0x0100);
    binding.Put.Par = nullptr;
    std::size_t size = 0;
    EXPECT_EQ(MakePutRequest(binding, ptInt, "1", true, *Protocol, size), TPutResult::NoBinding);
    EXPECT_FALSE(Device.TakeWritten());
}

TEST_F(DeviceValueRequests, TakeReadsTheTypesBytes) {
    const std::tuple<std::int32_t, int> rows[] = {
        {ptBool, 1}, {ptInt, 2}, {ptFloat, 4}, {ptTime, 2}, {ptDate, 2}};
    for (const auto& [type, length] : rows) {
        SCOPED_TRACE(type);
        TItemBinding binding = Bound(type, 0x0104);
        std::uint16_t dataLength = 0;
        const std::size_t size = MakeTakeRequest(binding, type, *Protocol, dataLength);
        EXPECT_EQ(dataLength, length);
        EXPECT_EQ(Decode(size), "device=3 command=103(read) space=4 bank=0 address=0x0104 length=" +
                                    std::to_string(length));
    }
    // With no binding there is no request, and the length is reset to 0 from the 9 set here.
    TItemBinding none;
    std::uint16_t dataLength = 9;
    EXPECT_EQ(MakeTakeRequest(none, ptInt, *Protocol, dataLength), 0u);
    EXPECT_EQ(dataLength, 0);
}

}  // namespace
