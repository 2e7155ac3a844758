// Build-time sound generator: writes the game's effects and music loops as 16-bit WAV files.
// Everything is synthesised from fixed seeds, so every build produces the same bytes.
//
//   ludo_sfx --out DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace ludo::sfx {
namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

using Buffer = std::vector<float>;

// Small deterministic noise source; the sound must not change between builds.
class Noise {
public:
    // The shifts in Next turn a zero state into zero again, so a zero seed would give the same
    // value forever and is replaced by 1.
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    // Advances a 32-bit xorshift state and maps it onto -1..1. The sequence depends only on the
    // seed and the number of draws so far.
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ / 4294967296.0 * 2.0 - 1.0);
    }

private:
    uint32_t state_;
};

// Equal temperament around note 69 at 440 Hz: 12 steps double the frequency, so 81 gives 880 and
// 60 about 261.6.
double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

Buffer Silence(double seconds) { return Buffer(static_cast<size_t>(seconds * kRate), 0.0f); }

// Adds a part into the buffer from `at` seconds on, lengthening it with silence where the part
// runs past the end. `at` must not be negative. Sums may exceed 1 here; callers bring them back
// with Normalise.
void Mix(Buffer& into, const Buffer& part, double at, double gain = 1.0) {
    size_t start = static_cast<size_t>(at * kRate);
    if (into.size() < start + part.size()) into.resize(start + part.size(), 0.0f);
    for (size_t i = 0; i < part.size(); ++i) into[start + i] += static_cast<float>(part[i] * gain);
}

// A tone shaped by an attack and an exponential decay; `shape` picks the wave.
enum class Wave { Sine, Triangle, Square, Saw };

// Phase counts cycles, not radians, and only its fraction matters, so callers may let it grow. The
// triangle starts at its top: p = 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
double Osc(Wave w, double phase) {
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return std::sin(kTau * p);
        case Wave::Triangle: return 4.0 * std::fabs(p - 0.5) - 1.0;
        case Wave::Square: return p < 0.5 ? 0.8 : -0.8;
        case Wave::Saw: return 2.0 * p - 1.0;
    }
    return 0;
}

// An endFreq of 0 holds the pitch; otherwise it glides linearly to endFreq. The level rises to 1
// over `attack` seconds, then falls to about 37% after each further `decay` seconds.
Buffer Tone(double freq, double seconds, Wave wave, double attack, double decay, double endFreq = 0) {
    Buffer b = Silence(seconds);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = endFreq > 0 ? freq + (endFreq - freq) * (t / seconds) : freq;
        // Adding up the phase sample by sample keeps the wave continuous while f changes;
        // multiplying the current f by t would make a glide overshoot its end pitch.
        phase += f / kRate;
        double env = (t < attack ? t / attack : std::exp(-(t - attack) / decay));
        double tail = std::min(1.0, (seconds - t) / 0.01);  // no click at the end
        b[i] = static_cast<float>(Osc(wave, phase) * env * tail);
    }
    return b;
}

// A bell: a few inharmonic partials with their own decays.
Buffer Bell(double freq, double seconds) {
    Buffer b = Silence(seconds);
    // Each row holds a frequency ratio, a level and a decay time in seconds. Higher partials die
    // sooner, so the ring mellows as it fades.
    const double partials[4][3] = {{1.0, 1.0, 0.5}, {2.0, 0.5, 0.25}, {3.01, 0.25, 0.12}, {4.2, 0.12, 0.08}};
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (const auto& p : partials) v += p[1] * std::sin(kTau * freq * p[0] * t) * std::exp(-t / p[2]);
        double attack = std::min(1.0, t / 0.003);
        double tail = std::min(1.0, (seconds - t) / 0.02);  // no click where the ring is cut off
        b[i] = static_cast<float>(v * attack * tail * 0.6);
    }
    return b;
}

