#pragma once
// Turns an avatar value into a picture: a number is a sprite of the "Avatars" atlas, a text is the
// link of a picture that is downloaded once into the picture cache on disk and used from there, on
// this run and the next ones.
//
//   AvatarManager::Ins().SetAvatarForImage(img, player.Avatar, /*keep=*/isMe);
//
// A failed or non-picture download gives the placeholder "0" and is tried again next time.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "foundation/json/JToken.h"

namespace ludo {

class Image;

// Either a sprite of an atlas or a picture file.
struct AvatarPicture {
    std::string atlas, sprite;
    std::string file;
    bool IsFile() const { return !file.empty(); }
    void ApplyTo(Image& image) const;
};

class AvatarManager {
public:
    static constexpr const char* Atlas = "Avatars";

    // The program's one manager.
    static AvatarManager& Ins();

    // Link -> cached picture file. Kept pictures stay for the run; CleanAvatars() empties the other map.
    std::map<std::string, std::string> keepAvatars;
    std::map<std::string, std::string> cleanableAvatars;

    // The placeholder at once, then the avatar once it is there, unless the image is gone by then.
    void SetAvatarForImage(Image* image, const JTokenPtr& urlOrNum, bool keep);
    // Numbers and known links answer at once; a link answers after its download (or at once from
    // the disk cache). Any other kind of value is logged and answers nothing.
    void GetAvatar(const JTokenPtr& urlOrNum, std::function<void(const AvatarPicture&)> onDone, bool keep);
    std::optional<AvatarPicture> TryGetAvatar(const std::string& url) const;
    void CleanAvatars();

    // Folder of downloaded pictures; by default "AvatarCache" in the settings folder.
    void SetCacheDir(std::string dir) { cacheDir_ = std::move(dir); }
    std::string CacheDir() const;
    // Where a link's picture is cached.
    std::string CachePath(const std::string& url) const;

    static AvatarPicture Placeholder();
    static AvatarPicture BuiltIn(int number);

private:
    void Store(const std::string& url, const std::string& file, bool keep);
    std::string cacheDir_;
};

// True for the start of a PNG, JPEG, GIF, BMP or WebP file: what the renderer can show.
bool LooksLikePicture(const std::string& path);

}  // namespace ludo
