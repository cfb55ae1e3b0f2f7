#include "translator/runoutputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

TRunOutputs::TOutput* TRunOutputs::Open(const std::string& path, TFileMode mode,
                                        TResult& error) {
    auto output = std::unique_ptr<TOutput>(new TOutput(path, mode));
    if (!output->FFile.Open()) {
        error = TResult::Failure(output->FFile.Error());
        return nullptr;
    }
    FOutputs.push_back(std::move(output));
    return FOutputs.back().get();
}

TResult TRunOutputs::Close(TOutput& output) {
    if (!output.FFile.Close()) return TResult::Failure(output.FFile.Error());
    return TResult::Success();
}

TResult TRunOutputs::Commit() {
    // A rename fails on a folder only after the outputs before it are in
    // place: look first, so that the run replaces all of them or none.
    for (const auto& output : FOutputs) {
        struct stat target {};
        if (::lstat(output->FPath.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
            TResult failed =
                TResult::Failure("cannot replace " + output->FPath + ": " + std::strerror(EISDIR));
            Discard();
            return failed;
        }
    }
    for (const auto& output : FOutputs) {
        if (!output->FFile.Commit()) {
            TResult failed = TResult::Failure(output->FFile.Error());
            Discard();
            return failed;
        }
    }
    FOutputs.clear();
    return TResult::Success();
}
