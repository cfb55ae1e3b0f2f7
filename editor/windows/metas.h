// The block pictures of the diagram windows (metas.xml): head, body and feet
// of a block, one entry per look. Entries 0 and 1 are the normal and the
// selected look of device-level blocks, 2 and 3 those of every other block.
#pragma once

#include <memory>
#include <string>

#include "qtcanvas/qtcanvas.h"
#include "xml/xmlparent.h"

class TMetas : public TXMLParent {
  public:
    static TMetas* Create() { return Make<TMetas>(); }
    static void Free(TMetas* metas) { delete metas; }
    void DefineFields() override;

    // Loads the three pictures from METAS below the folder; false when a name
    // is missing or a file does not load (the pictures are then incomplete).
    bool LoadPictures();
    void SetFolder(const std::string& folder) { FFolder = folder; }

    const char* GetHeadName() const { return FHead.Get(); }
    const char* GetBodyName() const { return FBody.Get(); }
    const char* GetFeetName() const { return FFeet.Get(); }
    // nullptr until loaded.
    const TSvgPicture* GetHead() const { return FHeadPicture.get(); }
    const TSvgPicture* GetBody() const { return FBodyPicture.get(); }
    const TSvgPicture* GetFeet() const { return FFeetPicture.get(); }
    // Head 0, body 1 or feet 2 as a handle blocks keep; nullptr until loaded.
    TPictureHandle GetHandle(int32_t part) const;

  private:
    TOwnedString FHead;
    TOwnedString FBody;
    TOwnedString FFeet;
    std::shared_ptr<TSvgPicture> FHeadPicture;
    std::shared_ptr<TSvgPicture> FBodyPicture;
    std::shared_ptr<TSvgPicture> FFeetPicture;
    std::string FFolder;
};

class TMetaCollection : public TXMLParent {
  public:
    // folder: the program folder, below which METAS lies.
    static TMetaCollection* Create(const std::string& folder);
    static void Free(TMetaCollection* collection) { delete collection; }
    void DefineFields() override;
    // Loads the pictures of the first four entries; false (the read fails)
    // with fewer entries or when one of them does not load.
    bool Validate() override;

    int32_t GetCount() const { return FItems.GetCount(); }
    TMetas* GetItem(int32_t index) const { return ObjectAt<TMetas>(FItems, index); }
    // nullptr for an entry that is not there or not loaded.
    const TSvgPicture* GetHead(int32_t index) const;
    const TSvgPicture* GetBody(int32_t index) const;
    const TSvgPicture* GetFeet(int32_t index) const;
    // Head 0, body 1 or feet 2 of an entry; nullptr when it is not there.
    TPictureHandle GetHandle(int32_t index, int32_t part) const;

  private:
    TPtrList FItems;
    std::string FFolder;
};
