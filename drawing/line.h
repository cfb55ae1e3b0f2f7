// A connection line: a chain of axis-parallel sections, alternately
// horizontal and vertical, from an output of one block to an input of
// another. It belongs to the parameter at which it ends (Owner2) and knows
// its source (Owner1); its cells sit in the diagram's link grid, which draws
// it, and while printing in a second one.
#pragma once

#include <cstdint>

#include "drawing/linesection.h"

class TLine;

// Told of every change of a line's source, and with newSource nullptr when
// the line goes, so that the model can find the lines leaving a parameter
// without walking the diagram. Lines drawn without a model tell nobody.
using TLineSourceHook = void (*)(TLine* line, TPars* oldSource, TPars* newSource);
void SetLineSourceHook(TLineSourceHook hook);

class TLine {
  public:
    // One section, not selected, no owners, of type 2.
    explicit TLine(int32_t firstStyle);
    ~TLine();
    TLine(const TLine&) = delete;
    TLine& operator=(const TLine&) = delete;

    TLineSection* GetSections() const { return FSections; }
    // A new section behind the last or in front of the first; the styles
    // alternate again from the first.
    TLineSection* AddSection(bool atEnd);
    // Frees every section.
    void Clear();
    int32_t GetCount() const;

    TPars* GetOwner1() const { return FOwner1; }
    TPars* GetOwner2() const { return FOwner2; }
    void SetOwner1(TPars* source);
    void SetOwner2(TPars* holder) { FOwner2 = holder; }
    bool GetSelected() const { return FSelected; }
    void SetSelected(bool selected);
    int32_t GetType() const { return FType; }
    void SetType(int32_t type);
    int32_t GetFirstSectionStyle() const { return FFirstSectionStyle; }
    void SetFirstSectionStyle(int32_t style);
    void SetMatrix(TDispersedMatrix* grid);
    void SetPrintMatrix(TDispersedMatrix* grid);
    TDispersedMatrix* GetMatrix() const { return FMatrix; }
    TDispersedMatrix* GetPrintMatrix() const { return FPrintMatrix; }

    // The start of the first section and the end of the last; 0 without sections.
    int32_t GetX0() const;
    int32_t GetY0() const;
    int32_t GetX1() const;
    int32_t GetY1() const;
    // Moving an end of a straight line first bends it in its middle.
    void SetX0(int32_t value) { SetEnd(false, false, value); }
    void SetY0(int32_t value) { SetEnd(false, true, value); }
    void SetX1(int32_t value) { SetEnd(true, false, value); }
    void SetY1(int32_t value) { SetEnd(true, true, value); }

    void RemoveEmptySections();
    // The first section under the point; nullptr when none.
    TLineSection* FindSectionAt(int32_t x, int32_t y, int32_t& flags) const;
    // As many sections as other has, with other's ends and first style.
    void CopySections(const TLine& other);

  private:
    void SetEnd(bool atEnd, bool y, int32_t value);
    TLineSection* Last() const;

    TDispersedMatrix* FMatrix = nullptr;
    TDispersedMatrix* FPrintMatrix = nullptr;
    int32_t FType = 2;
    TLineSection* FSections = nullptr;
    TPars* FOwner1 = nullptr;
    TPars* FOwner2 = nullptr;
    bool FSelected = false;
    int32_t FFirstSectionStyle;
};
