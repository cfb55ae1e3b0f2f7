// A picture loader for tests: a picture is a readable file that holds an
// <svg element; the loaded paths are kept.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/pictureloader.h"

class TTestPicture final : public TPicture {
  public:
    explicit TTestPicture(std::string path) : Path(std::move(path)) {}
    std::string Path;
};

class TTestPictureLoader final : public TPictureLoader {
  public:
    TPictureHandle Load(const std::string& path) override {
        Loaded.push_back(path);
        std::ifstream in(path, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        if (!in.is_open() || text.find("<svg") == std::string::npos) return nullptr;
        return std::make_shared<TTestPicture>(path);
    }
    std::vector<std::string> Loaded;
};
