/*
 * Puts the current language's folder in front of each path and looks the resource up there. Texts
 * go through the cache of patches already read, then the patch layer, then the package; atlases
 * and clips go straight to the engine's Resources. The asynchronous calls load at once and put off
 * only the delivery.
 */
#include "ui/localization/LResources.h"

#include "foundation/config/PackageAssets.h"
#include "ui/localization/Localization.h"

namespace ludo {

LResources::LResources(Resources& resources, PatchedResources* patches, Post post)
    : resources_(resources), patches_(patches), post_(std::move(post)) {}

std::string LResources::PatchName(std::string_view fullPath) {
    std::string out;
    for (char c : fullPath) {
        if (c == '/') out += "_!_";
        else out += c;
    }
    return out;
}

std::optional<std::string> LResources::LoadText(std::string_view path) {
    std::string full = Localization::ConvertAssetPath(path);
    // The check runs on the full path, before it can reach the cache, a patch or the package.
    if (!Resources::IsSafePath(full)) return std::nullopt;
    if (auto it = patched_.find(full); it != patched_.end()) return it->second;
    if (patches_) {
        if (std::optional<std::string> bundle = patches_->FindPatch(PatchName(full))) {
            // Takes the last segment: "zht/UI/InputDialog" gives "InputDialog". Without a slash,
            // rfind's npos plus 1 wraps to 0 and the whole path is used.
            std::string_view asset = std::string_view(full).substr(full.rfind('/') + 1);
            std::optional<std::string> text = patches_->ReadBundleAsset(*bundle, asset);
            // A patch that lacks its asset stands for the resource: no quiet fall back to the
            // packaged copy the patch was meant to replace.
            if (text) patched_.emplace(full, *text);
            return text;
        }
    }
    // Packaged texts are not kept in patched_, so a patch that arrives later is still found.
    return resources_.LoadTextAsset(full);
}

void LResources::LoadAsync(std::string_view path, std::function<void(std::optional<std::string>)> onDone) {
    // Read now, in the language of the call; a language change before delivery does not alter the
    // result.
    std::optional<std::string> text = LoadText(path);
    Deliver([text = std::move(text), onDone = std::move(onDone)] { onDone(text); });
}

std::shared_ptr<const Atlas> LResources::LoadAtlas(std::string_view path) {
    // A bare atlas name lives in Atlases/; with the folder in front it would read as a path.
    std::string rel = path.find('/') == std::string_view::npos ? "Atlases/" + std::string(path) : std::string(path);
    // With zht set, "Pieces" ends up as "zht/Atlases/Pieces".
    return resources_.LoadAtlas(Localization::ConvertAssetPath(rel));
}

std::shared_ptr<const AudioClip> LResources::LoadClip(std::string_view path) {
    return resources_.LoadClip(Localization::ConvertAssetPath(path));
}

std::optional<std::string> LResources::LoadStreamingAsset(std::string_view path) {
    std::string full = Localization::ConvertAssetPath(path);
    if (!Resources::IsSafePath(full)) return std::nullopt;
    return PackageAssets::ReadText(full);
}

void LResources::LoadStreamingAssetAsync(std::string_view path, std::function<void(std::optional<std::string>)> onDone) {
    std::optional<std::string> text = LoadStreamingAsset(path);
    Deliver([text = std::move(text), onDone = std::move(onDone)] { onDone(text); });
}

// Only finds the patch's file and reads nothing from it; without a patch layer there is nothing to
// find.
std::optional<std::string> LResources::ReqFile(std::string_view path) {
    if (!patches_) return std::nullopt;
    return patches_->FindPatch(PatchName(Localization::ConvertAssetPath(path)));
}

void LResources::Deliver(std::function<void()> fn) {
    // Without a post function the callback runs before the asynchronous call returns, so callers
    // must be ready for that.
    if (post_) post_(std::move(fn));
    else fn();
}

}  // namespace ludo