// Noise through a resonant band-pass whose centre moves from f0 to f1.
Buffer FilteredNoise(uint32_t seed, double seconds, double f0, double f1, double q, double attack, double decay) {
    Buffer b = Silence(seconds);
    Noise n(seed);
    double low = 0, band = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = f0 + (f1 - f0) * (t / seconds);
        // The cap at kRate / 6 = 7350 Hz limits k to 2 * sin(pi / 6) = 1, which keeps this filter
        // stable. The hats in MusicLoop ask for 9000 to 8000 Hz and so stay at the cap throughout.
        double k = 2.0 * std::sin(M_PI * std::min(f, kRate / 6.0) / kRate);
        // A larger q feeds less of the band back as damping, giving a narrower, more ringing
        // sound. The order matters: band uses this sample's high, and low uses the updated band.
        double high = n.Next() - low - band / q;
        band += k * high;
        low += k * band;
        double env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
        b[i] = static_cast<float>(band * env);
    }
    return b;
}

void Normalise(Buffer& b, double peak) {
    float max = 0;
    for (float v : b) max = std::max(max, std::fabs(v));
    // A silent or empty buffer has no peak to scale by, and dividing would yield NaN.
    if (max <= 0) return;
    for (float& v : b) v = static_cast<float>(v / max * peak);
}

bool WriteWav(const fs::path& path, const Buffer& b) {
    std::vector<int16_t> pcm(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        double v = std::clamp(static_cast<double>(b[i]), -1.0, 1.0);
        pcm[i] = static_cast<int16_t>(std::lround(v * 32767));
    }
    auto u32 = [](std::ofstream& o, uint32_t v) { for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xff)); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.put(static_cast<char>(v & 0xff)); o.put(static_cast<char>(v >> 8)); };
    fs::path tmp = path;
    // Appends to the file name itself, giving for example click.wav.tmp in the same directory, so
    // the rename stays within one file system.
    tmp += ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary);
        uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
        o.write("RIFF", 4);
        // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format
        // chunk and 8 for the data header make 36, plus the samples.
        u32(o, 36 + bytes);
        o.write("WAVEfmt ", 8);
        u32(o, 16);
        u16(o, 1);  // PCM
        u16(o, 1);  // mono
        u32(o, kRate);
        u32(o, kRate * 2);
        u16(o, 2);
        u16(o, 16);
        o.write("data", 4);
        u32(o, bytes);
        o.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(bytes));
        if (!o) {
            std::cerr << "ludo_sfx: cannot write " << path << "\n";
            return false;
        }
    }
    // The block above has closed the stream, so buffered samples are flushed before the file takes
    // its final name.
    fs::rename(tmp, path);
    return true;
}

// ---- Effects ---------------------------------------------------------------------------------

Buffer Click() {
    Buffer b = Tone(1800, 0.06, Wave::Sine, 0.001, 0.012);
    Mix(b, FilteredNoise(7, 0.02, 4000, 3000, 2, 0.0005, 0.003), 0, 0.6);
    Normalise(b, 0.7);
    return b;
}

Buffer DiceRoll() {
    Buffer b = Silence(0.72);
    Noise pick(11);
    double t = 0;
    double gap = 0.035;
    // Gaps grow by 12% per hit, like a die settling. That makes 11 hits, the last at about 0.614
    // s, and its 0.05 s still fits inside the 0.72 s buffer.
    for (int i = 0; t < 0.62; ++i) {
        // The draw lies in -1..1, so each hit gets a pitch between 900 and 2300 Hz.
        double f = 900 + (pick.Next() + 1) * 700;
        Mix(b, FilteredNoise(100 + i, 0.05, f * 2, f * 1.6, 6, 0.0008, 0.012), t, 0.9 - t);
        Mix(b, Tone(f, 0.05, Wave::Triangle, 0.0005, 0.01), t, 0.35 * (1 - t));
        t += gap;
        gap *= 1.12;
    }
    Normalise(b, 0.8);
    return b;
}

