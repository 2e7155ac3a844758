#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"

namespace ludo {

class CanvasGroup;
class Props;
class Text;

// The tutorial's tip on the tip layer: a text box and a tap area with a pointing finger placed on
// what the tip is about. A tip with a target is answered by a tap on the tap area, which passes the
// tap on to the target (the die's button, a piece); a tip without one by a tap anywhere. The
// full-screen catcher is under every shown tip, so nothing else on the screen takes a tap while a
// tip waits for its answer. One instance, hidden when created.
class GuideTip : public Component {
public:
    static constexpr const char* UIName = "UI/GuideTip";

    CanvasGroup* canvasGroup = nullptr;
    Text* txtContent = nullptr;   // its parent is the text box
    Node* finger = nullptr;       // the tap area
    Node* goFinger = nullptr;     // the finger picture
    Node* raycast = nullptr;      // the full-screen tap catcher
    NodeRef target;               // what the tip points at, or none
    bool isClicked = false;       // the tip was answered

    // The tip instance, spawned on first use; null without a tip layer.
    static GuideTip* Ins();
    // Hides the instance if there is one.
    static void HideIns();

    void Show(const std::string& content);
    void Show(Vector3 contentPosOffset, Vector3 fingerOffset, Node* target, bool isShowFinger);
    void Show(const std::string& content, Vector3 contentPosOffset, Vector3 fingerOffset, Node* target, bool isShowFinger);
    void Hide();
    bool IsShown() const;

    void OnContentClick();
    void OnFingerClick();
    void OnSkipGuideClick();

    void Configure(Props& props) override;

protected:
    void Awake() override;
};

}  // namespace ludo
