/*
 * Reads the picture names of the block looks from XML and loads the pictures they name. The
 * collection is given its folder at creation; once its entries are read, Validate passes that
 * folder on and has the first four load head, body and feet. One failure there rejects the whole
 * collection. The getters then answer by index, with nullptr for an entry that is absent.
 */
#include "editor/windows/metas.h"

void TMetas::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("HEAD", 'H', &FHead),
        FieldString("BODY", 'B', &FBody),
        FieldString("FEET", 'F', &FFeet),
    };
    RegisterFields(rows);
}

bool TMetas::LoadPictures() {
    if (!FHead.HasValue() || !FBody.HasValue()) return false;
    // With the folder "/opt/app" and the head name "a.svg" the file is "/opt/app/METAS/a.svg".
    // Loading stops at the first failure, and pictures loaded before it stay set.
    std::string folder = FFolder + "/METAS/";
    FHeadPicture = TSvgPicture::Load(folder + FHead.Get());
    if (!FHeadPicture) return false;
    FBodyPicture = TSvgPicture::Load(folder + FBody.Get());
    if (!FBodyPicture) return false;
    if (!FFeet.HasValue()) return false;
    FFeetPicture = TSvgPicture::Load(folder + FFeet.Get());
    return FFeetPicture != nullptr;
}

TPictureHandle TMetas::GetHandle(int32_t part) const {
    switch (part) {
        case 0: return FHeadPicture;
        case 1: return FBodyPicture;
        case 2: return FFeetPicture;
        default: return nullptr;
    }
}

TMetaCollection* TMetaCollection::Create(const std::string& folder) {
    TMetaCollection* collection = Make<TMetaCollection>();
    collection->FFolder = folder;
    return collection;
}

void TMetaCollection::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldObjectList<TMetas>("METAS", 'M', &FItems),
    };
    RegisterFields(rows);
}

bool TMetaCollection::Validate() {
    // The loop below follows the list without testing for its end, so four entries must be certain
    // first.
    if (FItems.GetCount() < 4) return false;
    TListNode* node = FItems.GetFirst();
    for (int32_t index = 0; index < 4; ++index, node = node->GetNext()) {
        TMetas* metas = ObjectOf<TMetas>(node);
        // LoadPictures builds its paths from this folder, so it is set first. Entries after the
        // fourth get neither folder nor pictures.
        metas->SetFolder(FFolder);
        if (!metas->LoadPictures()) return false;
    }
    return true;
}

const TSvgPicture* TMetaCollection::GetHead(int32_t index) const {
    TMetas* metas = GetItem(index);
    return metas ? metas->GetHead() : nullptr;
}

const TSvgPicture* TMetaCollection::GetBody(int32_t index) const {
    TMetas* metas = GetItem(index);
    return metas ? metas->GetBody() : nullptr;
}

const TSvgPicture* TMetaCollection::GetFeet(int32_t index) const {
    TMetas* metas = GetItem(index);
    return metas ? metas->GetFeet() : nullptr;
}

TPictureHandle TMetaCollection::GetHandle(int32_t index, int32_t part) const {
    TMetas* metas = GetItem(index);
    return metas ? metas->GetHandle(part) : nullptr;
}