Buffer TokenMove() {
    Buffer b = Tone(880, 0.09, Wave::Sine, 0.002, 0.025, 520);
    Mix(b, FilteredNoise(21, 0.03, 2500, 1500, 3, 0.001, 0.006), 0, 0.3);
    Normalise(b, 0.65);
    return b;
}

Buffer Arpeggio(const std::vector<int>& notes, double step, double ring) {
    Buffer b;
    for (size_t i = 0; i < notes.size(); ++i) Mix(b, Bell(Note(notes[i]), ring), step * static_cast<double>(i));
    Normalise(b, 0.75);
    return b;
}

Buffer Fly() {
    Buffer b = FilteredNoise(31, 0.55, 400, 3200, 4, 0.12, 0.25);
    Mix(b, Tone(300, 0.55, Wave::Sine, 0.1, 0.3, 900), 0, 0.3);
    Normalise(b, 0.7);
    return b;
}

Buffer InHome() {
    Buffer b = Tone(Note(72), 0.14, Wave::Triangle, 0.003, 0.05);
    Mix(b, Tone(Note(67), 0.14, Wave::Triangle, 0.003, 0.05), 0.09);
    Mix(b, Tone(Note(60), 0.3, Wave::Triangle, 0.003, 0.1), 0.18);
    Normalise(b, 0.7);
    return b;
}

Buffer Win() {
    Buffer b;
    const int run[4] = {60, 64, 67, 72};
    // The four notes overlap, and the last, starting at 0.39 s, is still sounding when the chord
    // enters at 0.55 s.
    for (int i = 0; i < 4; ++i) Mix(b, Tone(Note(run[i]), 0.22, Wave::Square, 0.005, 0.12), 0.13 * i, 0.5);
    for (int n : {72, 76, 79, 84}) Mix(b, Tone(Note(n), 1.3, Wave::Square, 0.01, 0.5), 0.55, 0.3);
    for (int n : {84, 88, 91}) Mix(b, Bell(Note(n), 1.2), 0.55, 0.4);
    Normalise(b, 0.8);
    return b;
}

Buffer Lose() {
    Buffer b;
    const int run[4] = {67, 66, 65, 64};
    for (int i = 0; i < 3; ++i) Mix(b, Tone(Note(run[i]), 0.4, Wave::Saw, 0.02, 0.25), 0.38 * i, 0.4);
    Buffer last = Tone(Note(run[3]), 0.9, Wave::Saw, 0.02, 0.5);
    // A 5 Hz tremolo swings the last note's level between 0.7 and 1.3 times its normal value.
    for (size_t i = 0; i < last.size(); ++i) last[i] *= static_cast<float>(1 + 0.3 * std::sin(kTau * 5 * i / kRate));
    Mix(b, last, 1.14, 0.4);
    Normalise(b, 0.7);
    return b;
}

Buffer CoinSound() {
    Buffer b = Bell(Note(83), 0.12);
    Mix(b, Bell(Note(88), 0.45), 0.08);
    Normalise(b, 0.7);
    return b;
}

// ---- Music -----------------------------------------------------------------------------------

