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
// glibc's fseek re-asserts the descriptor's offset with a system call even
// when the target lies inside the read buffer, and fread then copies from
// that buffer. Blocks read the record many thousand times a cycle, so a read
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
#endif

// The stream is locked as fseek and fread lock it, unless the process has a
// single thread, where nobody else can hold it.
bool ReadAt(std::FILE* f, long offset, unsigned char* bytes) {
#ifdef __GLIBC__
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
