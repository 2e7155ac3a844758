#include "app/shell/SampleScreen.h"

#include <array>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/UI.h"
#include "foundation/json/JToken.h"
#include "foundation/json/JsonException.h"
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"

namespace ludo {
namespace {

constexpr float kBoardSize = 1050;
constexpr float kCell = kBoardSize / 15;
constexpr double kRollSeconds = 0.7;

// Seat 0's way round the board as cells (x, y): steps 1 to 57, from the start square to the finish.
constexpr int kTrack[58] = {6,   22,  38,  54,  70,  86,  101, 100, 99,  98,  97,  96,  112, 128, 129,
                            130, 131, 132, 133, 150, 166, 182, 198, 214, 230, 231, 232, 216, 200, 184,
                            168, 152, 137, 138, 139, 140, 141, 142, 126, 110, 109, 108, 107, 106, 105,
                            88,  72,  56,  40,  24,  8,   7,   23,  39,  55,  71,  87,  103};

const char* kPieceSprites[4] = {"r1", "g1", "y1", "b1"};
const char* kPanelSprites[4] = {"g_headback", "g_headback1", "g_headback2", "g_headback3"};
const Color kPlayerColours[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 235 / 255.f, 4 / 255.f, 1}, {0, 0, 1, 1}};
// Base corners of the colours on the board picture (cells), red top left, then round the seats.
const int kBaseCorner[4][2] = {{0, 0}, {0, 9}, {9, 9}, {9, 0}};

Vector3 CellPosition(int x, int y) {
    return {-kBoardSize / 2 + kCell / 2 + kCell * x, kBoardSize / 2 - kCell / 2 - kCell * y, 0};
}

Vector3 StepPosition(int step) {
    int sq = kTrack[step];
    return CellPosition(sq & 15, sq >> 4);
}

// Centre of base spot k (0..3) of a colour, on the board (spots sit at 2 and 4 cells into the base).
Vector3 BaseSpot(int colour, int k) {
    float px = (kBaseCorner[colour][0] + (k % 2 == 0 ? 2.f : 4.f)) * kCell;
    float py = (kBaseCorner[colour][1] + (k < 2 ? 2.f : 4.f)) * kCell;
    return {-kBoardSize / 2 + px, kBoardSize / 2 - py, 0};
}

std::string Fill(std::string pattern, const std::string& value) {
    auto at = pattern.find("{0}");
    if (at != std::string::npos) pattern.replace(at, 3, value);
    return pattern;
}

}  // namespace

struct SampleScreen::Parts {
    Engine* engine = nullptr;
    NodeRef root;
    NodeRef walker;
    NodeRef dieIdle, dieRoll, dieValue;
    Image* dieValueImage = nullptr;
    Text* rolledText = nullptr;
    Text* rolledZhText = nullptr;
    Image* timer = nullptr;
    Image* emoji = nullptr;
    std::shared_ptr<AudioSource> sfx, music;
    std::string rolledPattern, rolledZhPattern;
    int walkerStep = 1;
    int lastRoll = 0;
    int emojiIndex = 1;
    bool rolling = false;
    bool moving = false;

    Node* Add(const std::string& name, Node* parent, Vector2 pos, Vector2 size) {
        Node* n = engine->CreateNode(name, parent);
        n->SetSize(size);
        n->SetAnchoredPosition(pos);
        return n;
    }
    Image* AddImage(const std::string& name, Node* parent, Vector2 pos, Vector2 size, const char* atlas, const std::string& sprite) {
        Node* n = Add(name, parent, pos, size);
        Image* img = n->AddComponent<Image>();
        if (atlas) img->SetSprite(atlas, sprite);
        img->raycastTarget = false;
        return img;
    }
    Text* AddText(const std::string& name, Node* parent, Vector2 pos, Vector2 size, const std::string& text, float fontSize,
                  Color colour = Color::White(), TextAlign align = TextAlign::MiddleCenter) {
        Node* n = Add(name, parent, pos, size);
        Text* t = n->AddComponent<Text>();
        t->SetText(text);
        t->SetFontSize(fontSize);
        t->color = colour;
        t->align = align;
        return t;
    }
    void Play(const char* clipPath) {
        if (!sfx) return;
        if (auto clip = engine->GetResources().LoadClip(clipPath)) sfx->PlayOneShot(*clip);
    }
    void HopTo(int target);
};

SampleScreen::SampleScreen() : p_(std::make_unique<Parts>()) {}
SampleScreen::~SampleScreen() {
    if (p_ && p_->music) p_->music->Stop();
    if (Node* r = p_ ? p_->root.Get() : nullptr) r->Destroy();
}

Node* SampleScreen::Root() const { return p_->root.Get(); }
int SampleScreen::LastRoll() const { return p_->lastRoll; }
bool SampleScreen::Rolling() const { return p_->rolling || p_->moving; }

