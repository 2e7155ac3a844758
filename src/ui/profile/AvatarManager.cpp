/*
 * Resolves avatar values to pictures and puts them on images. GetAvatar() answers a number from
 * the built-in sprites; for a link it tries the two maps in memory, then the cache folder, then a
 * download, and Store() records what the last two find. SetAvatarForImage() wraps this with a
 * placeholder and a check that the image still exists when the answer comes.
 */
#include "ui/profile/AvatarManager.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/Node.h"
#include "engine/UI.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "platform/http/HttpManager.h"
#include "ui/profile/ProfileDefines.h"

namespace ludo {
namespace {

// The result names files that outlive the run, so a change to either constant would leave earlier
// downloads unfound. Bytes are read as unsigned so that those from 0x80 up are not sign-extended
// before the xor.
uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

void AvatarPicture::ApplyTo(Image& image) const {
    if (IsFile())
        image.SetPicture(file);
    else
        image.SetSprite(atlas, sprite);
}

AvatarManager& AvatarManager::Ins() {
    static AvatarManager ins;
    return ins;
}

AvatarPicture AvatarManager::Placeholder() { return {Atlas, "0", ""}; }

// For example, 7 is in Defines::Avatars and gives sprite "7", while 11 gives the placeholder.
AvatarPicture AvatarManager::BuiltIn(int number) {
    // A number the atlas does not hold (an older or newer client's avatar) shows the placeholder.
    bool known = false;
    for (int n : Defines::Avatars) known = known || n == number;
    return known ? AvatarPicture{Atlas, std::to_string(number), ""} : Placeholder();
}

// Judges by the first bytes, not the file name. A file that is missing or cannot be opened reads 0
// bytes and fails every test. WebP needs all 12 bytes: "RIFF" at the start and "WEBP" from byte 8,
// which keeps out other RIFF files such as WAV sound.
bool LooksLikePicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char b[12] = {};
    in.read(b, sizeof b);
    auto n = in.gcount();
    auto starts = [&](const char* magic, size_t len) { return size_t(n) >= len && std::equal(magic, magic + len, b); };
    return starts("\x89PNG", 4) || starts("\xFF\xD8\xFF", 3) || starts("GIF8", 4) || starts("BM", 2) ||
           (starts("RIFF", 4) && n >= 12 && std::string(b + 8, 4) == "WEBP");
}

std::string AvatarManager::CacheDir() const {
    if (!cacheDir_.empty()) return cacheDir_;
    return (std::filesystem::path(PlayerPrefs::DataDir()) / "AvatarCache").string();
}

// The name depends on the link alone, so a later run finds the file without an index. It takes 16
// hex digits and ".pic", 20 characters, which fit the buffer.
std::string AvatarManager::CachePath(const std::string& url) const {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.pic", static_cast<unsigned long long>(Fnv1a(url)));
    return (std::filesystem::path(CacheDir()) / name).string();
}

std::optional<AvatarPicture> AvatarManager::TryGetAvatar(const std::string& url) const {
    if (auto it = keepAvatars.find(url); it != keepAvatars.end()) return AvatarPicture{"", "", it->second};
    if (auto it = cleanableAvatars.find(url); it != cleanableAvatars.end()) return AvatarPicture{"", "", it->second};
    return std::nullopt;
}

void AvatarManager::Store(const std::string& url, const std::string& file, bool keep) {
    // A link already kept for the run stays there; storing it again changes nothing.
    if (keep)
        keepAvatars[url] = file;
    else if (!keepAvatars.count(url))
        cleanableAvatars[url] = file;
}

void AvatarManager::GetAvatar(const JTokenPtr& urlOrNum, std::function<void(const AvatarPicture&)> onDone, bool keep) {
    if (urlOrNum && urlOrNum->IsNumber()) {
        if (onDone) onDone(BuiltIn(urlOrNum->OptInt(0)));
        return;
    }
    if (!urlOrNum || !urlOrNum->IsString()) {
        // onDone is not called here, so a caller must not wait for it.
        Log::Error("参数只能是整数或url:" + (urlOrNum ? urlOrNum->ToString() : std::string("null")));
        return;
    }
    const std::string url = urlOrNum->AsString();
    if (auto cached = TryGetAvatar(url)) {
        if (onDone) onDone(*cached);
        return;
    }
    std::string path = CachePath(url);
    // Tests the content instead of mere existence, so a leftover file that is no picture is
    // downloaded again.
    if (LooksLikePicture(path)) {
        Store(url, path, keep);
        if (onDone) onDone(AvatarPicture{"", "", path});
        return;
    }
    // The error code form does not throw when the folder cannot be made.
    std::error_code ec;
    std::filesystem::create_directories(CacheDir(), ec);
    HttpManager::Ins().Download(
        url, path,
        [this, url, path, keep, onDone = std::move(onDone)](const std::optional<std::string>& error, const WebRequest&) {
            // A transfer can end without an error and still bring something else, such as a web
            // page. That file is removed, and nothing is stored in the maps.
            if (error || !LooksLikePicture(path)) {
                if (!error) {
                    std::error_code rm;
                    std::filesystem::remove(path, rm);
                }
                Log::Info("avatar download failed: " + url + " " + error.value_or("not a picture"));
                if (onDone) onDone(Placeholder());
                return;
            }
            Store(url, path, keep);
            if (onDone) onDone(AvatarPicture{"", "", path});
        },
        nullptr, 0);
}

void AvatarManager::SetAvatarForImage(Image* image, const JTokenPtr& urlOrNum, bool keep) {
    if (!image) return;
    // Set first because the answer may come much later, or not at all for a value that is neither
    // number nor text; the image then keeps the placeholder.
    Placeholder().ApplyTo(*image);
    NodeRef node(image->GetNode());
    GetAvatar(urlOrNum, [node, image](const AvatarPicture& pic) {
        // The image may have been destroyed while the picture downloaded.
        if (!node.IsAlive() || node.Get()->GetComponent<Image>() != image) return;
        pic.ApplyTo(*image);
    }, keep);
}

void AvatarManager::CleanAvatars() {
    // The files stay in the disk cache for the next start; only the run's references go.
    cleanableAvatars.clear();
}

}  // namespace ludo