// One loop: a chord progression with bass, soft pad chords, a pentatonic melody and light hats.
// The loop length is a whole number of bars.
Buffer MusicLoop(uint32_t seed, double bpm, int root, const std::vector<std::vector<int>>& chords, double melodyGain) {
    double beat = 60.0 / bpm;
    int bars = static_cast<int>(chords.size());
    double length = bars * 4 * beat;
    Buffer b = Silence(length);
    Noise pick(seed);
    const int pentatonic[5] = {0, 2, 4, 7, 9};
    int degree = 2;
    for (int bar = 0; bar < bars; ++bar) {
        double start = bar * 4 * beat;
        const auto& chord = chords[bar];
        for (int n : chord) Mix(b, Tone(Note(root + n), 4 * beat - 0.02, Wave::Triangle, 0.2, 1.6), start, 0.09);
        for (int q = 0; q < 4; ++q) {
            // Chord entries are semitones above root, and the first one leads the bass. Odd beats
            // go a fifth higher: root 60 with chord {7, 11, 14} alternates 55 and 62.
            int bass = root - 12 + chord[0] + (q % 2 ? 7 : 0);
            Mix(b, Tone(Note(bass), beat * 0.9, Wave::Sine, 0.01, 0.25), start + q * beat, 0.35);
            // Eight seeds are set aside per bar and four used, so no two hats in a loop share the
            // same noise. They fall halfway between beats.
            Mix(b, FilteredNoise(seed + bar * 8 + q, 0.05, 9000, 8000, 1.5, 0.001, 0.015), start + (q + 0.5) * beat, 0.07);
        }
        for (int e = 0; e < 8; ++e) {
            // Skips roughly a third of the eighth notes. A rest uses one draw and a note two, so
            // adding or removing a draw changes the rest of the tune.
            if (pick.Next() < -0.35) continue;  // rests keep the tune light
            // Moves at most two scale steps from the previous note, within two octaves of five
            // degrees.
            degree = std::clamp(degree + static_cast<int>(std::lround(pick.Next() * 2)), 0, 9);
            // Degree 7, for example, is entry 2 of the scale one octave up: root + 12 + 4 + 12.
            int note = root + 12 + pentatonic[degree % 5] + 12 * (degree / 5);
            Mix(b, Bell(Note(note), beat * 0.8), start + e * beat * 0.5, melodyGain);
        }
    }
    // Notes ringing past the end carry on at the start, so the loop repeats without a seam.
    size_t loop = static_cast<size_t>(length * kRate);
    // Only melody bells reach past the end: the last can start half a beat before it and ring for
    // 0.8 beat. Normalise must follow, as folding raises the level at the start.
    for (size_t i = loop; i < b.size(); ++i) b[i % loop] += b[i];
    b.resize(loop);
    Normalise(b, 0.6);
    return b;
}

int Main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--out") {
        std::cerr << "usage: ludo_sfx --out DIR\n";
        return 2;
    }
    fs::path out = fs::path(argv[2]) / "Audio";
    fs::create_directories(out);
    // Holding a function rather than a buffer means each sound is built only when its turn to be
    // written comes.
    struct Clip { const char* name; std::function<Buffer()> make; };
    const std::vector<Clip> clips = {
        {"click", Click},
        {"sfx_dice_roll", DiceRoll},
        {"sfx_token_move", TokenMove},
        {"sfx_end", [] { return Arpeggio({72, 76, 79, 84}, 0.08, 0.5); }},
        {"sfx_fly", Fly},
        {"sfx_in_home", InHome},
        {"sfx_win", Win},
        {"sfx_lose", Lose},
        {"sfx_coin", CoinSound},
        {"music_menu", [] { return MusicLoop(5, 104, 60, {{0, 4, 7}, {7, 11, 14}, {9, 12, 16}, {5, 9, 12},
                                                            {0, 4, 7}, {5, 9, 12}, {7, 11, 14}, {0, 4, 7}}, 0.22); }},
        {"music_game", [] { return MusicLoop(9, 120, 57, {{0, 3, 7}, {5, 8, 12}, {7, 10, 14}, {3, 7, 10},
                                                            {0, 3, 7}, {8, 12, 15}, {7, 11, 14}, {0, 3, 7}}, 0.18); }},
    };
    bool ok = true;
    // WriteWav stands left of && so that later clips are still written after one has failed; the
    // exit code then reports the failure.
    for (const Clip& c : clips) ok = WriteWav(out / (std::string(c.name) + ".wav"), c.make()) && ok;
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace ludo::sfx

int main(int argc, char** argv) { return ludo::sfx::Main(argc, argv); }
