#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Resources.h"

namespace ludo {

// What the update layer offers for downloaded patches. A patch of a resource is a bundle file named
// after the resource's full path with every "/" as "_!_" ("zht_!_UI_!_InputDialog"); the asset in
// it is named by the path's last segment ("InputDialog").
class PatchedResources {
public:
    virtual ~PatchedResources() = default;
    // The downloaded file registered under `patchName`, or nothing.
    virtual std::optional<std::string> FindPatch(std::string_view patchName) = 0;
    // The asset `assetName` read out of the bundle file (opened and released here); nothing when
    // the bundle lacks it or cannot be read.
    virtual std::optional<std::string> ReadBundleAsset(const std::string& bundleFile, std::string_view assetName) = 0;
};

// Resources of the current language: every path is given without the language folder and looked
// up at Localization::ConvertAssetPath(path) only, first among patches, then in the package. There
// is no fallback to another language or to the unprefixed path: a missing localised resource is
// missing. The engine's Resources must have no prefix of its own (LResources adds the folder).
class LResources {
public:
    // How LoadAsync delivers "later" (the frame loop's next turn); none: at once.
    using Post = std::function<void(std::function<void()>)>;
    explicit LResources(Resources& resources, PatchedResources* patches = nullptr, Post post = {});

    // "zht/UI/InputDialog" -> "zht_!_UI_!_InputDialog".
    static std::string PatchName(std::string_view fullPath);

    // A text resource ("<path>.json", "<path>.txt" or the exact path); nothing when missing.
    std::optional<std::string> LoadText(std::string_view path);
    void LoadAsync(std::string_view path, std::function<void(std::optional<std::string>)> onDone);
    // Atlases ("Pieces" as Atlases/Pieces, or a path) and sound clips come from the package (patch
    // bundles carry text resources).
    std::shared_ptr<const Atlas> LoadAtlas(std::string_view path);
    std::shared_ptr<const AudioClip> LoadClip(std::string_view path);
    // By kind: Load<std::string> (text, also plain Load), Load<Atlas>, Load<AudioClip>.
    std::optional<std::string> Load(std::string_view path) { return LoadText(path); }
    template <class T>
    auto Load(std::string_view path) {
        if constexpr (std::is_same_v<T, Atlas>) {
            return LoadAtlas(path);
        } else if constexpr (std::is_same_v<T, AudioClip>) {
            return LoadClip(path);
        } else {
            static_assert(std::is_same_v<T, std::string>, "LResources loads texts, atlases and clips");
            return LoadText(path);
        }
    }

    // A read-only packaged file at the language path, its downloaded replacement first.
    std::optional<std::string> LoadStreamingAsset(std::string_view path);
    void LoadStreamingAssetAsync(std::string_view path, std::function<void(std::optional<std::string>)> onDone);

    // The downloaded patch file for the localised path, or nothing.
    std::optional<std::string> ReqFile(std::string_view path);

    void SetPatches(PatchedResources* patches) { patches_ = patches; }
    // Forgets what was read from patches (after new patches were installed).
    void ClearPatchCache() { patched_.clear(); }

private:
    void Deliver(std::function<void()> fn);
    Resources& resources_;
    PatchedResources* patches_;
    Post post_;
    std::map<std::string, std::string, std::less<>> patched_;  // by full path
};

}  // namespace ludo