std::unique_ptr<SampleScreen> SampleScreen::Create(Engine& engine) {
    auto text = engine.GetResources().LoadTextAsset("UI/SampleScreen");
    if (!text) {
        Log::Error("[Sample] layout UI/SampleScreen is missing");
        return nullptr;
    }
    JTokenPtr layout;
    try {
        layout = JToken::Parse(*text);
    } catch (const JsonException& e) {
        Log::Error(std::string("[Sample] layout UI/SampleScreen is not valid: ") + e.what());
        return nullptr;
    }

    std::unique_ptr<SampleScreen> screen(new SampleScreen());
    Parts& p = *screen->p_;
    p.engine = &engine;
    p.rolledPattern = layout["rolled"]->OptString("{0}");
    p.rolledZhPattern = layout["rolledZh"]->OptString("");

    Node* root = engine.CreateNode("SampleScreen");
    root->SetAnchors({0, 0}, {1, 1});
    root->SetSizeDelta({0, 0});
    p.root = root;
    Image* back = root->AddComponent<Image>();
    back->color = Color(0.27f, 0.13f, 0.48f, 1);
    back->raycastTarget = false;

    // Top bar: counters and the title in both scripts.
    Image* coin = p.AddImage("Coin", root, {-440, 880}, {64, 67}, "Coins", "coin");
    p.AddText("Coins", coin->GetNode(), {130, 0}, {200, 60}, layout["coins"]->OptString("0"), 40, Color::White(), TextAlign::MiddleLeft);
    Image* gem = p.AddImage("Diamond", root, {-140, 880}, {64, 64}, "Coins", "diamond");
    p.AddText("Diamonds", gem->GetNode(), {110, 0}, {160, 60}, layout["diamonds"]->OptString("0"), 40, Color::White(), TextAlign::MiddleLeft);
    Image* settings = p.AddImage("Settings", root, {450, 880}, {104, 106}, "Menu", "btn_round_orange");
    p.AddImage("Icon", settings->GetNode(), {0, 4}, {56, 56}, "Menu", "icon_settings");
    p.AddText("Title", root, {0, 760}, {900, 120}, layout["title"]->OptString("Ludo"), 96, Color(1, 0.84f, 0.25f, 1));
    p.AddText("Subtitle", root, {0, 668}, {1000, 70}, layout["subtitle"]->OptString(""), 42);

    // The board with the pieces in their bases and one red piece on its way round.
    Image* boardImage = p.AddImage("Board", root, {0, 60}, {kBoardSize, kBoardSize}, "Board", "board");
    Node* board = boardImage->GetNode();
    for (int colour = 0; colour < 4; ++colour) {
        for (int k = colour == 0 ? 1 : 0; k < 4; ++k) {
            Vector3 at = BaseSpot(colour, k);
            Image* piece = p.AddImage("Piece" + std::to_string(colour * 4 + k), board, {at.x, at.y}, {60, 84}, "Pieces", kPieceSprites[colour]);
            piece->GetNode()->SetPivot({0.5f, 0.25f});
            piece->GetNode()->SetLocalPosition(at);
        }
    }
    Vector3 start = StepPosition(p.walkerStep);
    Image* ring = p.AddImage("Ring", board, {start.x, start.y}, {84, 84}, "Pieces", "ring");
    ring->color = Color(171 / 255.f, 43 / 255.f, 43 / 255.f, 1);
    engine.Tweens().Rotate(ring->GetNode(), -360, 3)->SetEase(Ease::Linear)->SetLoops(-1);
    Image* walker = p.AddImage("Walker", board, {start.x, start.y}, {60, 84}, "Pieces", "r1");
    walker->GetNode()->SetPivot({0.5f, 0.25f});
    walker->GetNode()->SetLocalPosition(start);
    p.walker = walker->GetNode();
    // The ring follows the walking piece.
    engine.Tasks().Every(ring->GetNode(), 0, [&p, ringNode = NodeRef(ring->GetNode())]() {
        if (!ringNode || !p.walker) return false;
        Vector3 at = p.walker->LocalPosition();
        ringNode->SetLocalPosition(at);
        return true;
    });

    // Player panels: background by colour, avatar inside a turn-timer ring, flag and name.
    JTokenPtr players = layout["players"];
    for (int i = 0; i < 2; ++i) {
        JTokenPtr info = players[i];
        int colour = info["colour"]->OptInt(i * 2) & 3;
        float x = i == 0 ? -270.f : 270.f;
        Image* panel = p.AddImage("Panel" + std::to_string(i), root, {x, -600}, {416, 182}, "Menu", kPanelSprites[colour]);
        Node* pn = panel->GetNode();
        p.AddImage("Avatar", pn, {-120, 4}, {124, 124}, "Avatars", std::to_string(info["avatar"]->OptInt(0)));
        Image* ringImage = p.AddImage("Timer", pn, {-120, 4}, {156, 156}, "Menu", "timer_ring");
        Color c = kPlayerColours[colour];
        ringImage->color = Color(c.r, c.g, c.b, i == 0 ? 1.f : 0.5f);
        ringImage->fillMethod = FillMethod::Radial360;
        ringImage->fillAmount = i == 0 ? 1.f : 0.f;
        if (i == 0) p.timer = ringImage;
        // White reads on every panel colour but yellow, which gets a dark brown.
        Color ink = colour == 2 ? Color(0.36f, 0.2f, 0.02f, 1) : Color::White();
        p.AddText("Name", pn, {70, 34}, {250, 56}, info["name"]->OptString(""), 36, ink);
        p.AddImage("Flag", pn, {30, -38}, {72, 54}, "Flag", std::to_string(info["flag"]->OptInt(0)));
    }
    // The timer of the player on turn runs down over 15 s and starts again.
    engine.Tweens().Float(root, 1, 0, 15, [&p](float v) {
        if (p.timer) p.timer->SetFillAmount(v);
    })->SetEase(Ease::Linear)->SetLoops(-1);
    p.AddImage("Tip", root, {-270, -470}, {60, 52}, "Menu", "turn_tip");

    // Speech bubble with an emoji over the second panel.
    Image* bubble = p.AddImage("Bubble", root, {330, -420}, {176, 122}, "Menu", "bubble");
    p.emoji = p.AddImage("Emoji", bubble->GetNode(), {0, 12}, {80, 80}, "Emoji", "1");
    engine.Tasks().Every(bubble->GetNode(), 2, [&p]() {
        if (!p.emoji) return false;
        p.emojiIndex = p.emojiIndex % 30 + 1;
        p.emoji->SetSprite("Emoji", std::to_string(p.emojiIndex));
        return true;
    });

    // The die: tap it to roll.
    Image* die = p.AddImage("Die", root, {0, -810}, {170, 170}, "Menu", "dice_idle");
    die->raycastTarget = true;
    Button* button = die->GetNode()->AddComponent<Button>();
    SampleScreen* self = screen.get();
    button->AddListener([self] { self->RollDie(); });
    p.dieIdle = die->GetNode();
    Image* rollImage = p.AddImage("DieRoll", root, {0, -810}, {160, 160}, "Sprites/diceRoll", "0");
    SpriteAnimation* anim = rollImage->GetNode()->AddComponent<SpriteAnimation>();
    SpriteAnimation::State state;
    state.name = "DiceRoll";
    state.atlas = "Sprites/diceRoll";
    state.frames = {"0", "1", "2", "3", "4", "5"};
    state.fps = 14;
    anim->states.push_back(state);
    p.dieRoll = rollImage->GetNode();
    p.dieRoll->SetActive(false);
    p.dieValueImage = p.AddImage("DieValue", root, {0, -810}, {140, 140}, "Sprites/diceValues", "6");
    p.dieValue = p.dieValueImage->GetNode();
    p.dieValue->SetActive(false);
    p.rolledText = p.AddText("Hint", root, {0, -918}, {900, 50}, layout["play"]->OptString(""), 34, Color(1, 1, 1, 0.9f));
    p.rolledZhText = p.AddText("HintZh", root, {300, -810}, {300, 50}, "", 34, Color(1, 0.84f, 0.25f, 1));

    p.sfx = engine.GetAudio().CreateSource(false);
    p.music = engine.GetAudio().CreateSource(true);
    p.music->SetVolume(0.35f);
    if (auto clip = engine.GetResources().LoadClip("Audio/music_menu")) p.music->Play(*clip);
    return screen;
}

