#pragma once
#include "foundation/core/Result.h"
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Backend.h"
#include "engine/Math.h"

namespace ludo {

// One picture inside an atlas.
struct Sprite {
    std::string name;
    Rect rect;     // atlas pixels, top-left origin
    Vector2 size;  // natural size in layout units (pixels / ppu)
};

// A sprite atlas: "<root>/Atlases/<Name>.atlas.json" next to its picture, for example
//   {"image":"Pieces.png","width":512,"height":512,"ppu":1,
//    "sprites":{"r1":{"x":0,"y":0,"w":96,"h":96}, ...}}
// Coordinates are atlas pixels from the top-left; ppu (pixels per layout unit, default 1) gives the
// natural size w/ppu x h/ppu. Sprites keep the file's order.
class Atlas {
public:
    // Parses the JSON text.
    static Result<std::shared_ptr<Atlas>> Parse(std::string_view json, std::string name, std::string imagePath);

    const std::string& Name() const { return name_; }
    const std::string& ImagePath() const { return imagePath_; }  // file of the picture
    int Width() const { return width_; }
    int Height() const { return height_; }
    float Ppu() const { return ppu_; }
    const Sprite* Find(std::string_view sprite) const;
    const std::vector<Sprite>& Sprites() const { return sprites_; }

private:
    std::string name_, imagePath_;
    int width_ = 0, height_ = 0;
    float ppu_ = 1;
    std::vector<Sprite> sprites_;
    std::map<std::string, size_t, std::less<>> index_;
};

// Key -> text of the current language. The localisation module installs one; without it a key is shown
// as it stands.
class TextLookup {
public:
    virtual ~TextLookup() = default;
    virtual std::string Localize(std::string_view key) = 0;
};

// Packaged files by resource path ("UI/GameBoard", "Audio/click", "Config.json").
//
// A path is looked up in an ordered list of roots: roots added with AddOverrideRoot first (downloaded
// patches, newest first), then the packaged root: $LUDO_ASSETS when set, else the build's assets folder.
// With a path prefix set (the language folder, "en/") the prefixed path is tried first in every root,
// then, unless SetPrefixFallback(false), the plain path. Paths are relative, "/"-separated, without
// "." or ".." segments; anything else is refused (a downloaded layout cannot reach outside the roots).
// Loaded atlases, clips and texts are cached until ClearCache().
class Resources {
public:
    Resources();

    static std::string DefaultRoot();
    void SetRoot(std::string dir);
    const std::string& Root() const { return root_; }
    void AddOverrideRoot(std::string dir);  // searched before everything added earlier
    void ClearOverrideRoots();
    void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
    const std::string& Prefix() const { return prefix_; }
    void SetPrefixFallback(bool fallback) { prefixFallback_ = fallback; }

    static bool IsSafePath(std::string_view path);
    // The file holding `path` (exact relative file name, extension included), or nothing.
    std::optional<std::string> ResolveFile(std::string_view path) const;
    // The file's bytes, cached (ClearCache forgets them).
    std::optional<std::string> ReadText(std::string_view path);
    // A text resource: "<path>.json", "<path>.txt" or the exact path.
    std::optional<std::string> LoadTextAsset(std::string_view path);

    // "Pieces" -> Atlases/Pieces.atlas.json; a path with "/" ("Sprites/diceValues") -> <path>.atlas.json.
    // Null (and an error line) when missing or malformed.
    std::shared_ptr<const Atlas> LoadAtlas(std::string_view name);
    // "Audio/click" -> Audio/click.ogg, .wav or .mp3. Null when missing.
    std::shared_ptr<const AudioClip> LoadClip(std::string_view path);
    // A sprite given as "Atlas:sprite" or by atlas and name; null when either is missing.
    const Sprite* FindSprite(std::string_view atlas, std::string_view sprite, std::shared_ptr<const Atlas>* atlasOut = nullptr);

    void ClearCache();
    // Goes up with every ClearCache: what was looked up before may be stale after a change.
    uint64_t CacheGeneration() const { return generation_; }

private:
    std::vector<std::string> Candidates(std::string_view path) const;
    std::string root_;
    std::vector<std::string> overrides_;
    std::string prefix_;
    bool prefixFallback_ = true;
    uint64_t generation_ = 0;
    std::map<std::string, std::shared_ptr<const Atlas>, std::less<>> atlases_;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
    std::map<std::string, std::string, std::less<>> texts_;  // by resolved file
};

}  // namespace ludo
