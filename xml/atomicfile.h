// Saving a file so that it is either replaced whole or left as it was: the
// new contents go to a temporary file in the same folder, every write is
// checked, and only a complete file is renamed over the old one.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "xml/textmode.h"

class TAtomicFile {
  public:
    // Whether Commit waits until the contents are on disk. User work is
    // synced; build outputs that the next build makes again need not be.
    enum TSync { Synced, Unsynced };

    // mode Text stores every "\n" written to Stream() as CR LF.
    explicit TAtomicFile(std::string path, TFileMode mode = TFileMode::Binary,
                         TSync sync = Synced);
    // Removes the temporary file unless Commit succeeded.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // false when the temporary file cannot be created (see Error).
    bool Open();
    // Where the contents go; writes after a failure are dropped.
    std::ostream& Stream();
    // Writes the contents out and closes the temporary file, which stays
    // until Commit renames it or the object goes. false when a write or the
    // flush to disk failed; the temporary file is removed then.
    bool Close();
    // Close, then the rename. false when any step failed; the target is
    // untouched then and the temporary file removed.
    bool Commit();
    // What failed, with the path; empty while nothing has.
    const std::string& Error() const { return FError; }

  private:
    class TFdBuf;
    bool Fail(const std::string& what, int error);
    void Discard();

    std::string FPath;
    std::string FTempPath;
    TFileMode FMode;
    TSync FSync;
    int FFd = -1;
    bool FClosed = false;
    bool FCommitted = false;
    std::string FError;
    std::unique_ptr<TFdBuf> FBuf;
    std::unique_ptr<std::streambuf> FTextBuf;
    std::unique_ptr<std::ostream> FStream;
};
