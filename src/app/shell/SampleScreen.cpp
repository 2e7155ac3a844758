/*
 * Shows one board screen and lets its die drive a piece along the track. Create registers the
 * behaviour, instantiates the layout and wraps the root node and its behaviour in a SampleScreen.
 * A tap, a shake or a call to SampleScreen::RollDie all end in the behaviour's RollDie, which
 * swaps the die pictures and, after a delay, shows the face and starts HopTo. HopTo then chains
 * one jump per step until the target is reached. The flags rolling and moving span that sequence
 * and turn away a second roll.
 */
#include "app/shell/SampleScreen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAnimation.h"
#include "engine/ui/Text.h"
#include "foundation/log/Log.h"
#include "game/rules/Defines.h"
#include "foundation/time/TimeSource.h"

namespace ludo {
namespace {

constexpr float kBoardSize = 1050;
constexpr float kCell = kBoardSize / 15;
constexpr double kRollSeconds = 0.7;

// Column x and row y count from the top left of a 15 x 15 grid, while the result is relative to
// the board's centre with y up. With cells of 70, cell (0, 0) gives (-490, 490) and cell (7, 7)
// gives (0, 0).
Vector3 CellPosition(int x, int y) {
    return {-kBoardSize / 2 + kCell / 2 + kCell * x, kBoardSize / 2 - kCell / 2 - kCell * y, 0};
}

Vector3 StepPosition(int step) {
    // One number holds both coordinates: the column in the low four bits, the row above them. 22
    // gives column 6 and row 1, which is position (-70, 420).
    int sq = Defines::RoadsSq[step];
    return CellPosition(sq & 15, sq >> 4);
}

// Replaces the first {0} only; a pattern without one comes back unchanged.
std::string Fill(std::string pattern, const std::string& value) {
    auto at = pattern.find("{0}");
    if (at != std::string::npos) pattern.replace(at, 3, value);
    return pattern;
}

}  // namespace

// The behaviour on the layout's root: reads its parts from the layout and runs the screen.
class SampleScreenBehaviour : public Behaviour {
public:
    NodeRef walker, ring, dieIdle, dieRoll, dieValue;
    Image* dieValueImage = nullptr;
    Text* rolledText = nullptr;
    Text* rolledZhText = nullptr;
    Image* timer = nullptr;
    Image* emoji = nullptr;
    std::shared_ptr<AudioSource> sfx, music;
    std::string rolledPattern, rolledZhPattern, musicPath;
    float musicVolume = 1;
    float lastAcceleration = 0;
    int emojiCount = 1;
    // The step the piece last landed on, from 1 (start) to 57 (home). It changes when a hop ends,
    // not when it begins.
    int walkerStep = 1;
    int lastRoll = 0;
    int emojiIndex = 1;
    // Set from the start of a roll until its face is shown; moving takes over in the same
    // callback, so no roll can slip in between.
    bool rolling = false;
    bool moving = false;

    void Configure(Props& p) override {
        walker = p.NodeAt("walker");
        ring = p.NodeAt("ring");
        dieIdle = p.NodeAt("die");
        dieRoll = p.NodeAt("dieRoll");
        dieValue = p.NodeAt("dieValue");
        dieValueImage = p.Get<Image>("dieValue");
        rolledText = p.Get<Text>("hint");
        rolledZhText = p.Get<Text>("hintZh");
        timer = p.Get<Image>("timer");
        emoji = p.Get<Image>("emoji");
        rolledPattern = p.String("rolled", "{0}");
        rolledZhPattern = p.String("rolledZh");
        musicPath = p.String("music");
        musicVolume = p.Float("musicVolume", 1);
        // At least 1, because Start takes a remainder by this count.
        emojiCount = std::max(1, p.Int("emojiCount", 1));
        // Start and RollDie follow the die references without checking them, so a missing one is
        // reported here. The texts, timer, emoji and value image are optional and tested where
        // they are used.
        if (!walker || !ring || !dieIdle || !dieRoll || !dieValue) p.Fail("the walker, ring and die parts are required");
        if (dieIdle && !dieIdle->GetComponent<Button>()) p.FailMissing("die", dieIdle.Get());
    }

    void Start() override {
        Engine& engine = *GetEngine();
        if (Button* button = dieIdle->GetComponent<Button>()) button->AddListener([this] { RollDie(); });
        // The timer of the player on turn runs down over 15 s and starts again.
        engine.Tweens().Float(GetNode(), 1, 0, 15, [this](float v) {
            if (timer) timer->SetFillAmount(v);
        })->SetEase(Ease::Linear)->SetLoops(-1);
        engine.Tasks().Every(GetNode(), 2, [this]() {
            // Cycles through 1 to emojiCount: with 3 emojis, 1 gives 2, 2 gives 3, and 3 gives 3 %
            // 3 + 1 = 1.
            emojiIndex = emojiIndex % emojiCount + 1;
            if (emoji) emoji->SetSprite("Emoji", std::to_string(emojiIndex));
            return true;
        });
        sfx = engine.GetAudio().CreateSource(false);
        music = engine.GetAudio().CreateSource(true);
        music->SetVolume(musicVolume);
        if (!musicPath.empty()) {
            if (auto clip = engine.GetResources().LoadClip(musicPath)) music->Play(*clip);
        }
    }

