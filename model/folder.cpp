/*
 * Fills a folder's comment and its two pictures from the records of a description. Both loaders
 * wrap their source in a TMembuf and pass it to ReadRecords, which stores texts as they come and
 * loads each picture through LoadPicture. Values read before a failing record stay in the object.
 */
#include "model/folder.h"

#include <algorithm>

#include "base/pathparts.h"
#include "model/lexer.h"
#include "model/membuf.h"
#include "model/userask.h"
#include "xml/i18n.h"
#include "xml/pathname.h"

TFolder::TFolder(std::string path, bool wholePath) : FPath(std::move(path)) {
    // Uses FPath because path has been moved from by now. A COMMENT record may replace this text
    // later.
    FComment = ShownPath(wholePath ? FPath : GetFileNamePart(FPath));
}

bool TFolder::LoadFromFile(const std::string& descriptionPath, TPictureLoader& loader) {
    TMembuf buf;
    bool read = buf.LoadFromFile(descriptionPath) != TMembuf::ldFailed &&
                ReadRecords(buf, loader);
    if (!read)
        UserAsk().NameMessage(I18N.Translate("Invalid file format"),
                              "'" + GetFileNamePart(descriptionPath) + "'", TMsgDlgType::mtWarning,
                              mbOK);
    return read;
}

bool TFolder::LoadFromText(std::string_view text, TPictureLoader& loader) {
    TMembuf buf(text);
    return ReadRecords(buf, loader);
}

bool TFolder::ReadRecords(TMembuf& buf, TPictureLoader& loader) {
    const std::string comment = Keyword("COMMENT"), metafile = Keyword("METAFILE"),
                      sMetafile = Keyword("SMETAFILE");
    // A picture that cannot be loaded ends the read with false, just as a syntax error does.
    return ReadTopRecords(buf, [&](const std::string& key) {
        if (key == comment) return ReadTextValue(buf, FComment);
        if (key == metafile)
            return ReadTextValue(buf, FPictureName) &&
                   LoadPicture(FPictureName, loader, FMetafile);
        if (key == sMetafile)
            return ReadTextValue(buf, FSPictureName) &&
                   LoadPicture(FSPictureName, loader, FSMetafile);
        return SkipUnknownValue(buf);
    });
}

bool TFolder::LoadPicture(const std::string& name, TPictureLoader& loader,
                          TPictureHandle& picture) {
    if (name.empty()) return true;
    // Stored names may use either separator.
    std::string native = name;
    std::replace(native.begin(), native.end(), '\\', '/');
    // With FPath lib, the stored name pics\a.wmf is looked up as pics/a.wmf under lib/. A failed
    // load leaves nullptr here.
    picture = loader.Load(FPath + "/" + TextToPath(native));
    return picture != nullptr;
}
