// What several XML library tests need: a scratch folder and reading a
// document into a fresh mapped object.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "xml/xmlreader.h"

// A fresh folder below /tmp, removed with its files at the end of the test.
class TTestFolder {
  public:
    TTestFolder() {
        char pattern[] = "/tmp/tovalik-xml-XXXXXX";
        if (mkdtemp(pattern)) FPath = pattern;
    }
    ~TTestFolder() {
        for (const std::string& name : Names()) unlink(File(name).c_str());
        rmdir(FPath.c_str());
    }
    TTestFolder(const TTestFolder&) = delete;
    TTestFolder& operator=(const TTestFolder&) = delete;

    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(File(name), std::ios::binary) << bytes;
    }
    std::string Contents(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        DIR* dir = opendir(FPath.c_str());
        while (dirent* entry = dir ? readdir(dir) : nullptr)
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        if (dir) closedir(dir);
        return names;
    }

  private:
    std::string FPath;
};

template <class T>
using TObjectPtr = std::unique_ptr<T, void (*)(T*)>;

// A fresh T filled from the document; nullptr when the document or the
// mapping fails.
template <class T>
TObjectPtr<T> ReadObject(const std::string& document) {
    std::istringstream in(document);
    std::unique_ptr<TXMLElement, void (*)(TXMLElement*)> root(TXMLElement::Read(in),
                                                              TXMLElement::Free);
    TObjectPtr<T> object(T::Create(), T::Free);
    if (!root || !object->ReadElement(root.get())) return TObjectPtr<T>(nullptr, T::Free);
    return object;
}
