#pragma once
// Draws what the desktop platform layer shows over the game: the house advertisement with its
// countdown and Close button, the banner, the labelled test payment with Confirm / Cancel, and short
// notices. Its texts are the packaged "UI/DesktopOverlay".
#include "engine/Node.h"

#include <functional>
#include <string>

namespace ludo {

class DesktopPlatform;
class Engine;
class Text;

class DesktopOverlay {
public:
    DesktopOverlay(Engine& engine, DesktopPlatform& desktop);
    ~DesktopOverlay();
    // Once a frame, after the platform layer's Update.
    void Update(double seconds);

private:
    std::string T(std::string_view key) const;
    Node* Layer(const char* name, int order);
    Node* Label(Node* parent, const std::string& text, float y, float width, float height, float fontSize,
                const char* name = "Label");
    Node* ButtonNode(Node* parent, const char* name, const std::string& text, float x, float y, std::function<void()> onClick);

    Engine& engine_;
    DesktopPlatform& desktop_;
    std::string texts_;
    NodeRef ad_, banner_, payment_, notice_;
    Vector2 bannerScreen_;  // the screen size the banner was last fitted to
    Text* countdown_ = nullptr;
    double noticeLeft_ = 0;
};

}  // namespace ludo
