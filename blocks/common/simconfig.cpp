#include "blocks/common/simconfig.h"

#include <cstring>

#ifdef __GLIBC__
#include <sys/single_threaded.h>
#endif

std::FILE* Configuration = nullptr;

std::FILE* set_Config(std::FILE* stream) {
    Configuration = stream;
    return stream;
}

namespace {

#ifdef __GLIBC__
// glibc's fseek re-asserts the stream's position even when the target lies
// inside the read buffer (a system call for a file, a call through the
// stream's functions for a memory stream: 3 us and 55 ns a read here, against
// 4 to 7 ns for the copy below), and fread then copies from that buffer. Blocks read the record many thousand times a cycle, so a read
// whose four bytes sit in the buffer of a plain byte stream in read mode is
// served here from those same bytes, and leaves the stream where fseek and
// fread would leave it. Anything else (pending writes, pushed-back bytes, an
// empty or too short buffer, wide streams) goes the long way. The flag
// values are glibc's own; only the EOF bit is in its public header.
constexpr int kNoReads = 0x0004;
constexpr int kInBackup = 0x0100;
constexpr int kCurrentlyPutting = 0x0800;
constexpr int kIsFileBuf = 0x2000;

bool ReadBuffered(std::FILE* f, long offset, unsigned char* bytes) {
    if ((f->_flags & (kIsFileBuf | kNoReads | kInBackup | kCurrentlyPutting)) != kIsFileBuf ||
        f->_mode > 0 || f->_IO_buf_base == nullptr || f->_IO_read_base != f->_IO_buf_base ||
        f->_IO_write_ptr != f->_IO_write_base || f->_IO_save_base != nullptr || f->_offset < 0)
        return false;
    long long start = f->_offset - (f->_IO_read_end - f->_IO_buf_base);
    if (offset < start || offset + 4 > f->_offset) return false;
    char* at = f->_IO_buf_base + (offset - start);
    std::memcpy(bytes, at, 4);
    f->_IO_read_ptr = at + 4;
    f->_IO_write_base = f->_IO_write_ptr = f->_IO_write_end = f->_IO_buf_base;
    f->_flags &= ~_IO_EOF_SEEN;
    return true;
}

// Whether ReadBuffered serves what fseek and fread would, and leaves the
// stream where they would: tried once on a memory stream of known bytes. A C
// library that keeps its streams otherwise fails the try, and every read
// then takes the long way.
bool BufferedReadsAgree() {
    unsigned char data[20];
    for (int i = 0; i < 20; ++i) data[i] = static_cast<unsigned char>(0xA0 + i);
    std::FILE* f = fmemopen(data, sizeof data, "r");
    if (!f) return false;
    unsigned char bytes[4] = {};
    unsigned char next = 0;
    bool agree = std::fseek(f, 0, SEEK_SET) == 0 && std::fread(bytes, 1, 4, f) == 4 &&
                 std::memcmp(bytes, data, 4) == 0 && ReadBuffered(f, 8, bytes) &&
                 std::memcmp(bytes, data + 8, 4) == 0 && std::fread(&next, 1, 1, f) == 1 &&
                 next == data[12] && ReadBuffered(f, 16, bytes) &&
                 std::memcmp(bytes, data + 16, 4) == 0 && std::fread(&next, 1, 1, f) == 0 &&
                 std::feof(f) && !ReadBuffered(f, 17, bytes);
    std::fclose(f);
    return agree;
}
#endif

// The stream is locked as fseek and fread lock it, unless the process has a
// single thread, where nobody else can hold it.
bool ReadAt(std::FILE* f, long offset, unsigned char* bytes) {
#ifdef __GLIBC__
    static const bool kBufferedReads = BufferedReadsAgree();
    if (!kBufferedReads) return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(bytes, 1, 4, f) == 4;
    bool lock = !__libc_single_threaded;
    if (lock) flockfile(f);
    bool done = ReadBuffered(f, offset, bytes);
    if (lock) funlockfile(f);
    if (done) return true;
#endif
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(bytes, 1, 4, f) == 4;
}

}  // namespace

// Nothing is cached: the engine rewrites the record as simulated time moves
// on, so every value is fetched from the stream when a block needs it.
void ReadConfigValue(long offset, void* value) {
    unsigned char bytes[4] = {};
    if (Configuration == nullptr || !ReadAt(Configuration, offset, bytes))
        std::memset(bytes, 0, sizeof bytes);
    std::memcpy(value, bytes, sizeof bytes);
}

float ConfigCycleTime() {
    float v;
    ReadConfigValue(TSimConfigRecord::CycleTime, &v);
    return v;
}

std::int32_t ConfigTimeOfDay() {
    std::int32_t v;
    ReadConfigValue(TSimConfigRecord::TimeOfDay, &v);
    return v;
}

std::int32_t ConfigDate() {
    std::int32_t v;
    ReadConfigValue(TSimConfigRecord::Date, &v);
    return v;
}

std::int32_t ConfigWeekday() {
    std::int32_t v;
    ReadConfigValue(TSimConfigRecord::Weekday, &v);
    return v;
}
