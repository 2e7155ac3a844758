#pragma once
#include <memory>
#include <string>

#include "engine/Resources.h"
#include "engine/ui/Graphic.h"

namespace ludo {

// A sprite from an atlas, or a plain coloured rectangle when it has none.
class Image : public Graphic {
public:
    FillMethod fillMethod = FillMethod::None;
    bool fillClockwise = true;

    // Looks the sprite up now when the node is in a live scene, else on first draw. Unknown names
    // log an error and draw nothing until a valid sprite is set.
    void SetSprite(std::string atlas, std::string sprite);
    // A sprite already found in `atlas`.
    void SetSprite(const std::shared_ptr<const Atlas>& atlas, const Sprite* sprite);
    void ClearSprite();
    // Shows a whole picture file (a downloaded avatar, a generated code) instead of a sprite.
    void SetPicture(std::string file);
    const std::string& PictureFile() const { return picture_; }
    const std::string& AtlasName() const { return atlasName_; }
    const std::string& SpriteName() const { return spriteName_; }
    const Sprite* GetSprite();
    // Sets the node's size to the sprite's natural size.
    void SetNativeSize();
    // How much of the picture a fill method shows, 0..1 (kept in that range).
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

    bool BuildCommand(DrawCommand& cmd, Engine& engine) override;

protected:
    bool QuietOnActivity() const override { return IsExactly(this); }

private:
    bool Resolve();
    std::string atlasName_, spriteName_, picture_;
    std::shared_ptr<const Atlas> atlas_;
    const Sprite* sprite_ = nullptr;
    bool resolved_ = true;  // false while named but not looked up yet
    float fillAmount_ = 1;
};

}  // namespace ludo
