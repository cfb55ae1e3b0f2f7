// A folder of the block library, with the comment it is shown under and
// the two pictures its blocks take as head pictures.
#pragma once

#include <string>
#include <string_view>

#include "model/pictureloader.h"

class TMembuf;

class TFolder {
  public:
    // Comment the folder's own name, or the whole path when wholePath.
    TFolder(std::string path, bool wholePath);
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;

    // Reads the folder description; METAFILE and SMETAFILE load their
    // pictures through loader at once. On failure the user is warned and
    // false returned (the caller then uses a plain folder).
    bool LoadFromFile(const std::string& descriptionPath, TPictureLoader& loader);
    // The records of a description text; false without the warning.
    bool LoadFromText(std::string_view text, TPictureLoader& loader);

    const std::string& GetComment() const { return FComment; }
    const std::string& GetPath() const { return FPath; }
    const std::string& GetPictureName() const { return FPictureName; }
    const std::string& GetSPictureName() const { return FSPictureName; }
    // Shared with the blocks that show them; nullptr when none.
    const TPictureHandle& GetMetafile() const { return FMetafile; }
    const TPictureHandle& GetSMetafile() const { return FSMetafile; }
    bool GetCustom() const { return FCustom; }
    void SetCustom(bool custom) { FCustom = custom; }

  private:
    bool ReadRecords(TMembuf& buf, TPictureLoader& loader);
    // An empty name loads nothing and succeeds.
    bool LoadPicture(const std::string& name, TPictureLoader& loader, TPictureHandle& picture);

    std::string FComment;
    std::string FPath;
    std::string FPictureName;
    std::string FSPictureName;
    TPictureHandle FMetafile;
    TPictureHandle FSMetafile;
    bool FCustom = false;
};