void SampleScreen::Parts::HopTo(int target) {
    if (!walker || walkerStep >= target) {
        moving = false;
        return;
    }
    moving = true;
    int next = walkerStep + 1;
    engine->Tweens().LocalJump(walker.Get(), StepPosition(next), 30, 1, 0.22)->OnComplete([this, next, target] {
        walkerStep = next;
        Play("Audio/sfx_token_move");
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

void SampleScreen::RollDie() {
    Parts& p = *p_;
    if (p.rolling || p.moving) return;
    p.rolling = true;
    p.Play("Audio/sfx_dice_roll");
    p.dieIdle->SetActive(false);
    p.dieValue->SetActive(false);
    p.dieRoll->SetActive(true);
    if (auto* anim = p.dieRoll->GetComponent<SpriteAnimation>()) anim->Play("DiceRoll");
    int face = TimeSources::Random().Range(1, 7);
    p.engine->Tasks().After(p.root.Get(), kRollSeconds, [&p, face] {
        p.rolling = false;
        p.lastRoll = face;
        p.dieRoll->SetActive(false);
        p.dieValueImage->SetSprite("Sprites/diceValues", std::to_string(face));
        p.dieValue->SetActive(true);
        // The shown value is a tap target too, so the next roll starts from it.
        p.dieIdle->SetActive(true);
        p.dieIdle->GetComponent<Image>()->color.a = 0.01f;
        std::string n = std::to_string(face);
        p.rolledText->SetText(Fill(p.rolledPattern, n));
        p.rolledZhText->SetText(Fill(p.rolledZhPattern, n));
        int target = std::min(p.walkerStep + face, 57);
        p.HopTo(target);
    });
}

}  // namespace ludo
