/*
 * Turns resource names into files on disk and into parsed atlases, audio clip records and texts.
 * Lookups go through ResolveFile, which vets the path and takes the first existing file from the
 * ordered list made by Candidates. Atlases and clips are cached under the name asked for, texts
 * under the resolved file, and failures are not cached, so a later call tries again. Changing the
 * roots goes through ClearCache, because the same name may then mean another file.
 */
#include "engine/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/json/Json.h"
#include "foundation/log/Log.h"

#ifndef LUDO_ASSETS_DIR
// Being relative, this fallback is taken from the process's working directory.
#define LUDO_ASSETS_DIR "assets"
#endif

namespace ludo {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- Atlas

namespace {
Result<int> ReadInt(const JObjectPtr& o, const char* key, const std::string& where) {
    JTokenPtr t = o->Find(key);
    if (!t || t->Type != JType::Number) {
        return Fail(where + ": \"" + key + "\" must be a number");
    }
    double v = t->AsDouble();
    // The range test stands first so that a huge value never reaches the cast to int, which would
    // be undefined for it. The upper limit also keeps sums such as x + w in Atlas::Parse far from
    // int overflow.
    if (v < 0 || v > 1e6 || v != static_cast<double>(static_cast<int>(v))) {
        return Fail(where + ": \"" + key + "\" must be a whole number from 0");
    }
    return static_cast<int>(v);
}
}  // namespace

Result<std::shared_ptr<Atlas>> Atlas::Parse(std::string_view json, std::string name, std::string imagePath) {
    JTokenPtr root;
    try {
        root = JToken::Parse(json);
    } catch (const JsonException& ex) {
        return Fail(std::string("not JSON: ") + ex.what());
    }
    JObjectPtr o = root ? root->GetObject() : JObjectPtr();
    if (!o) {
        return Fail("the atlas must be a JSON object");
    }
    auto atlas = std::make_shared<Atlas>();
    atlas->name_ = std::move(name);
    Result<int> width = ReadInt(o, "width", "atlas");
    if (!width) return Fail(width.Error());
    Result<int> height = ReadInt(o, "height", "atlas");
    if (!height) return Fail(height.Error());
    atlas->width_ = *width;
    atlas->height_ = *height;
    atlas->ppu_ = (*o)["ppu"]->OptFloat(1);
    // Written as a negated comparison so that NaN is refused too; the sprite sizes below are
    // divided by this value.
    if (!(atlas->ppu_ > 0)) {
        return Fail("atlas: \"ppu\" must be above 0");
    }
    std::string image = (*o)["image"]->OptString(std::string_view());
    if (!image.empty()) {
        if (!Resources::IsSafePath(image)) {
            return Fail("atlas: \"image\" must be a plain relative file name");
        }
        // The named picture is looked for beside the default one: imagePath "assets/Atlases/A.png"
        // with image "B.png" gives "assets/Atlases/B.png".
        fs::path p(imagePath);
        atlas->imagePath_ = (p.parent_path() / image).string();
    } else {
        atlas->imagePath_ = std::move(imagePath);
    }
    JObjectPtr sprites = (*o)["sprites"]->GetObject();
    if (!sprites) {
        return Fail("atlas: \"sprites\" must be an object");
    }
    for (const auto& m : sprites->Members()) {
        JObjectPtr s = m.value ? m.value->GetObject() : JObjectPtr();
        std::string where = "sprite \"" + m.key + "\"";
        if (!s) {
            return Fail(where + " must be an object");
        }
        int at[4];
        const char* keys[4] = {"x", "y", "w", "h"};
        for (int i = 0; i < 4; ++i) {
            Result<int> v = ReadInt(s, keys[i], where);
            if (!v) return Fail(v.Error());
            at[i] = *v;
        }
        auto [x, y, w, h] = at;
        // Touching the edge is allowed: in an atlas 512 wide, x = 416 with w = 96 ends at 512 and
        // passes, while x = 417 fails.
        if (x + w > atlas->width_ || y + h > atlas->height_) {
            return Fail(where + " lies outside the atlas");
        }
        Sprite sp;
        sp.name = m.key;
        sp.rect = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
        sp.size = {w / atlas->ppu_, h / atlas->ppu_};
        // The index is taken before the push, when size() is the place the sprite is about to get,
        // and before sp.name is moved away. Positions are stored because pointers would break when
        // the vector grows.
        atlas->index_[sp.name] = atlas->sprites_.size();
        atlas->sprites_.push_back(std::move(sp));
    }
    return atlas;
}

// The returned pointer points into this atlas and lasts no longer than it does.
const Sprite* Atlas::Find(std::string_view sprite) const {
    auto it = index_.find(sprite);
    return it == index_.end() ? nullptr : &sprites_[it->second];
}

// ---------------------------------------------------------------- Resources

Resources::Resources() : root_(DefaultRoot()) {}

std::string Resources::DefaultRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("LUDO_ASSETS"); env && *env) return env;
    return LUDO_ASSETS_DIR;
}

void Resources::SetRoot(std::string dir) {
    root_ = std::move(dir);
    ClearCache();
}

void Resources::AddOverrideRoot(std::string dir) {
    overrides_.insert(overrides_.begin(), std::move(dir));
    ClearCache();
}

