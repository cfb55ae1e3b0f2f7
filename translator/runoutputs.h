// The files one translator run writes. Each goes to a temporary file beside
// its target; only when every pass has succeeded are they put in place, so
// a run that fails part-way leaves the outputs of the run before whole.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "translator/result.h"
#include "xml/atomicfile.h"
#include "xml/textmode.h"

class TRunOutputs {
  public:
    // One output of the run: what is written to Stream() goes to path once
    // the run commits.
    class TOutput {
      public:
        std::ostream& Stream() { return FFile.Stream(); }

      private:
        friend class TRunOutputs;
        TOutput(const std::string& path, TFileMode mode)
            : FPath(path), FFile(path, mode, TAtomicFile::Unsynced) {}
        std::string FPath;
        TAtomicFile FFile;
    };

    TRunOutputs() = default;
    TRunOutputs(const TRunOutputs&) = delete;
    TRunOutputs& operator=(const TRunOutputs&) = delete;
    // Removes the temporary files of a run that did not commit.
    ~TRunOutputs() = default;

    // A new output at path; nullptr with error naming path when its
    // temporary file cannot be created.
    TOutput* Open(const std::string& path, TFileMode mode, TResult& error);
    // Ends the writing of output; fails naming its path when the contents
    // could not be written out.
    TResult Close(TOutput& output);
    // Puts every output in place. Fails, with no output in place, when a
    // target is a folder; the temporary files are removed after a failure.
    TResult Commit();
    // Removes the temporary files: the run failed.
    void Discard() { FOutputs.clear(); }

  private:
    std::vector<std::unique_ptr<TOutput>> FOutputs;
};
