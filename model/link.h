// One end of a numbered link between two parameters of one diagram. Each
// end is held by its parameter; the two ends point at each other and carry
// the same number.
#pragma once

#include <cstdint>

class TPars;

class TLink {
  public:
    // No owner, no partner, unmarked, number 0, and an identity that no other
    // end made in this process has (a 32-bit counter).
    TLink();
    TLink(const TLink&) = delete;
    TLink& operator=(const TLink&) = delete;

    // Sets whichever of the two is given; nullptr leaves that field alone.
    void Attach(TPars* owner, TLink* partner);
    TPars* GetOwner() const { return FOwner; }
    TLink* GetPartner() const { return FPartner; }
    void SetMark(bool mark) { FMark = mark; }
    bool GetMark() const { return FMark; }
    int32_t GetID() const { return FID; }
    void SetID(int32_t id) { FID = id; }
    // The partner's identity as read from a block file; 0 otherwise.
    int32_t GetPartnerID() const { return FPartnerID; }
    void SetPartnerID(int32_t id) { FPartnerID = id; }
    int32_t GetNumber() const { return FNumber; }
    void SetNumber(int32_t number) { FNumber = number; }

    // The free function of a parameter's list of ends.
    static void Free(void* link) { delete static_cast<TLink*>(link); }

  private:
    TPars* FOwner = nullptr;
    TLink* FPartner = nullptr;
    bool FMark = false;
    int32_t FID;
    int32_t FPartnerID = 0;
    int32_t FNumber = 0;
};