void Resources::ClearOverrideRoots() {
    overrides_.clear();
    ClearCache();
}

bool Resources::IsSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    if (path.size() > 1 && path[1] == ':') return false;
    size_t start = 0;
    // The bound is <= so that a trailing slash gets one more round: "a/" leaves start at the end,
    // the segment is empty and the path is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view seg = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

// The root is the outer order and the prefix the inner one. With override P, root R, prefix "en/"
// and fallback on, "x" gives P/en/x, P/x, R/en/x, R/x, so a plain file in an override beats a
// prefixed one in the root. The prefix is joined as it stands and must bring its own slash.
std::vector<std::string> Resources::Candidates(std::string_view path) const {
    std::vector<std::string> out;
    std::vector<const std::string*> roots;
    for (auto& o : overrides_) roots.push_back(&o);
    roots.push_back(&root_);
    for (const std::string* r : roots) {
        if (!prefix_.empty()) out.push_back(*r + "/" + prefix_ + std::string(path));
        if (prefix_.empty() || prefixFallback_) out.push_back(*r + "/" + std::string(path));
    }
    return out;
}

std::optional<std::string> Resources::ResolveFile(std::string_view path) const {
    // The joined form is checked as well, since the prefix could itself bring in a refused
    // segment.
    if (!IsSafePath(path) || (!prefix_.empty() && !IsSafePath(prefix_ + std::string(path)))) return std::nullopt;
    for (const std::string& c : Candidates(path)) {
        std::error_code ec;
        // With the error_code overload a file system error counts as "not here" and the search
        // goes on, where the other overload would throw.
        if (fs::is_regular_file(c, ec)) return c;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::ReadText(std::string_view path) {
    auto file = ResolveFile(path);
    if (!file) return std::nullopt;
    // The path is resolved even on a cache hit, so a new prefix that leads to another file gets
    // that file's text.
    if (auto it = texts_.find(*file); it != texts_.end()) return it->second;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    // For an empty file this sets the fail bit of ss, but not of in, and the result is an empty
    // text, not a failure.
    ss << in.rdbuf();
    if (!in && !in.eof()) return std::nullopt;
    return texts_.emplace(*file, ss.str()).first->second;
}

std::optional<std::string> Resources::LoadTextAsset(std::string_view path) {
    // Each extension is tried in all roots before the next one, so a packaged ".json" wins over an
    // override's ".txt".
    for (const char* ext : {".json", ".txt", ""}) {
        if (auto t = ReadText(std::string(path) + ext)) return t;
    }
    return std::nullopt;
}

std::shared_ptr<const Atlas> Resources::LoadAtlas(std::string_view name) {
    if (auto it = atlases_.find(name); it != atlases_.end()) return it->second;
    std::string rel = name.find('/') == std::string_view::npos ? "Atlases/" + std::string(name) + ".atlas.json" : std::string(name) + ".atlas.json";
    auto file = ResolveFile(rel);
    if (!file) {
        Log::Error("atlas not found: " + std::string(name) + " (" + rel + ")");
        return nullptr;
    }
    auto text = ReadText(rel);
    std::string base = std::string(name.substr(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1));
    // The default picture lies beside the atlas file that was found, so an atlas from an override
    // root brings its picture from there. "Sprites/diceValues" gives "diceValues.png" in that
    // folder.
    std::string image = (fs::path(*file).parent_path() / (base + ".png")).string();
    if (!text) {
        Log::Error("bad atlas " + *file + ": unreadable");
        return nullptr;
    }
    Result<std::shared_ptr<Atlas>> parsed = Atlas::Parse(*text, std::string(name), image);
    if (!parsed) {
        Log::Error("bad atlas " + *file + ": " + parsed.Error());
        return nullptr;
    }
    std::shared_ptr<Atlas> atlas = std::move(parsed).Value();
    atlases_.emplace(std::string(name), atlas);
    return atlas;
}

std::shared_ptr<const AudioClip> Resources::LoadClip(std::string_view path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    for (const char* ext : {".ogg", ".wav", ".mp3"}) {
        if (auto file = ResolveFile(std::string(path) + ext)) {
            // Only the path and file name are recorded; the audio data is not opened here.
            auto clip = std::make_shared<AudioClip>(AudioClip{std::string(path), *file});
            clips_.emplace(std::string(path), clip);
            return clip;
        }
    }
    return nullptr;
}

const Sprite* Resources::FindSprite(std::string_view atlas, std::string_view sprite, std::shared_ptr<const Atlas>* atlasOut) {
    auto a = LoadAtlas(atlas);
    // Set even when the sprite is missing, and to null when the atlas is. A caller that keeps the
    // sprite pointer past ClearCache must hold this reference, as the cache may have the only
    // other one.
    if (atlasOut) *atlasOut = a;
    return a ? a->Find(sprite) : nullptr;
}

// Drops only the cache's own references: atlases and clips held elsewhere live on with their old
// content, and the raised generation tells holders to look them up again.
void Resources::ClearCache() {
    ++generation_;
    atlases_.clear();
    clips_.clear();
    texts_.clear();
}

}  // namespace ludo
