#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/Backend.h"

namespace ludo {

// No window, no GPU, no sound device: for tests, tools and servers. Text is measured by a fixed
// approximation (Latin 0.5 em, wide scripts 1 em, lines 1.2 em), frames are kept as draw lists, played
// clips are recorded, and screen captures are written as plain grey PNGs of the screen size.
class HeadlessBackend : public Backend {
public:
    HeadlessBackend(int width = 1080, int height = 1920);

    void SetScreen(ScreenInfo screen) { screen_ = screen; }
    ScreenInfo GetScreen() const override { return screen_; }
    void PollEvents(std::vector<InputEvent>& out) override;
    void Push(InputEvent e) { pending_.push_back(std::move(e)); }
    Vector2 MeasureText(std::string_view text, float fontSize, float wrapWidth, float lineSpacing) override;
    void Render(const DrawList& list) override;
    // Off by default: behaviour tests read the scene, and frames stay cheap.
    bool NeedsDrawList() const override { return wantDrawList_; }
    void SetNeedsDrawList(bool want) { wantDrawList_ = want; }
    bool CaptureScreen(const std::string& pngPath) override;
    void SetTextInput(bool active) override { textInput_ = active; }
    bool TextInputActive() const { return textInput_; }

    int PlayClip(const AudioClip& clip, float volume, bool loop) override;
    void StopVoice(int voice) override;
    void SetVoiceVolume(int voice, float volume) override;
    bool IsVoicePlaying(int voice) const override;

    struct Played {
        int voice;
        std::string path;
        float volume;
        bool loop;
        bool stopped = false;
    };
    const std::vector<Played>& PlayedClips() const { return played_; }
    // A one-shot counts as ended this long after it started (game time is not known here: frames).
    void SetOneShotFrames(int frames) { oneShotFrames_ = frames; }
    void ClearPlayed() { played_.clear(); }

    uint64_t FramesRendered() const { return frames_; }
    // The list handed to the last Render (current only with SetNeedsDrawList(true)).
    const DrawList* LastFrame() const { return last_; }

private:
    ScreenInfo screen_;
    std::vector<InputEvent> pending_;
    std::vector<std::string> captures_;
    bool textInput_ = false;
    bool wantDrawList_ = false;
    uint64_t frames_ = 0;
    const DrawList* last_ = nullptr;
    std::vector<Played> played_;
    std::map<int, uint64_t> voiceStart_;
    int nextVoice_ = 0;
    int oneShotFrames_ = 30;
};

// Writes a w x h PNG filled with one grey level; false on an I/O error.
bool WriteGreyPng(const std::string& path, int width, int height, unsigned char grey);

}  // namespace ludo
