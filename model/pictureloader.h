// Block and folder pictures are SVG files loaded by whoever can draw them
// (the Qt one beside the canvas); the model only holds the handle.
#pragma once

#include <memory>
#include <string>

// What a loader makes of a picture file; the drawing side knows the rest.
class TPicture {
  public:
    virtual ~TPicture() = default;
};

using TPictureHandle = std::shared_ptr<TPicture>;

class TPictureLoader {
  public:
    virtual ~TPictureLoader() = default;
    // nullptr when the file is missing or is no picture.
    virtual TPictureHandle Load(const std::string& path) = 0;
};

