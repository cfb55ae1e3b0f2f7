#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/blocks/blockharness.h"

namespace {

// The record as the blocks must see it: cycle time, time of day, date and
// weekday.
struct TRecord {
    float CycleTime;
    std::int32_t TimeOfDay, Date, Weekday;

    void Bytes(unsigned char* out) const {
        std::memset(out, 0, 20);
        std::memcpy(out, &CycleTime, 4);
        std::memcpy(out + 4, &TimeOfDay, 4);
        std::memcpy(out + 12, &Date, 4);
        std::memcpy(out + 16, &Weekday, 4);
    }
};

const TRecord kFirst{0.5f, 0x1230, 0x2512, 3};
const TRecord kSecond{0.25f, 0x1345, 0x0101, 5};

// Puts the whole record at the start of the stream; false when refused.
bool Put(std::FILE* f, const TRecord& record) {
    unsigned char bytes[20];
    record.Bytes(bytes);
    return std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(bytes, 1, 20, f) == 20;
}

bool PutFlushed(std::FILE* f, const TRecord& record) {
    return Put(f, record) && std::fflush(f) == 0;
}

// How the engine keeps its stream: what it opens and how it rewrites the
// record between two calls of the blocks. The blocks must always see the
// record as the stream holds it, whatever the stream has buffered.
struct TStreamRow {
    const char* Name;
    std::FILE* (*Open)(unsigned char* memory);
    bool (*Rewrite)(std::FILE* f, const TRecord& record);
};

std::FILE* OpenFile(unsigned char*) {
    return std::tmpfile();
}

std::FILE* OpenMemory(unsigned char* memory) {
    return fmemopen(memory, 20, "w+");
}

// A buffer of 6 bytes: some fields lie across its end.
std::FILE* OpenSmallBuffer(unsigned char*) {
    static char buffer[6];
    std::FILE* f = std::tmpfile();
    if (f && std::setvbuf(f, buffer, _IOFBF, sizeof buffer) != 0) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

std::FILE* OpenUnbuffered(unsigned char*) {
    std::FILE* f = std::tmpfile();
    if (f && std::setvbuf(f, nullptr, _IONBF, 0) != 0) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

const TStreamRow kStreams[] = {
    {"fileFlushed", OpenFile, PutFlushed},
    {"fileWrittenNotFlushed", OpenFile, Put},
    {"fileOneFieldNotFlushed", OpenFile,
     [](std::FILE* f, const TRecord& record) {
         return PutFlushed(f, record) && std::fseek(f, 4, SEEK_SET) == 0 &&
                std::fwrite(&record.TimeOfDay, 1, 4, f) == 4;
     }},
    {"fileReadBackByTheEngine", OpenFile,
     [](std::FILE* f, const TRecord& record) {
         unsigned char back[20];
         return PutFlushed(f, record) && std::fseek(f, 0, SEEK_SET) == 0 &&
                std::fread(back, 1, 20, f) == 20;
     }},
    {"fileWithAPushedBackByte", OpenFile,
     [](std::FILE* f, const TRecord& record) {
         return PutFlushed(f, record) && std::fseek(f, 8, SEEK_SET) == 0 && std::fgetc(f) != EOF &&
                std::ungetc(0x5A, f) == 0x5A;
     }},
    {"fileAtEndOfFile", OpenFile,
     [](std::FILE* f, const TRecord& record) {
         return PutFlushed(f, record) && std::fseek(f, 20, SEEK_SET) == 0 && std::fgetc(f) == EOF &&
                std::feof(f);
     }},
    {"smallBuffer", OpenSmallBuffer, PutFlushed},
    {"unbuffered", OpenUnbuffered, Put},
    {"memoryFlushed", OpenMemory, PutFlushed},
    {"memoryNotFlushed", OpenMemory, Put},
};

class TConfigStreamTest : public TBlocksTest, public ::testing::WithParamInterface<TStreamRow> {
  protected:
    void Give(std::FILE* f) {
        for (TBlockLibrary* library : {FMopleth.get(), FQuivane.get()}) {
            auto setConfig =
                reinterpret_cast<std::FILE* (*)(std::FILE*)>(library->Symbol("set_Config"));
            ASSERT_TRUE(setConfig);
            setConfig(f);
        }
    }

    // Each field as the blocks read it, checked against the record; the
    // windows are set so that they hold only at the record's own values.
    void ExpectSeen(const TRecord& record, const char* when) {
        TBlock integrator(*FMopleth, "_INTEGRATOR2_SIM", 5, 1, 1);
        integrator.In().SetFloat(0, 1.0f);
        integrator.In().SetFloat(2, 1.0f);
        integrator.Cycle();
        EXPECT_EQ(integrator.Out().Float(0), record.CycleTime) << when;
        TBlock daily(*FQuivane, "_DAILYSET_SIM", 2, 1);
        daily.InSlots() = {std::uint32_t(record.TimeOfDay), std::uint32_t(record.TimeOfDay)};
        daily.Cycle();
        EXPECT_TRUE(daily.Out().Flag(0)) << when << ": time of day";
        TBlock date(*FQuivane, "_DATESET_SIM", 4, 1);
        date.InSlots() = {0x0000, std::uint32_t(record.Date), 0x2359, std::uint32_t(record.Date)};
        date.Cycle();
        EXPECT_TRUE(date.Out().Flag(0)) << when << ": date";
        TBlock weekly(*FQuivane, "_WEEKLYSET_SIM", 1, 1);
        weekly.In().SetInt(0, record.Weekday + 1);
        weekly.Cycle();
        EXPECT_TRUE(weekly.Out().Flag(0)) << when << ": weekday";
    }
};

TEST_P(TConfigStreamTest, BlocksSeeTheRecordAsRewritten) {
    const TStreamRow& row = GetParam();
    unsigned char memory[20] = {};
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(row.Open(memory), &std::fclose);
    std::FILE* f = stream.get();
    ASSERT_TRUE(f);
    Give(f);
    ASSERT_TRUE(PutFlushed(f, kFirst));
    ExpectSeen(kFirst, "first record");
    ExpectSeen(kFirst, "first record again");
    ASSERT_TRUE(row.Rewrite(f, kSecond));
    ExpectSeen(kSecond, "second record");
    // Reading must not have dropped what the engine had not yet flushed.
    ASSERT_EQ(std::fflush(f), 0);
    unsigned char stored[20] = {}, expected[20];
    if (fileno(f) >= 0)
        ASSERT_EQ(pread(fileno(f), stored, sizeof stored, 0), 20);
    else
        std::memcpy(stored, memory, sizeof stored);
    kSecond.Bytes(expected);
    EXPECT_EQ(std::memcmp(stored, expected, sizeof stored), 0);
    ASSERT_TRUE(row.Rewrite(f, kFirst));
    ExpectSeen(kFirst, "first record rewritten");
    Give(FClock.Stream());
}

INSTANTIATE_TEST_SUITE_P(Rows, TConfigStreamTest, ::testing::ValuesIn(kStreams),
                         [](const auto& info) { return std::string(info.param.Name); });

using TConfigPlaceTest = TBlocksTest;

// A block leaves the stream just after the field it read, as a positioned
// read does, and clears its end-of-file mark, so an engine that goes on from
// the current place finds it there.
TEST_F(TConfigPlaceTest, ReadLeavesTheStreamAfterTheField) {
    FClock.SetTimeOfDay(0x0917);
    std::FILE* f = FClock.Stream();
    TBlock integrator(*FMopleth, "_INTEGRATOR2_SIM", 5, 1, 1);
    TBlock weekly(*FQuivane, "_WEEKLYSET_SIM", 1, 1);
    integrator.Cycle();
    EXPECT_EQ(std::ftell(f), 4);
    weekly.Cycle();
    EXPECT_EQ(std::ftell(f), 20);
    integrator.Cycle();
    EXPECT_EQ(std::ftell(f), 4);
    EXPECT_EQ(std::fgetc(f), 0x17);
    ASSERT_EQ(std::fseek(f, 20, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(f), EOF);
    ASSERT_TRUE(std::feof(f));
    weekly.Cycle();
    EXPECT_FALSE(std::feof(f));
    EXPECT_EQ(std::ftell(f), 20);
}

}  // namespace
