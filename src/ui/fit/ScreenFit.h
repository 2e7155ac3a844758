#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "foundation/host/Singleton.h"

namespace ludo {

class Node;

// Keeps the layout inside a band of aspect ratios on any screen: the rest of the screen gets edge
// bars, and a safe-area container is fitted inside the system safe area (notches, rounded corners).
// On the node that fills the root canvas; fits when it becomes active and again whenever the screen
// size changes (rotation, a resized window).
//
//   {"name": "Root", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0],
//    "components": [{"type": "ScreenFit", "GameArea": "GameArea", "SafeArea": "GameArea/SafeArea",
//                    "LeftEdge": "L", "RightEdge": "R", "TopEdge": "T", "BottomEdge": "B"}], ...}
//
// Screens lay themselves out inside GameArea and, where they must avoid notches, inside SafeArea.
// Aspects are height / width. The design size is the engine's reference resolution.
class ScreenFit : public Component, public Singleton<ScreenFit> {
public:
    Node* Canvas = nullptr;  // the engine's root canvas, set when the component enters the scene
    Vector2 Tall{1125, 2436};  // tallest aspect of the game area
    Vector2 Wide{3, 4};        // widest aspect of the game area
    bool BottomMargin = true;  // false: the safe area reaches down to the bottom edge
    Node* GameArea = nullptr;
    Node* SafeArea = nullptr;  // optional
    Node* LeftEdge = nullptr;
    Node* RightEdge = nullptr;
    Node* TopEdge = nullptr;
    Node* BottomEdge = nullptr;
    Vector2 lastSize;  // screen pixels of the last fitting

    // The outcome of fitting one screen, in canvas units (origin at the canvas centre).
    struct Fitting {
        float scale = 1;         // canvas units per screen pixel
        Vector2 canvas;          // canvas size
        Vector2 gameArea;        // centred on the canvas
        float barsTopBottom = 0;  // height of each top and bottom bar, 0: hidden
        float barsLeftRight = 0;  // width of each side bar, 0: hidden
        Rect safe;               // the safe rectangle inside the game area
        Vector2 safeScale{1, 1};  // the container's uniform scale and size
        Vector2 safeSize;
    };
    // The fitting of a w x h pixel screen with its safe area (pixels, origin bottom-left) for the
    // design size `reference`. Expects a valid configuration (Tall's aspect at least Wide's).
    Fitting Compute(Vector2 screen, Rect safeArea, Vector2 reference) const;

    void Configure(Props& props) override;
    // Fits now unless the screen is as it was at the last fitting.
    void Fit();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool Valid() const;
    void Apply(const Fitting& f);
    int listener_ = 0;
    Rect lastSafe_;
};

// Registers ScreenFit for layouts.
void RegisterScreenFit();

}  // namespace ludo
