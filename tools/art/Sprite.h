#pragma once
#include <string>
#include <vector>

namespace ludo::art {

// One picture of an atlas: either an SVG document held in memory or an SVG file on disk.
// Sizes are layout units; the packer multiplies them by the atlas's pixels per unit.
struct SpriteSource {
    std::string atlas;
    std::string name;
    std::string svg;   // document text, or empty when `path` is set
    std::string path;  // file to read when `svg` is empty
    double w = 0;      // 0: take the document's own size
    double h = 0;
};

// The board, pieces, dice, buttons, panels, icons, avatars and coins, drawn as SVG documents.
std::vector<SpriteSource> DrawnSprites();

}  // namespace ludo::art
