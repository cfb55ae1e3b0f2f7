/*
 * Keeps a connection line as a linked chain of sections whose styles alternate between vertical
 * and horizontal, and hands its source, type, selection and grids on to them. AddSection gives a
 * new section these settings and then restyles the whole chain. An end is moved through the
 * outermost section, after a line of one section has been bent into three. One hook shared by all
 * lines hears when a line's source changes or a line with a source is destroyed.
 */
#include "drawing/line.h"

TLine::TLine(int32_t firstStyle) : FFirstSectionStyle(firstStyle) {
    FSections = new TLineSection(false, nullptr);
    FSections->SetOwnerLine(this);
    FSections->SetStyle(firstStyle);
}

namespace {
TLineSourceHook SourceHook = nullptr;
}  // namespace

void SetLineSourceHook(TLineSourceHook hook) { SourceHook = hook; }

TLine::~TLine() {
    // Runs before Clear, so the sections are still in place during the call.
    if (FOwner1 && SourceHook) SourceHook(this, FOwner1, nullptr);
    Clear();
}

void TLine::Clear() {
    while (FSections) RemoveSectionFromChain(FSections, FSections);
}

int32_t TLine::GetCount() const { return FSections ? FSections->GetCount() : 0; }

TLineSection* TLine::Last() const { return FSections ? FSections->LastOfChain() : nullptr; }

TLineSection* TLine::AddSection(bool atEnd) {
    TLineSection* section;
    if (!FSections) {
        section = FSections = new TLineSection(FSelected, FOwner1);
    } else {
        section = FSections->Insert(atEnd);
        if (!atEnd) FSections = section;
    }
    section->SetOwnerLine(this);
    section->SetType(FType);
    section->SetOwner(FOwner1);
    section->SetMatrix(FMatrix);
    section->SetPrintMatrix(FPrintMatrix);
    // A section added in front shifts the others by one place, so the styles are dealt out again
    // from the head: vertical, horizontal becomes vertical, horizontal, vertical, and the old
    // first section turns horizontal.
    SetFirstSectionStyle(FFirstSectionStyle);
    return section;
}

void TLine::SetOwner1(TPars* source) {
    // Called before FOwner1 changes, so the line still holds the old source during the call.
    // Setting the same source again skips the hook but still updates the sections.
    if (source != FOwner1 && SourceHook) SourceHook(this, FOwner1, source);
    FOwner1 = source;
    for (TLineSection* s = FSections; s; s = s->GetNext()) s->SetOwner(source);
    // A second pass, so that no section updates its segments while others still carry the old
    // source.
    for (TLineSection* s = FSections; s; s = s->GetNext()) s->UpdateSegments();
}

void TLine::SetSelected(bool selected) {
    FSelected = selected;
    for (TLineSection* s = FSections; s; s = s->GetNext()) s->SetSelected(selected);
}

void TLine::SetType(int32_t type) {
    FType = type;
    for (TLineSection* s = FSections; s; s = s->GetNext()) s->SetType(type);
    for (TLineSection* s = FSections; s; s = s->GetNext()) s->UpdateSegments();
}

void TLine::SetFirstSectionStyle(int32_t style) {
    FFirstSectionStyle = style;
    int32_t other = style == ssVertical ? ssHorizontal : ssVertical;
    bool even = true;
    for (TLineSection* s = FSections; s; s = s->GetNext(), even = !even)
        s->SetStyle(even ? style : other);
}

void TLine::SetMatrix(TDispersedMatrix* grid) {
    FMatrix = grid;
    for (TLineSection* s = FSections; s; s = s->GetNext()) s->SetMatrix(grid);
}

void TLine::SetPrintMatrix(TDispersedMatrix* grid) {
    FPrintMatrix = grid;
    for (TLineSection* s = FSections; s; s = s->GetNext()) s->SetPrintMatrix(grid);
}

int32_t TLine::GetX0() const { return FSections ? FSections->GetX0() : 0; }
int32_t TLine::GetY0() const { return FSections ? FSections->GetY0() : 0; }
int32_t TLine::GetX1() const { return FSections ? Last()->GetX1() : 0; }
int32_t TLine::GetY1() const { return FSections ? Last()->GetY1() : 0; }

void TLine::SetEnd(bool atEnd, bool y, int32_t value) {
    if (!FSections) return;
    if (!FSections->GetNext()) {
        TLineSection* old = FSections;
        int32_t x0 = atEnd ? old->GetX1() : old->GetX0();
        int32_t y0 = atEnd ? old->GetY1() : old->GetY0();
        // Two sections are added, not one, so that the old one lands on place 0 or 2 and keeps the
        // first style: a horizontal line becomes horizontal, vertical, horizontal.
        if (value != (y ? y0 : x0)) {
            // Bent in the middle first, so that the end can move either way
            // and the line stays made of straight pieces. The new sections
            // sit exactly on the old end, which a move by a few units may
            // have taken off the grid.
            for (int i = 0; i < 2; ++i) AddSection(atEnd)->SetPoints(x0, y0, x0, y0);
            if (atEnd)
                old->MoveEndToMiddle();
            else
                old->MoveStartToMiddle();
        }
    }
    // Looked up after the bend, since the outermost section may be a new one.
    TLineSection* section = atEnd ? Last() : FSections;
    if (atEnd)
        y ? section->SetY1(value) : section->SetX1(value);
    else
        y ? section->SetY0(value) : section->SetX0(value);
}

void TLine::RemoveEmptySections() {
    if (FSections) FSections->RemoveEmpty();
}

TLineSection* TLine::FindSectionAt(int32_t x, int32_t y, int32_t& flags) const {
    flags = 0;
    for (TLineSection* s = FSections; s; s = s->GetNext())
        if (s->HitTest(x, y, flags)) return s;
    return nullptr;
}

void TLine::CopySections(const TLine& other) {
    // Cut down to one section, then grown by one for each of the other's after its first: three
    // there mean two added here.
    if (!FSections) AddSection(true);
    while (FSections->GetNext()) RemoveSectionFromChain(Last(), FSections);
    for (TLineSection* from = other.FSections ? other.FSections->GetNext() : nullptr; from;
         from = from->GetNext())
        AddSection(true);
    // The copied ends only make a line with the styles they were made for.
    SetFirstSectionStyle(other.FFirstSectionStyle);
    TLineSection* section = FSections;
    // The chain now has a section for each of the other's, so section is not null while from runs.
    // This line keeps its own source, type, selection and grids.
    for (TLineSection* from = other.FSections; from; from = from->GetNext()) {
        section->CopyEnds(*from);
        section = section->GetNext();
    }
}
