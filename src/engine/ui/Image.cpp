/*
 * Holds either a picture file or an atlas sprite and turns it into a draw command. Setting one
 * source clears the other. A sprite named before there is an engine stays unresolved until
 * GetSprite looks it up. BuildCommand tries the picture first, then the sprite, then a plain
 * rectangle.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/Engine.h"
#include "foundation/log/Log.h"

namespace ludo {

void Image::SetPicture(std::string file) {
    // Must come before the assignment, since it empties picture_ too.
    ClearSprite();
    picture_ = std::move(file);
}

void Image::SetSprite(std::string atlas, std::string sprite) {
    picture_.clear();
    atlasName_ = std::move(atlas);
    spriteName_ = std::move(sprite);
    atlas_.reset();
    sprite_ = nullptr;
    resolved_ = false;
    if (GetEngine()) Resolve();
}

void Image::SetSprite(const std::shared_ptr<const Atlas>& atlas, const Sprite* sprite) {
    picture_.clear();
    atlasName_ = atlas ? atlas->Name() : std::string();
    spriteName_ = sprite ? sprite->name : std::string();
    atlas_ = atlas;
    // Without an atlas the sprite pointer is dropped, as atlas_ is what this image holds on to
    // alongside it.
    sprite_ = atlas ? sprite : nullptr;
    resolved_ = true;
}

void Image::ClearSprite() {
    picture_.clear();
    atlasName_.clear();
    spriteName_.clear();
    atlas_.reset();
    sprite_ = nullptr;
    resolved_ = true;
}

bool Image::Resolve() {
    // Set even when the lookup then fails, so a missing sprite is not searched for and logged
    // again on every draw.
    resolved_ = true;
    if (atlasName_.empty() && spriteName_.empty()) return true;
    Engine* e = GetEngine();
    if (!e) {
        // Nothing could be looked up yet, so the next GetSprite tries again.
        resolved_ = false;
        return false;
    }
    sprite_ = e->GetResources().FindSprite(atlasName_, spriteName_, &atlas_);
    // Logged here only when the atlas was found but lacks the sprite.
    if (!sprite_ && atlas_) Log::Error("sprite not found: " + atlasName_ + ":" + spriteName_ + " (" + (GetNode() ? GetNode()->Name() : "") + ")");
    if (!sprite_) atlas_.reset();
    return sprite_ != nullptr;
}

const Sprite* Image::GetSprite() {
    if (!resolved_) Resolve();
    return sprite_;
}

void Image::SetNativeSize() {
    if (const Sprite* s = GetSprite(); s && GetNode()) GetNode()->SetSize(s->size);
}

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.f, 1.f); }

bool Image::BuildCommand(DrawCommand& cmd, Engine&) {
    cmd.color = color;
    if (picture_.empty()) {
        const Sprite* s = GetSprite();
        if (!s) {
            // Named but missing sprites draw nothing; an image without a sprite is a plain rectangle.
            if (!spriteName_.empty()) return false;
            cmd.kind = DrawKind::Rect;
            return true;
        }
        cmd.atlas = atlas_.get();
        cmd.spriteRect = s->rect;
    } else {
        cmd.pictureFile = picture_;
    }
    cmd.kind = DrawKind::Sprite;
    cmd.fill = fillMethod;
    cmd.fillAmount = fillAmount_;
    cmd.fillClockwise = fillClockwise;
    // A fill method at amount 0 shows nothing, so the command is refused; with no fill method the
    // amount does not matter.
    return fillMethod == FillMethod::None || fillAmount_ > 0;
}

}  // namespace ludo
