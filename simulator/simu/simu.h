// dravex's link to the simulation engine: framed text requests on one pipe,
// replies on the other, and the project and cycle models they refer to.
#pragma once

#include <chrono>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "simulator/simu/algoblock.h"
#include "simulator/simu/enginestream.h"
#include "simulator/simu/identityindex.h"
#include "simulator/simu/listitem.h"
#include "simulator/simu/pars.h"
#include "xml/ptrlist.h"

namespace simu {

// The frame tokens of the protocol; on the wire "<<" and three capitals,
// then ";".
enum TEngineToken : int32_t {
    etNone = -1,
    etCom = 0,
    etObj = 1,
    etIde = 2,
    etCnt = 3,
    etArg = 4,
    etDat = 5,
    etSuc = 6,
    etFlr = 7,
};

// The next token: text up to a "<" is passed over, then five characters
// (stopping before a ";", which then stays) and the one closing them.
// etNone at the end or for anything that is no token.
TEngineToken ReadReplyToken(std::istream& in);
bool IsSuccessReply(std::istream& in);

// Longest GET word kept; the rest of a longer one is read and dropped.
constexpr size_t kReplyWordLimit = 99;

// The word of a GET reply: blanks passed over, then the characters up to a
// blank, a line end, "<" or the end of what has arrived. false when the
// input ended before any character came.
bool ReadReplyWord(std::istream& in, std::string* word);

// One document read and mapped onto a new block tree; nullptr when it is not
// a complete document or the mapping refuses it. error, when given, is one
// line about source: where the document broke off, or what was refused.
std::unique_ptr<TAlgoBlock> ReadModel(std::istream& in, std::string* error = nullptr,
                                      const std::string& source = "the document");

class TSimu {
  public:
    static constexpr std::chrono::milliseconds kReplyWait{10000};

    // Requests go to requestFd, replies come from replyFd (dravex: 1 and 0);
    // both stay the caller's.
    TSimu(std::unique_ptr<TAlgoBlock> project, int requestFd, int replyFd,
          std::chrono::milliseconds replyWait = kReplyWait);
    TSimu(const TSimu&) = delete;
    TSimu& operator=(const TSimu&) = delete;

    // Never nullptr.
    TAlgoBlock* GetProjectModel() const { return FProjectModel.get(); }
    // The engine's document of the last successful step; nullptr when there
    // is none or it did not read.
    TAlgoBlock* GetCycleModel() const { return FCycleModel.get(); }
    // The word of the last successful GET; nullptr after a failed one.
    const char* GetValueText() const { return FValueText.Get(); }
    // Not owned: the blocks of the project that have a watch list, each
    // before its children.
    const TPtrList& GetWatchGroups() const { return FWatchGroups; }
    // The first watch group named exactly so; nullptr when none.
    TAlgoBlock* FindWatchGroup(const char* name) const;

    // One step. false when the engine did not answer with success or went
    // away during its document; a document that does not read leaves no
    // cycle model and still counts as a step.
    bool Cycle();
    // In the cycle model, or in the project model while there is none;
    // nullptr when the block or its parameter is missing.
    TPars* FindParameter(int32_t blockId, int32_t parId);
    // On success the found parameter takes value. false when the engine
    // refused, the link has ended, or value would break the request's frame
    // (a "<" or a line end).
    bool SetPar(int32_t blockId, int32_t parId, const char* value);
    // SetPar of the item's parameter with the separators of a TIME (":") or
    // DATE ("/") removed.
    bool SetItemValue(const TListItem& item, const char* value);
    // Sends the negation of a BOOL item's value; false when the item is no
    // BOOL, its parameter is missing or SetItemValue fails.
    bool ToggleItem(const TListItem& item);
    // nullptr when not found or without value.
    const char* GetParameterValue(int32_t blockId, int32_t parId);
    // The parameter's value formatted for the item, in place; nullptr when
    // not found or without value.
    const char* GetItemText(const TListItem& item);
    // value is sent upper-cased, SIMUDATE without "/", SIMUTIME without ":".
    // false as SetPar.
    bool SetVariable(const char* name, const char* value);
    // The reply word (SIMUTIME and SIMUDATE as hh:mm and dd/mm); nullptr on
    // failure.
    const char* GetVariable(const char* name);

    // Once ended, every request fails at once; EndReason says why.
    bool IsEnded() const { return FLink.IsEnded(); }
    const std::string& EndReason() const { return FLink.EndReason(); }
    bool IsTimedOut() const { return FLink.IsTimedOut(); }

  private:
    bool Request(const std::string& request);

    std::unique_ptr<TAlgoBlock> FProjectModel;
    std::unique_ptr<TAlgoBlock> FCycleModel;
    TOwnedString FValueText;
    TPtrList FWatchGroups;
    TEngineStream FLink;
    // Each model is indexed once, on its first look-up.
    TIdentityIndex FProjectIndex;
    TIdentityIndex FCycleIndex;
    bool FProjectIndexBuilt = false;
    bool FCycleIndexBuilt = false;
};

// The project read from the simulation export at path; nullptr (error says
// which file and what was refused) when it does not open or read.
std::unique_ptr<TSimu> CreateSimu(const std::string& path, std::string* error = nullptr,
                                  int requestFd = 1, int replyFd = 0,
                                  std::chrono::milliseconds replyWait = TSimu::kReplyWait);

}  // namespace simu