    // The ring under the walking piece follows it; shaking the phone rolls the die.
    void Update() override {
        if (ring && walker) ring->SetLocalPosition(walker->LocalPosition());
        float y = GetEngine()->GetInput().Acceleration().y;
        // The comparison is with the reading that last triggered a roll, not with the previous
        // frame, so small changes add up: from 0, a reading of 0.5 does nothing and a following
        // 0.9 rolls. The reference moves even when RollDie ignores the call.
        if (std::fabs(y - lastAcceleration) > 0.8f) {
            lastAcceleration = y;
            RollDie();
        }
    }

    void OnDestroy() override {
        if (music) music->Stop();
    }

    void Play(const char* clipPath) {
        if (!sfx) return;
        if (auto clip = GetEngine()->GetResources().LoadClip(clipPath)) sfx->PlayOneShot(*clip);
    }
    void HopTo(int target);
    void RollDie();
};

// behaviour is a plain pointer to a component on the root node, so the accessors test root before
// following it.
struct SampleScreen::Parts {
    NodeRef root;
    SampleScreenBehaviour* behaviour = nullptr;
};

SampleScreen::SampleScreen() : p_(std::make_unique<Parts>()) {}
SampleScreen::~SampleScreen() {
    if (Node* r = p_ ? p_->root.Get() : nullptr) r->Destroy();
}

Node* SampleScreen::Root() const { return p_->root.Get(); }
int SampleScreen::LastRoll() const { return p_->root ? p_->behaviour->lastRoll : 0; }
bool SampleScreen::Rolling() const { return p_->root && (p_->behaviour->rolling || p_->behaviour->moving); }
void SampleScreen::RollDie() {
    if (p_->root) p_->behaviour->RollDie();
}

std::unique_ptr<SampleScreen> SampleScreen::Create(Engine& engine) {
    // The layout finds its behaviour by this name, so registration has to come before Instantiate;
    // the check keeps a second Create from registering it again.
    if (!IsBehaviourRegistered("SampleScreen"))
        RegisterBehaviour("SampleScreen", [] { return std::make_unique<SampleScreenBehaviour>(); });
    Result<Node*> built = Instantiate(engine, "UI/SampleScreen");
    if (!built) return nullptr;  // Instantiate logged why
    Node* root = *built;
    auto* behaviour = root->GetComponent<SampleScreenBehaviour>();
    if (!behaviour) {
        Log::Error("[Sample] UI/SampleScreen has no SampleScreen behaviour on its root");
        // No SampleScreen owns the node yet, so it must be destroyed here or it would stay in the
        // scene.
        root->Destroy();
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<SampleScreen> screen(new SampleScreen());
    screen->p_->root = root;
    screen->p_->behaviour = behaviour;
    return screen;
}

// Moves one step per call and calls itself again when the jump completes. From step 4 with target
// 7 it lands on 5, 6 and 7; the fourth call finds 7 >= 7 and clears moving.
void SampleScreenBehaviour::HopTo(int target) {
    if (!walker || walkerStep >= target) {
        moving = false;
        return;
    }
    moving = true;
    int next = walkerStep + 1;
    GetEngine()->Tweens().LocalJump(walker.Get(), StepPosition(next), 30, 1, 0.22)->OnComplete([this, next, target] {
        walkerStep = next;
        Play("Audio/sfx_token_move");
        // The lap ends without another HopTo call, so moving has to be cleared here, or every
        // later roll would be refused.
        if (walkerStep == 57) {
            // Home: a little celebration, then back to the start square for the next lap.
            Play("Audio/sfx_end");
            walkerStep = 1;
            if (walker) walker->SetLocalPosition(StepPosition(1));
            moving = false;
            return;
        }
        HopTo(target);
    });
}

void SampleScreenBehaviour::RollDie() {
    // A second roll during the first would start another chain of hops on the same walkerStep.
    if (rolling || moving) return;
    rolling = true;
    Play("Audio/sfx_dice_roll");
    dieIdle->SetActive(false);
    dieValue->SetActive(false);
    dieRoll->SetActive(true);
    if (auto* anim = dieRoll->GetComponent<SpriteAnimation>()) anim->Play("DiceRoll");
    // The face is settled before the rolling frames end; the delayed callback merely reveals it.
    int face = TimeSources::Random().Range(1, 7);
    GetEngine()->Tasks().After(GetNode(), kRollSeconds, [this, face] {
        rolling = false;
        lastRoll = face;
        dieRoll->SetActive(false);
        if (dieValueImage) dieValueImage->SetSprite("Sprites/diceValues", std::to_string(face));
        dieValue->SetActive(true);
        // The idle die stays the tap target, nearly invisible under the shown value.
        dieIdle->SetActive(true);
        if (Image* img = dieIdle->GetComponent<Image>()) img->color.a = 0.01f;
        std::string n = std::to_string(face);
        if (rolledText) rolledText->SetText(Fill(rolledPattern, n));
        if (rolledZhText) rolledZhText->SetText(Fill(rolledZhPattern, n));
        // A roll past home is cut short: from step 55 a 6 gives min(61, 57) = 57, so the piece
        // makes two hops.
        HopTo(std::min(walkerStep + face, 57));
    });
}

}  // namespace ludo
