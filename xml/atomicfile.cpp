/*
 * Sends bytes from a std::ostream through an optional text-mode layer and a 64 KiB buffer into a
 * temporary file, then renames that file over the target. Calls go Open, Stream, then Commit,
 * which runs Close itself. A write error stays in the buffer until Close picks it up and passes it
 * to Fail, which keeps the first message and has Discard close and unlink the temporary file.
 */
#include "xml/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// Buffered writes to a descriptor; the first failing write is remembered and
// everything after it dropped.
class TAtomicFile::TFdBuf : public std::streambuf {
  public:
    explicit TFdBuf(int fd) : FFd(fd) { setp(FBuffer, FBuffer + sizeof FBuffer); }
    int Error() const { return FError; }
    // The descriptor is gone: nothing may be written to its number again.
    void Detach() {
        // A set error makes WriteAll skip its loop, so EBADF blocks further writes; an earlier,
        // real error is kept.
        if (FError == 0) FError = EBADF;
        setp(FBuffer, FBuffer + sizeof FBuffer);
    }
    bool Flush() { return sync() == 0; }

  protected:
    int_type overflow(int_type c) override {
        // Draining first makes room for c; for eof there is nothing to store and the call only
        // drains.
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }
    // A block as large as the buffer goes out directly instead of through it.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n < static_cast<std::streamsize>(sizeof FBuffer)) return std::streambuf::xsputn(s, n);
        // Buffered bytes must go first to keep the order: with 100 bytes waiting, a block of 70000
        // follows them straight from s.
        if (!Drain() || !WriteAll(s, s + n)) return 0;
        return n;
    }

  private:
    bool Drain() {
        // The result can be ignored because FError holds it; the buffer is emptied even after a
        // failure, which drops its bytes.
        WriteAll(pbase(), pptr());
        setp(FBuffer, FBuffer + sizeof FBuffer);
        return FError == 0;
    }
    bool WriteAll(const char* at, const char* end) {
        // write may take only part of the block, so the loop goes on from where it stopped. EINTR
        // is retried, and a count of 0 becomes EIO, which ends the loop.
        while (FError == 0 && at < end) {
            ssize_t written = ::write(FFd, at, static_cast<size_t>(end - at));
            if (written < 0) {
                if (errno != EINTR) FError = errno;
                continue;
            }
            if (written == 0) FError = EIO;
            at += written;
        }
        return FError == 0;
    }

    int FFd;
    int FError = 0;
    char FBuffer[65536];
};

TAtomicFile::TAtomicFile(std::string path, TFileMode mode, TSync sync)
    : FPath(std::move(path)), FMode(mode), FSync(sync) {}

TAtomicFile::~TAtomicFile() {
    if (!FCommitted) Discard();
}

bool TAtomicFile::Fail(const std::string& what, int error) {
    // error comes by value, so the close and unlink in Discard cannot change it through errno.
    if (FError.empty()) FError = what + " " + FPath + ": " + std::strerror(error);
    Discard();
    return false;
}

void TAtomicFile::Discard() {
    if (FBuf) FBuf->Detach();
    if (FStream) FStream->setstate(std::ios::badbit);
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (!FTempPath.empty()) {
        ::unlink(FTempPath.c_str());
        FTempPath.clear();
    }
}

bool TAtomicFile::Open() {
    if (FFd >= 0 || FCommitted) return false;
    // mkostemp replaces the six X inside the buffer it is given, hence the writable, zero-ended
    // copy.
    std::string pattern = FPath + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FFd = ::mkostemp(name.data(), O_CLOEXEC);
    if (FFd < 0) return Fail("cannot create a temporary file for", errno);
    FTempPath = name.data();
    // The new file gets the old one's permissions, or the usual ones for a
    // new file (mkstemp makes it private).
    struct stat old {};
    mode_t mode;
    if (::stat(FPath.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // umask reports the mask only by replacing it, so it is put back at once; a mask of 022
        // gives 0666 & ~022 = 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(FFd, mode) != 0) return Fail("cannot set the permissions of", errno);
    FBuf = std::make_unique<TFdBuf>(FFd);
    std::streambuf* target = FBuf.get();
    if (FMode == TFileMode::Text) {
        FTextBuf = std::make_unique<TTextModeOutBuf>(FBuf.get());
        target = FTextBuf.get();
    }
    // Replaces the dead stream that Stream may have made earlier, so a reference taken before Open
    // must not be used after it.
    FStream = std::make_unique<std::ostream>(target);
    return true;
}

std::ostream& TAtomicFile::Stream() {
    if (!FStream) {
        // Not open: a stream that takes nothing, so callers need no check.
        FStream = std::make_unique<std::ostream>(nullptr);
        FStream->setstate(std::ios::badbit);
    }
    return *FStream;
}

bool TAtomicFile::Close() {
    if (FClosed) return true;
    if (FFd < 0 || FCommitted) {
        if (FError.empty()) FError = "cannot write " + FPath + ": not open";
        return false;
    }
    bool written = FStream->flush().good() && FBuf->Flush();
    if (!written) return Fail("cannot write", FBuf->Error() ? FBuf->Error() : EIO);
    // The sync has to precede the rename, or the target's name could point at contents not yet on
    // disk.
    if (FSync == Synced && ::fsync(FFd) != 0) return Fail("cannot write", errno);
    int fd = FFd;
    // Cleared before close, so that Discard, reached through Fail, does not close the same number
    // twice.
    FFd = -1;
    if (::close(fd) != 0) return Fail("cannot write", errno);
    FClosed = true;
    return true;
}

bool TAtomicFile::Commit() {
    if (!Close()) return false;
    if (FCommitted) {
        if (FError.empty()) FError = "cannot write " + FPath + ": not open";
        return false;
    }
    if (::rename(FTempPath.c_str(), FPath.c_str()) != 0) return Fail("cannot replace", errno);
    FTempPath.clear();
    FCommitted = true;
    FBuf->Detach();
    return true;
}
