// The build-time art and sound tools produced what the game looks up by name.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/sdl/SdlTestSupport.h"
#include "foundation/json/JToken.h"

namespace ludo {
namespace {

// Loads the built atlases and sounds through Resources, the way a caller would, and compares them
// with names and counts written down here. Atlas pictures are also opened as pixels, so a sprite
// must lie within the picture and have something painted in it, not merely be listed. Clips are
// checked by file header and length. The flag table is read straight from the source tree and
// matched against the drawings it refers to. Numbered supplies the names of sprites that are
// simply counted, both ends included.
std::vector<std::string> Numbered(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
    return out;
}

// One atlas and what it must contain. Where exactCount equals the number of distinct names listed,
// finding them all also proves that there are no extra sprites: "0" to "246" are 247 names.
struct AtlasCase {
    const char* atlas;
    std::vector<std::string> sprites;  // names that must be there
    size_t exactCount;                 // 0: more may be there
};

TEST(AssetPipeline, AtlasesHoldEveryNamedSpriteInsideTheirPicture) {
    const std::vector<AtlasCase> cases = {
        {"Flag", Numbered(0, 246), 247},
        {"Sprites/diceValues", Numbered(1, 6), 6},
        {"Sprites/diceRoll", Numbered(0, 5), 6},
        {"Avatars", Numbered(0, 10), 11},
        {"Emoji", Numbered(1, 30), 30},
        {"Pieces", {"r1", "g1", "y1", "b1", "effect", "ring"}, 0},
        {"Menu", {"g_headback", "g_headback1", "g_headback2", "g_headback3", "timer_ring", "bubble", "dice_idle",
                  "turn_tip", "bot", "panel", "btn_round_green", "btn_green"}, 0},
        {"Coins", {"coin", "diamond", "coin10", "coin20", "coin50", "coin100", "coin200", "coin400"}, 0},
        {"Text", {"g_computer", "g_local", "g_online", "g_friends"}, 4},
        {"Board", {"board", "home_glow"}, 0},
    };
    Resources resources;
    for (const AtlasCase& c : cases) {
        SCOPED_TRACE(c.atlas);
        auto atlas = resources.LoadAtlas(c.atlas);
        // Fatal because the lines below use the atlas. The remaining atlases then go unchecked in
        // that run.
        ASSERT_TRUE(atlas) << "missing or malformed atlas";
        if (c.exactCount) {
            EXPECT_EQ(atlas->Sprites().size(), c.exactCount);
        }
        for (const std::string& name : c.sprites) EXPECT_TRUE(atlas->Find(name)) << "no sprite " << name;

        sdltest::Frame picture(atlas->ImagePath());
        ASSERT_TRUE(picture.Ok()) << atlas->ImagePath();
        // The size recorded in the atlas must be that of the real picture, otherwise rectangles
        // measured against one would miss in the other.
        EXPECT_EQ(picture.Width(), atlas->Width());
        EXPECT_EQ(picture.Height(), atlas->Height());
        for (const Sprite& s : atlas->Sprites()) {
            SCOPED_TRACE(s.name);
            const Rect& r = s.rect;
            EXPECT_GT(r.width, 0);
            EXPECT_GT(r.height, 0);
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            // An edge may touch the picture's border: x 96 with width 32 still fits a picture 128
            // wide.
            EXPECT_LE(r.x + r.width, picture.Width());
            EXPECT_LE(r.y + r.height, picture.Height());
            // A picture that failed to draw would leave its rectangle empty.
            int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
            // A pixel counts as painted with any alpha above zero, so soft shadows and glows are
            // enough.
            int painted = picture.Count(x0, y0, x0 + static_cast<int>(r.width), y0 + static_cast<int>(r.height),
                                        [](sdltest::Rgba p) { return p.a > 0; });
            EXPECT_GT(painted, 0) << "sprite is blank";
        }
    }
}

TEST(AssetPipeline, SpritesDoNotOverlap) {
    Resources resources;
    for (const char* name : {"Flag", "Menu", "Avatars", "Pieces"}) {
        auto atlas = resources.LoadAtlas(name);
        ASSERT_TRUE(atlas) << name;
        const auto& sprites = atlas->Sprites();
        // Starting j after i compares each pair once and keeps a sprite from being compared with
        // itself.
        for (size_t i = 0; i < sprites.size(); ++i) {
            for (size_t j = i + 1; j < sprites.size(); ++j) {
                const Rect& a = sprites[i].rect;
                const Rect& b = sprites[j].rect;
                // Two rectangles are apart when one ends before the other begins on either axis.
                // Sharing an edge is allowed: x 0 with width 32 and x 32 pass, as 32 <= 32.
                bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << name << ": " << sprites[i].name << " overlaps " << sprites[j].name;
            }
        }
    }
}

TEST(AssetPipeline, EveryClipIsAWaveFile) {
    Resources resources;
    for (const char* path : {"Audio/click", "Audio/sfx_dice_roll", "Audio/sfx_token_move", "Audio/sfx_end", "Audio/sfx_fly",
                             "Audio/sfx_in_home", "Audio/sfx_win", "Audio/sfx_lose", "Audio/sfx_coin", "Audio/music_menu",
                             "Audio/music_game"}) {
        SCOPED_TRACE(path);
        auto clip = resources.LoadClip(path);
        ASSERT_TRUE(clip);
        std::ifstream in(clip->file, std::ios::binary);
        // Zeroed first, so a file that cannot be opened or is too short fails the comparisons
        // below.
        char head[12] = {};
        in.read(head, sizeof head);
        EXPECT_EQ(std::string(head, 4), "RIFF");
        EXPECT_EQ(std::string(head + 8, 4), "WAVE");
        in.seekg(0, std::ios::end);
        // If the file did not open, tellg gives -1 and this fails too.
        EXPECT_GT(static_cast<long>(in.tellg()), 44 + 1000) << "clip without samples";
    }
}

TEST(AssetPipeline, FlagTableNamesAPictureForEachOf247Flags) {
    std::ifstream in(std::string(LUDO_SOURCE_DIR) + "/assets/art/flags.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    JTokenPtr table = JToken::Parse(text);
    JTokenPtr flags = table["flags"];
    // Has to hold before the loop, which indexes 247 entries.
    ASSERT_EQ(flags->AsArray()->Count(), 247);
    std::set<std::string> codes;
    for (int i = 0; i < 247; ++i) {
        std::string code = flags[i]["code"]->AsString();
        // insert reports false in second when the code is already in the set, which exposes a
        // duplicate.
        EXPECT_TRUE(codes.insert(code).second) << "flag " << code << " listed twice";
        EXPECT_TRUE(std::filesystem::exists(std::string(LUDO_SOURCE_DIR) + "/assets/third_party/flag-icons/flags/" + code + ".svg"))
            << code;
    }
}

}  // namespace
}  // namespace ludo
