/*
 * Builds the game's drawn artwork as SVG text and returns it as a list of SpriteSource records.
 * DrawnSprites, at the end, calls the picture functions, and Add stores their text with an atlas,
 * a sprite name and a size. The picture functions join shapes with S, take gradients from helpers
 * such as LinearV and Radial, and wrap the result with Doc. DieBody, CoinBody, GemBody and
 * RobotHead refer to gradients by id, so a picture using them must put the matching defs string in
 * its document. SVG paints in document order, so the order of appends decides what lies in front.
 */
#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Sprite.h"

namespace ludo::art {
namespace {

// Streams any mix of texts and numbers into one string; numbers keep at most 2 decimals.
template <typename... Args>
std::string S(const Args&... args) {
    // A double is written with exactly two decimals and an int with none: 1500.0 gives "1500.00"
    // and 1500 gives "1500". Fixed notation also keeps a tiny rounding remainder of a sine or
    // cosine from appearing as an exponent. Sprite names are built here too, so numbers in them
    // must be ints.
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(2);
    (out << ... << args);
    return out.str();
}

// The pictures mostly use base for the fill, light for the lit side and dark for outlines and
// edges. The strings are not owned, so they must outlive the palette; the palettes here point at
// literals.
struct Palette {
    const char* base;
    const char* light;
    const char* dark;
    const char* pale;
};

// Colour index order everywhere in the game: red, green, yellow, blue.
const Palette kColours[4] = {
    {"#e53935", "#ff7a6b", "#9e1b17", "#ffd9d4"},
    {"#34a853", "#7ddc8e", "#1b6b31", "#d6f5dc"},
    {"#f9c318", "#ffe477", "#b98400", "#fff4c2"},
    {"#2f7de1", "#7db6ff", "#1a4c99", "#d7e8ff"},
};

// The view box and the nominal size are the same numbers, so shapes are written in the picture's
// own units whatever size the sprite is stored at. Ids count within one document, which is why
// many pictures can call their gradient 'g' without disturbing one another.
std::string Doc(double vw, double vh, const std::string& body, const std::string& defs = "") {
    return S("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 ", vw, " ", vh, "' width='", vw,
             "' height='", vh, "'><defs>", defs, "</defs>", body, "</svg>");
}

// The coordinates are fractions of the shape that uses the gradient, so it runs from that shape's
// top edge to its bottom edge whatever its size. A tall and a flat shape can share one id.
std::string LinearV(const std::string& id, const char* top, const char* bottom) {
    return S("<linearGradient id='", id, "' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='", top,
             "'/><stop offset='1' stop-color='", bottom, "'/></linearGradient>");
}

// cx and cy are fractions of the filled shape, so 0.4, 0.3 puts the light a little up and to the
// left. The radius of 0.75 reaches past the shape: from the middle, a circle's edge is at 0.5, two
// thirds of the way to the outer colour.
std::string Radial(const std::string& id, double cx, double cy, const char* inner, const char* outer) {
    return S("<radialGradient id='", id, "' cx='", cx, "' cy='", cy, "' r='0.75'><stop offset='0' stop-color='", inner,
             "'/><stop offset='1' stop-color='", outer, "'/></radialGradient>");
}

// Star with `points` points centred on (cx, cy), one point straight up.
std::string StarPath(double cx, double cy, double outer, double inner, int points = 5) {
    // Walks 2 * points corners, alternating between the outer and the inner radius, in steps of pi
    // / points. The start angle of -90 degrees is up because y grows downward. With centre (50,
    // 50), radii 36 and 19 and 6 points the path starts "M50.00,14.00 L59.50,33.55".
    std::string d = "M";
    for (int i = 0; i < 2 * points; ++i) {
        double r = (i % 2 == 0) ? outer : inner;
        double a = -M_PI / 2 + i * M_PI / points;
        // The separator goes after the corner: " L" leads to the next one and "Z" closes the path
        // after the last.
        d += S(cx + r * std::cos(a), ",", cy + r * std::sin(a), i == 2 * points - 1 ? "Z" : " L");
    }
    return d;
}

// The game shows the board mirrored top to bottom (its rows count upward): the board's marks are
// drawn so that they look the same either way.
constexpr int kBoardStarPoints = 6;

// ---- Board ----------------------------------------------------------------------------------

// Base corner of each colour in the picture as drawn (before the game turns it): red top left,
// green bottom left, yellow bottom right, blue top right, matching the seats 0..3 of a red player.
const int kBaseCorner[4][2] = {{0, 0}, {0, 9}, {9, 9}, {9, 0}};
// Cells are {column, row} on the 15 x 15 grid, indexed by colour. A row follows from the one
// before by a quarter turn, (x, y) to (y, 14 - x): red's (6, 1) gives green's (1, 8), then (8, 13)
// and (13, 6). A moved cell has to keep that turn, or the four sides stop matching.
const int kStartCell[4][2] = {{6, 1}, {1, 8}, {8, 13}, {13, 6}};
// The same quarter turn links these: (8, 2), (2, 6), (6, 12), (12, 8). The stars are drawn in one
// neutral colour, so the colour index only picks the side here.
const int kStarCell[4][2] = {{8, 2}, {2, 6}, {6, 12}, {12, 8}};

// A cell is 100 units wide. The square leaves 2 units on each side and its outline reaches 1.5 of
// them, so neighbours stay 1 unit apart. Cell (6, 1) starts at 602, 102.
std::string Cell(int x, int y, const std::string& fill) {
    return S("<rect x='", x * 100 + 2, "' y='", y * 100 + 2, "' width='96' height='96' rx='10' fill='", fill,
             "' stroke='#b8ad9c' stroke-width='3'/>");
}

// Draws on 1500 x 1500 units, 15 cells of 100. It paints from the ground up: cream ground, track
// cells, bases, coloured cells and their marks, centre, and last the rim. Coloured cells are laid
// over cream ones that are already there, so the track loop has to come first.
std::string Board() {
    std::string defs;
    std::string body;
    for (int c = 0; c < 4; ++c) {
        // The index becomes part of the id, giving base0 to base3 and spot0 to spot3. The base
        // gradient is used twice below, for the corner square and for the centre triangle of the
        // same colour.
        defs += S("<linearGradient id='base", c, "' x1='0' y1='0' x2='1' y2='1'><stop offset='0' stop-color='",
                  kColours[c].light, "'/><stop offset='1' stop-color='", kColours[c].base, "'/></linearGradient>");
        defs += Radial(S("spot", c), 0.4, 0.35, kColours[c].pale, kColours[c].light);
    }
    defs += Radial("centre", 0.5, 0.5, "#ffffff", "#f1e7d3");
    // The filter area reaches a tenth of the shape beyond it on each side, about 41 units for the
    // 408 wide yard shadow. That leaves the blur room to fade out instead of being cut off.
    defs += "<filter id='soft' x='-10%' y='-10%' width='120%' height='120%'><feGaussianBlur stdDeviation='8'/></filter>";

    // Wooden frame colour under everything, then the cream track.
    body += "<rect x='0' y='0' width='1500' height='1500' rx='36' fill='#fbf6ea'/>";
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 15; ++x) {
            // True when exactly one of column and row lies in 6 to 8. Cell (7, 2) is in an arm;
            // (7, 7) meets both conditions and belongs to the centre; (2, 2) meets neither and
            // belongs to a base. That leaves four arms of 18 cells.
            bool inArm = (x >= 6 && x <= 8) != (y >= 6 && y <= 8);
            if (inArm) body += Cell(x, y, "#fffdf8");
        }
    }
    for (int c = 0; c < 4; ++c) {
        const Palette& p = kColours[c];
        // The corner cell turned into units: green's {0, 9} becomes 0, 900. A base is 6 cells or
        // 600 units wide, and what follows is placed relative to this point.
        int bx = kBaseCorner[c][0] * 100, by = kBaseCorner[c][1] * 100;
        // Base: coloured square, a white yard with a soft shadow, four spots for the pieces.
        body += S("<rect x='", bx + 4, "' y='", by + 4, "' width='592' height='592' rx='34' fill='url(#base", c,
                  ")' stroke='", p.dark, "' stroke-width='6'/>");
        // The shadow has the yard's size but lies 12 units lower and is painted first, so it shows
        // only around the yard's edge, mostly below it.
        body += S("<rect x='", bx + 96, "' y='", by + 108, "' width='408' height='408' rx='48' fill='#000' opacity='0.22' filter='url(#soft)'/>");
        // 96 units of margin on both sides of a 408 wide yard make up the 600 of the base, so the
        // yard sits in its middle.
        body += S("<rect x='", bx + 96, "' y='", by + 96, "' width='408' height='408' rx='48' fill='#fffdf8' stroke='",
                  p.dark, "' stroke-width='4'/>");
        for (int k = 0; k < 4; ++k) {
            // k runs left to right, then down: (200, 200), (400, 200), (200, 400), (400, 400) from
            // the base's corner. The four spots lie evenly around the middle of the base at 300.
            int sx = bx + (k % 2 == 0 ? 200 : 400), sy = by + (k < 2 ? 200 : 400);
            body += S("<circle cx='", sx, "' cy='", sy + 5, "' r='66' fill='#000' opacity='0.15'/>");
            body += S("<circle cx='", sx, "' cy='", sy, "' r='66' fill='url(#spot", c, ")' stroke='", p.base,
                      "' stroke-width='8'/>");
            body += S("<circle cx='", sx, "' cy='", sy, "' r='38' fill='none' stroke='", p.base,
                      "' stroke-width='4' opacity='0.45'/>");
        }
    }
    // Home columns (five cells each) and the start squares in the owner's colour.
    for (int i = 1; i <= 5; ++i) {
        body += Cell(7, i, kColours[0].base);
        body += Cell(i, 7, kColours[1].base);
        // 14 - i counts inward from the far edge: i = 1 is row 13 and i = 5 is row 9, the last one
        // before the centre. Rows 0 and 14 stay cream and carry the arrows.
        body += Cell(7, 14 - i, kColours[2].base);
        body += Cell(14 - i, 7, kColours[3].base);
    }
    for (int c = 0; c < 4; ++c) {
        int x = kStartCell[c][0], y = kStartCell[c][1];
        body += Cell(x, y, kColours[c].base);
        // Adding 50 moves from the cell's corner to its middle. A six-pointed star has a point
        // straight up and one straight down, so turning the picture top to bottom leaves it
        // unchanged; five points would end up standing on one.
        body += S("<path d='", StarPath(x * 100 + 50, y * 100 + 50, 36, 19, kBoardStarPoints),
                  "' fill='#ffffff' stroke='#ffffff' stroke-width='3' stroke-linejoin='round' opacity='0.95'/>");
        int sx = kStarCell[c][0], sy = kStarCell[c][1];
        body += S("<path d='", StarPath(sx * 100 + 50, sy * 100 + 50, 36, 19, kBoardStarPoints),
                  "' fill='#d8cdb8' stroke='#a89a82' stroke-width='4' stroke-linejoin='round'/>");
    }
    // Arrows at the end of each arm, pointing into the home column of its colour.
    const struct { int x, y; double angle; } arrows[4] = {{7, 0, 90}, {0, 7, 0}, {7, 14, 270}, {14, 7, 180}};
    for (int c = 0; c < 4; ++c) {
        double cx = arrows[c].x * 100 + 50, cy = arrows[c].y * 100 + 50;
        // The arrow is drawn around the origin pointing right, then rotated, then moved to the
        // cell's middle. Positive angles turn clockwise on screen, so red's 90 at the top points
        // down and yellow's 270 at the bottom points up.
        body += S("<g transform='translate(", cx, " ", cy, ") rotate(", arrows[c].angle, ")'>",
                  "<path d='M-26,-24 L22,0 L-26,24 L-14,0 Z' fill='", kColours[c].base, "' stroke='", kColours[c].dark,
                  "' stroke-width='3' stroke-linejoin='round'/></g>");
    }
    // Centre: four triangles pointing at the finish cells (top red, left green, bottom yellow, right blue).
    const char* tri[4] = {"600,600 900,600 750,750", "600,600 600,900 750,750", "600,900 900,900 750,750",
                          "900,600 900,900 750,750"};
    body += "<rect x='600' y='600' width='300' height='300' fill='url(#centre)'/>";
    // The triangles are listed in colour order and share the point 750, 750, the middle of the 3 x
    // 3 cells from 600 to 900.
    for (int c = 0; c < 4; ++c) {
        body += S("<polygon points='", tri[c], "' fill='url(#base", c, ")' stroke='#fffdf8' stroke-width='6' stroke-linejoin='round'/>");
    }
    // The disc covers the spot where the four tips meet, and the gold star is set on top of it.
    body += "<circle cx='750' cy='750' r='46' fill='#fffdf8' stroke='#d9b44a' stroke-width='6'/>";
    body += S("<path d='", StarPath(750, 750, 30, 16, kBoardStarPoints), "' fill='#f5b400' stroke='#b98400' stroke-width='3' stroke-linejoin='round'/>");
    // Painted last so that it covers the outer edges of bases and cells. The 6 unit line is
    // centred 3 units in, so it ends exactly at the picture's border.
    body += "<rect x='3' y='3' width='1494' height='1494' rx='34' fill='none' stroke='#7a5a3a' stroke-width='6'/>";
    return Doc(1500, 1500, body, defs);
}

// A soft white frame around one base, tinted and blinked by the game while that colour plays.
std::string HomeGlow() {
    std::string defs = "<filter id='g' x='-20%' y='-20%' width='140%' height='140%'><feGaussianBlur stdDeviation='10'/></filter>";
    // The wide blurred line gives the glow and the thinner sharp one over it keeps the frame
    // readable. Both are white, so that a tint comes out in its full colour.
    std::string body =
        "<rect x='30' y='30' width='580' height='580' rx='40' fill='none' stroke='#ffffff' stroke-width='26' filter='url(#g)'/>"
        "<rect x='30' y='30' width='580' height='580' rx='40' fill='none' stroke='#ffffff' stroke-width='10'/>";
    return Doc(640, 640, body, defs);
}

// ---- Pieces ---------------------------------------------------------------------------------

// The pawn in its own 100 x 140 box; `id` keeps the gradients of several pawns in one picture apart.
std::string PawnShape(const Palette& p, const std::string& id = "") {
    // The body is shaded from left to right, dark, light, base, dark, which makes the flat outline
    // look round. The three ids end in the caller's suffix, and the url references below must
    // carry the same one.
    std::string defs = S("<linearGradient id='body", id, "' x1='0' y1='0' x2='1' y2='0'><stop offset='0' stop-color='", p.dark,
                         "'/><stop offset='0.35' stop-color='", p.light, "'/><stop offset='0.7' stop-color='", p.base,
                         "'/><stop offset='1' stop-color='", p.dark, "'/></linearGradient>",
                         Radial("head" + id, 0.35, 0.3, "#ffffff", p.base),
                         LinearV("foot" + id, p.base, p.dark));
    // The pawn brings its own defs, so a picture can place it without adding any gradient. Parts
    // are listed from back to front: shadow, foot, body, collar, head, highlights. The shadow's
    // centre at y 128 is the point on which PawnAt stands the pawn.
    return S(
        "<defs>", defs, "</defs>",
        "<ellipse cx='50' cy='128' rx='40' ry='10' fill='#000' opacity='0.25'/>",
        "<ellipse cx='50' cy='116' rx='42' ry='15' fill='url(#foot", id, ")' stroke='", p.dark, "' stroke-width='3'/>",
        "<path d='M18,114 C22,92 38,80 40,62 L60,62 C62,80 78,92 82,114 C70,124 30,124 18,114 Z' fill='url(#body", id, ")' stroke='",
        p.dark, "' stroke-width='3' stroke-linejoin='round'/>",
        "<ellipse cx='50' cy='63' rx='22' ry='7' fill='", p.base, "' stroke='", p.dark, "' stroke-width='3'/>",
        "<circle cx='50' cy='36' r='27' fill='url(#head", id, ")' stroke='", p.dark, "' stroke-width='3'/>",
        "<ellipse cx='40' cy='25' rx='10' ry='6' fill='#fff' opacity='0.75' transform='rotate(-30 40 25)'/>",
        "<path d='M30,100 C34,88 40,82 42,72' fill='none' stroke='#fff' stroke-width='4' stroke-linecap='round' opacity='0.45'/>");
}

// The empty suffix is enough here, as the document holds a single pawn.
std::string Pawn(const Palette& p) { return Doc(100, 140, PawnShape(p)); }

// A pawn standing with its foot at (x, y), `height` units tall.
std::string PawnAt(int colour, double x, double y, double height) {
    // Scales the 140 unit box to the wanted height and shifts it so that the box's (50, 128) lands
    // on (x, y). For x 58, y 126 and height 104 the scale is 0.74 and the shift 20.86, 30.91.
    double k = height / 140;
    // The colour index is the id suffix, so pawns of different colours in one picture keep
    // separate gradients.
    return S("<g transform='translate(", x - 50 * k, " ", y - 128 * k, ") scale(", k, ")'>",
             PawnShape(kColours[colour], S("p", colour)), "</g>");
}

// The white fades to full transparency at the circle's edge, which is also the edge of the box, so
// no rim shows.
std::string PieceGlow() {
    std::string defs = "<radialGradient id='g'><stop offset='0' stop-color='#fff' stop-opacity='0.95'/>"
                       "<stop offset='0.6' stop-color='#fff' stop-opacity='0.45'/><stop offset='1' stop-color='#fff' stop-opacity='0'/></radialGradient>";
    return Doc(100, 100, "<circle cx='50' cy='50' r='50' fill='url(#g)'/>", defs);
}

// The outer line reaches 3.5 units beyond its radius of 44 and so stays inside the 100 unit box.
std::string PieceRing() {
    return Doc(100, 100,
               "<circle cx='50' cy='50' r='44' fill='none' stroke='#fff' stroke-width='7' stroke-dasharray='20 9'/>"
               "<circle cx='50' cy='50' r='32' fill='none' stroke='#fff' stroke-width='3' opacity='0.7'/>");
}

// ---- Dice -----------------------------------------------------------------------------------

std::string DieBody(int face, const char* pipColour) {
    // The first index is the face itself, so entry 0 is empty and only fills the gap. Faces with
    // fewer than six pips leave zeros behind them, which the loop does not reach since it stops at
    // face. The face has to be at most 6.
    static const int pips[7][6][2] = {
        {}, {{50, 50}}, {{28, 28}, {72, 72}}, {{28, 28}, {50, 50}, {72, 72}},
        {{28, 28}, {72, 28}, {28, 72}, {72, 72}}, {{28, 28}, {72, 28}, {50, 50}, {28, 72}, {72, 72}},
        {{28, 26}, {72, 26}, {28, 50}, {72, 50}, {28, 74}, {72, 74}}};
    // The die's fill refers to the gradient 'die', which is not defined here: whoever places this
    // body must add kDieDefs to the document once, however many dice it draws.
    std::string body = "<rect x='5' y='8' width='90' height='90' rx='20' fill='#000' opacity='0.22'/>"
                       "<rect x='4' y='4' width='92' height='92' rx='20' fill='url(#die)' stroke='#b9b1a6' stroke-width='2.5'/>"
                       "<rect x='12' y='9' width='76' height='30' rx='14' fill='#fff' opacity='0.55'/>";
    for (int i = 0; i < face; ++i) {
        // The single pip of the one is larger and red whatever pipColour says; the other faces use
        // the colour passed in.
        double r = face == 1 ? 13 : 9;
        const char* colour = face == 1 ? "#d32f2f" : pipColour;
        // A faint copy 1.5 units lower goes under the pip and gives it a little depth.
        body += S("<circle cx='", pips[face][i][0], "' cy='", pips[face][i][1] + 1.5, "' r='", r, "' fill='#000' opacity='0.25'/>");
        body += S("<circle cx='", pips[face][i][0], "' cy='", pips[face][i][1], "' r='", r, "' fill='", colour, "'/>");
    }
    return body;
}

const char* kDieDefs = "<linearGradient id='die' x1='0' y1='0' x2='1' y2='1'><stop offset='0' stop-color='#ffffff'/>"
                       "<stop offset='1' stop-color='#e4ddd2'/></linearGradient>";

std::string DieFace(int face) { return Doc(100, 100, DieBody(face, "#2b2b2b"), kDieDefs); }

// A frame of the rolling animation: the die tumbling with a blurred trail.
std::string DieRoll(int frame) {
    // The order in which faces flash by. The frame is used directly as an index, so it must be 0
    // to 5; the trail's frame + 1 wraps, and frame 5 trails face 3 from entry 0.
    static const int faces[6] = {3, 5, 2, 6, 4, 1};
    // A turn of 37 degrees a frame gives 12, 49, 86, 123, 160 and 197, so no two frames hold the
    // die at the same tilt.
    double angle = frame * 37.0 + 12.0;
    std::string defs = std::string(kDieDefs) + "<filter id='b'><feGaussianBlur stdDeviation='3'/></filter>";
    std::string body;
    // The trail is painted first, hence behind: the next face, 25 degrees back, faint and blurred.
    // Read the transform from right to left: the die's middle goes to the origin, is turned there
    // and is then moved to the picture's middle.
    body += S("<g transform='translate(60 60) rotate(", angle - 25, ") translate(-50 -50)' opacity='0.3' filter='url(#b)'>",
              DieBody(faces[(frame + 1) % 6], "#2b2b2b"), "</g>");
    // At 0.92 the die's half diagonal is about 60 units (46 * 1.41 * 0.92), so it fits the 120
    // unit box at any angle.
    body += S("<g transform='translate(60 60) rotate(", angle, ") scale(0.92) translate(-50 -50)'>",
              DieBody(faces[frame], "#2b2b2b"), "</g>");
    // The speed line shortens from frame to frame: it runs from 30 to 90 in frame 0 and from 45 to
    // 75 in frame 5.
    body += S("<path d='M14,", 30 + frame * 3, " Q4,60 14,", 90 - frame * 3,
              "' fill='none' stroke='#fff' stroke-width='5' stroke-linecap='round' opacity='0.7'/>");
    return Doc(120, 120, body, defs);
}

// ---- Menu: panels, buttons, icons -----------------------------------------------------------

// A player's name plate: a round seat at the left for the avatar and its frame, the plate for the
// name running to the right.
std::string HeadBack(const Palette& p) {
    std::string defs = LinearV("g", p.light, p.base) + "<filter id='s'><feGaussianBlur stdDeviation='4'/></filter>";
    // Seat and plate carry no colour of their own. They take it from the group around them, so the
    // same two strings serve for shadow, outline and fill.
    const std::string seat = "<circle cx='70' cy='70' r='64'/>";
    const std::string plate = "<rect x='60' y='26' width='254' height='88' rx='44'/>";
    // The fill hides the inner half of the 8 unit outline, which leaves a 4 unit edge around the
    // joined shape and no line where the plate meets the seat.
    std::string body = S(
        "<g fill='#000' opacity='0.3' filter='url(#s)' transform='translate(2 6)'>", seat, plate, "</g>",
        // Outline under both shapes, then their fill over it, so the seat and the plate read as one.
        "<g fill='none' stroke='", p.dark, "' stroke-width='8'>", seat, plate, "</g>",
        "<g fill='url(#g)'>", seat, plate, "</g>",
        "<rect x='112' y='32' width='190' height='30' rx='15' fill='#fff' opacity='0.25'/>",
        "<circle cx='70' cy='70' r='56' fill='", p.dark, "' opacity='0.35'/>");
    return Doc(320, 140, body, defs);
}

// Stacks a shadow, a dark disc and a slightly smaller lit face, each set higher than the one
// before. More of the dark disc shows at the bottom, which reads as the button's thickness. The
// shadow ends at 118, and the box of 122 leaves room for it.
std::string RoundButton(const Palette& p) {
    std::string defs = Radial("g", 0.4, 0.3, p.light, p.base);
    std::string body = S(
        "<circle cx='60' cy='64' r='54' fill='#000' opacity='0.28'/>",
        "<circle cx='60' cy='58' r='54' fill='", p.dark, "'/>",
        "<circle cx='60' cy='56' r='50' fill='url(#g)' stroke='#fff' stroke-width='5'/>",
        "<ellipse cx='60' cy='32' rx='32' ry='14' fill='#fff' opacity='0.4'/>");
    return Doc(120, 122, body, defs);
}

// The same build as RoundButton with three equal bars at heights 14, 10 and 4. The 6 units between
// the dark bar and the face are the visible side of the button; the shadow ends at 110 of 114.
std::string PillButton(const Palette& p) {
    std::string defs = LinearV("g", p.light, p.base);
    std::string body = S(
        "<rect x='6' y='14' width='308' height='96' rx='48' fill='#000' opacity='0.25'/>",
        "<rect x='6' y='10' width='308' height='96' rx='48' fill='", p.dark, "'/>",
        "<rect x='6' y='4' width='308' height='96' rx='48' fill='url(#g)' stroke='#fff' stroke-width='4'/>",
        "<rect x='30' y='12' width='260' height='34' rx='17' fill='#fff' opacity='0.3'/>");
    return Doc(320, 114, body, defs);
}

// From outside in: a blurred shadow 14 units lower than the frame, the brown frame, the cream
// sheet and a thin inner line. The sheet leaves 10 units of frame at the sides and 8 at the top.
std::string Panel() {
    std::string defs = LinearV("g", "#fffaf0", "#f6e7c8") + "<filter id='s'><feGaussianBlur stdDeviation='8'/></filter>";
    std::string body =
        "<rect x='14' y='24' width='572' height='462' rx='44' fill='#000' opacity='0.35' filter='url(#s)'/>"
        "<rect x='10' y='10' width='580' height='470' rx='44' fill='#c9822e'/>"
        "<rect x='20' y='18' width='560' height='452' rx='38' fill='url(#g)'/>"
        "<rect x='34' y='32' width='532' height='424' rx='30' fill='none' stroke='#e8cf9f' stroke-width='4'/>";
    return Doc(600, 500, body, defs);
}

std::string Ribbon() {
    std::string defs = LinearV("g", "#ffb74d", "#f57c00");
    // The two notched tails come first and sit 20 units lower than the band, which covers their
    // inner ends, so they seem to fold behind it.
    std::string body =
        "<path d='M10,30 L60,30 L60,100 L30,100 L40,65 Z' fill='#c25e00'/>"
        "<path d='M490,30 L440,30 L440,100 L470,100 L460,65 Z' fill='#c25e00'/>"
        "<rect x='40' y='10' width='420' height='80' rx='18' fill='url(#g)' stroke='#a34f00' stroke-width='4'/>"
        "<rect x='52' y='16' width='396' height='26' rx='13' fill='#fff' opacity='0.3'/>";
    return Doc(500, 110, body, defs);
}

std::string TimerRing() {
    return Doc(160, 160, "<circle cx='80' cy='80' r='72' fill='none' stroke='#fff' stroke-width='12'/>");
}

std::string Bubble() {
    std::string defs = "<filter id='s'><feGaussianBlur stdDeviation='3'/></filter>";
    // The outline is written twice, once shifted and blurred as a shadow and once as the white
    // bubble. Both copies must stay equal when the shape changes. The tail's tip at y 146 is why
    // the box is taller than the bubble's own 120.
    std::string body =
        "<path d='M30,10 H190 Q210,10 210,30 V100 Q210,120 190,120 H70 L36,146 L44,120 H30 Q10,120 10,100 V30 Q10,10 30,10 Z'"
        " fill='#000' opacity='0.25' transform='translate(2 4)' filter='url(#s)'/>"
        "<path d='M30,10 H190 Q210,10 210,30 V100 Q210,120 190,120 H70 L36,146 L44,120 H30 Q10,120 10,100 V30 Q10,10 30,10 Z'"
        " fill='#fff' stroke='#c9b48f' stroke-width='4' stroke-linejoin='round'/>";
    return Doc(220, 152, body, defs);
}

// A chat message's frame: a plain rounded box that stretches with its text, and its tail, drawn
// apart so that stretching never moves the tail into the text. White, tinted by the screen.
std::string ChatBubble() {
    // The corners take the outer 25 units of each side, 3 of margin and 22 of radius. Between them
    // the edges are straight.
    return Doc(220, 100, "<rect x='3' y='3' width='214' height='94' rx='22' fill='#fff' stroke='#c9b48f' stroke-width='3'/>");
}

// The tail points left; the right edge joins the box.
std::string ChatTail() {
    // Two paths over the same points: the filled one is closed, while the outlined one is left
    // open. No line is drawn along the right edge, so no seam shows where the tail meets the box.
    return Doc(32, 32, "<path d='M32,4 L2,14 L32,28 Z' fill='#fff'/>"
                       "<path d='M32,4 L2,14 L32,28' fill='none' stroke='#c9b48f' stroke-width='3' stroke-linejoin='round'/>");
}

std::string TurnTip() {
    std::string defs = LinearV("g", "#fff176", "#ffa000");
    return Doc(80, 70,
               "<path d='M8,10 L72,10 L40,62 Z' fill='url(#g)' stroke='#8d5a00' stroke-width='5' stroke-linejoin='round'/>"
               "<path d='M20,16 L50,16 L34,40 Z' fill='#fff' opacity='0.45'/>",
               defs);
}

// A simpler robot than RobotHead, in flat colours. It needs no defs, and a change to one does not
// reach the other.
std::string Robot() {
    return Doc(64, 64,
               "<circle cx='32' cy='32' r='30' fill='#455a64' stroke='#fff' stroke-width='3'/>"
               "<line x1='32' y1='8' x2='32' y2='16' stroke='#cfd8dc' stroke-width='4'/><circle cx='32' cy='8' r='4' fill='#ff5252'/>"
               "<rect x='14' y='18' width='36' height='30' rx='8' fill='#cfd8dc'/>"
               "<circle cx='24' cy='31' r='5' fill='#29b6f6'/><circle cx='40' cy='31' r='5' fill='#29b6f6'/>"
               "<rect x='24' y='40' width='16' height='4' rx='2' fill='#455a64'/>");
}

std::string RedPoint() {
    return Doc(32, 32, "<circle cx='16' cy='16' r='13' fill='#ff3b30' stroke='#fff' stroke-width='3'/>");
}

// The star's middle is 2 units below the box's. Five points reach 30 up but only about 24 down, so
// with y 34 the star spans roughly 4 to 58 and looks centred.
std::string GoldStar() {
    std::string defs = Radial("g", 0.4, 0.35, "#fff59d", "#f9a825");
    return Doc(64, 64, S("<path d='", StarPath(32, 34, 30, 13), "' fill='url(#g)' stroke='#b26a00' stroke-width='3' stroke-linejoin='round'/>"), defs);
}

// The ring shares the centre (70, 70) and the height of 140 with the seat in HeadBack, so laid
// over the plate's left end at the same scale it fits around the seat.
std::string AvatarFrame() {
    std::string defs = "<linearGradient id='g' x1='0' y1='0' x2='1' y2='1'><stop offset='0' stop-color='#fff3b0'/>"
                       "<stop offset='0.5' stop-color='#e0a526'/><stop offset='1' stop-color='#a86b00'/></linearGradient>";
    return Doc(140, 140, "<circle cx='70' cy='70' r='63' fill='none' stroke='url(#g)' stroke-width='10'/>", defs);
}

// The face shown is the six. At 0.92 the die's box is 92 units, and 14 on both sides of it make
// 120, so it sits in the middle of its halo.
std::string DiceIdle() {
    std::string defs = std::string(kDieDefs) + Radial("halo", 0.5, 0.5, "#fff8d0", "#ffb300");
    std::string body = "<circle cx='60' cy='60' r='58' fill='url(#halo)' opacity='0.9'/>"
                       "<g transform='translate(14 14) scale(0.92)'>" + DieBody(6, "#2b2b2b") + "</g>";
    return Doc(120, 120, body, defs);
}

std::string Solid(const char* colour) {
    return Doc(16, 16, S("<rect x='0' y='0' width='16' height='16' fill='", colour, "'/>"));
}

// Gives the two halves of one progress bar in the same 300 x 30 box, so they can be laid over each
// other without an offset. The fill starts 1 unit further in than the background and leaves its
// rim visible.
std::string Bar(bool fill) {
    if (fill) {
        std::string defs = LinearV("g", "#9be15d", "#35a64a");
        return Doc(300, 30, "<rect x='2' y='2' width='296' height='26' rx='13' fill='url(#g)'/>"
                            "<rect x='10' y='5' width='280' height='8' rx='4' fill='#fff' opacity='0.4'/>", defs);
    }
    return Doc(300, 30, "<rect x='1' y='1' width='298' height='28' rx='14' fill='#5b3b1e' opacity='0.55' stroke='#3b2410' stroke-width='2'/>");
}

std::string Toggle(bool on) {
    const char* track = on ? "#43c15a" : "#b0a89c";
    // The two positions mirror each other in the 100 unit width: 28 from the left when off, 28
    // from the right when on.
    double knob = on ? 72 : 28;
    return Doc(100, 56, S("<rect x='2' y='4' width='96' height='48' rx='24' fill='", track, "' stroke='#fff' stroke-width='3'/>",
                          "<circle cx='", knob, "' cy='28' r='19' fill='#fff'/>"));
}

// White line icons for the round buttons; stroke-only so they read at any size.
std::string Icon(const std::string& shapes) {
    // Line colour, width and round ends are set on the group, so the callers pass bare shapes. A
    // shape that should be filled has to say so itself, as fill is off here.
    return Doc(64, 64, "<g fill='none' stroke='#fff' stroke-width='6' stroke-linecap='round' stroke-linejoin='round'>" +
                           shapes + "</g>");
}

// Pairs a sprite name with a finished document, which DrawnSprites adds to the Menu atlas at 64 x
// 64. icon_play writes its own document because it is a solid triangle and not a line drawing.
std::vector<std::pair<std::string, std::string>> Icons() {
    return {
        {"icon_back", Icon("<path d='M38,14 L20,32 L38,50'/><path d='M22,32 H48'/>")},
        {"icon_close", Icon("<path d='M18,18 L46,46 M46,18 L18,46'/>")},
        {"icon_settings", Icon("<circle cx='32' cy='32' r='10'/><path d='M32,6 V14 M32,50 V58 M6,32 H14 M50,32 H58 "
                               "M13.6,13.6 L19.3,19.3 M44.7,44.7 L50.4,50.4 M13.6,50.4 L19.3,44.7 M44.7,19.3 L50.4,13.6'/>")},
        {"icon_chat", Icon("<path d='M10,14 H54 V42 H28 L16,52 V42 H10 Z'/>")},
        {"icon_emoji", Icon("<circle cx='32' cy='32' r='24'/><path d='M22,38 Q32,48 42,38'/><path d='M24,25 V27 M40,25 V27'/>")},
        {"icon_menu", Icon("<path d='M14,18 H50 M14,32 H50 M14,46 H50'/>")},
        {"icon_play", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 64 64' width='64' height='64'>"
                      "<path d='M22,14 L50,32 L22,50 Z' fill='#fff' stroke='#fff' stroke-width='4' stroke-linejoin='round'/></svg>"},
        {"icon_help", Icon("<path d='M22,22 Q22,10 32,10 Q44,10 44,21 Q44,28 32,32 V38'/><path d='M32,50 V51'/>")},
        {"icon_sound", Icon("<path d='M10,24 H20 L32,12 V52 L20,40 H10 Z'/><path d='M42,22 Q50,32 42,42 M48,14 Q62,32 48,50'/>")},
        {"icon_music", Icon("<path d='M24,46 V14 L50,8 V40'/><circle cx='18' cy='46' r='7'/><circle cx='44' cy='40' r='7'/>")},
        {"icon_share", Icon("<circle cx='46' cy='16' r='7'/><circle cx='18' cy='32' r='7'/><circle cx='46' cy='48' r='7'/>"
                            "<path d='M24,28 L40,19 M24,36 L40,45'/>")},
        {"icon_gift", Icon("<rect x='10' y='24' width='44' height='30' rx='3'/><path d='M8,24 H56 M32,24 V54'/>"
                           "<path d='M32,22 Q20,6 16,16 Q14,24 32,22 Q44,6 48,16 Q50,24 32,22'/>")},
        {"icon_store", Icon("<path d='M12,26 H52 L48,54 H16 Z'/><path d='M22,26 Q22,10 32,10 Q42,10 42,26'/>")},
        {"icon_plus", Icon("<path d='M32,14 V50 M14,32 H50'/>")},
        {"icon_video", Icon("<rect x='8' y='18' width='34' height='28' rx='5'/><path d='M42,28 L56,20 V44 L42,36'/>")},
        {"icon_hand", Icon("<path d='M22,52 L14,34 Q12,28 18,28 L24,38 V14 Q24,9 28.5,9 Q33,9 33,14 V30 V11 Q33,6 37.5,6 "
                           "Q42,6 42,11 V30 V14 Q42,9 46.5,9 Q51,9 51,14 V40 Q51,52 40,56 Z'/>")},
        {"icon_exit", Icon("<path d='M26,12 H12 V52 H26'/><path d='M24,32 H54 M44,22 L54,32 L44,42'/>")},
        {"icon_restart", Icon("<path d='M50,32 A18,18 0 1 1 44,18'/><path d='M44,8 V19 H33'/>")},
        {"icon_rule", Icon("<rect x='14' y='8' width='36' height='48' rx='4'/><path d='M22,20 H42 M22,30 H42 M22,40 H34'/>")},
    };
}

// A selection tick in a green disc.
std::string Check() {
    return Doc(64, 64,
               "<circle cx='32' cy='32' r='28' fill='#34a853' stroke='#fff' stroke-width='4'/>"
               "<path d='M18,33 L28,43 L47,22' fill='none' stroke='#fff' stroke-width='7' stroke-linecap='round' stroke-linejoin='round'/>");
}

// A golden frame laid over the chosen cell of a list (avatars, flags).
std::string SelectFrame() {
    // Neither rectangle is filled, so the chosen cell stays visible inside. The box is 160 units,
    // the same as ListCell and the avatars.
    return Doc(160, 160,
               "<rect x='5' y='5' width='150' height='150' rx='24' fill='none' stroke='#ffc928' stroke-width='9'/>"
               "<rect x='11' y='11' width='138' height='138' rx='19' fill='none' stroke='#fff3b0' stroke-width='3'/>");
}

// The plain cell behind an item of a list.
std::string ListCell() {
    // Two rounded boxes, the darker one ending 6 units lower than the light one. The strip left at
    // the bottom looks like the cell's thickness.
    std::string defs = LinearV("g", "#fff8ea", "#f1dfbd");
    return Doc(160, 160, "<rect x='4' y='6' width='152' height='150' rx='22' fill='#c9a468'/>"
                         "<rect x='4' y='4' width='152' height='146' rx='22' fill='url(#g)'/>", defs);
}

// Cheat dice choices: the faces the die may then show, as three small dice on a tile (even 2 4 6,
// odd 1 3 5, high 4 5 6, low 1 2 3), the tile in the choice's colour.
std::string CheatChoice(const int (&faces)[3], const char* colour) {
    std::string defs = std::string(kDieDefs);
    std::string body = S("<rect x='4' y='6' width='92' height='90' rx='18' fill='#000' opacity='0.2'/>",
                         "<rect x='4' y='4' width='92' height='88' rx='18' fill='", colour, "' stroke='#fff' stroke-width='4'/>");
    // Middles of the three dice, two above and one below. A die at 0.38 is 38 units wide, so 19 is
    // taken off to get from its middle to its corner: the first one starts at 11, 11.
    const double spots[3][2] = {{30, 30}, {70, 30}, {50, 66}};
    for (int i = 0; i < 3; ++i)
        body += S("<g transform='translate(", spots[i][0] - 19, " ", spots[i][1] - 19, ") scale(0.38)'>", DieBody(faces[i], "#2b2b2b"), "</g>");
    return Doc(100, 100, body, defs);
}

// The pictures of the 2, 3 and 4 player choices: that many pawns side by side.
std::string PlayersPicture(int count) {
    static const char* colours[4][3] = {{"#e53935", "#ff7a6b", "#9e1b17"}, {"#34a853", "#7ddc8e", "#1b6b31"},
                                        {"#f9c318", "#ffe477", "#b98400"}, {"#2f7de1", "#7db6ff", "#1a4c99"}};
    // Two players are red and yellow, three red, green and yellow, four all colours.
    static const int order[3][4] = {{0, 2, -1, -1}, {0, 1, 2, -1}, {0, 1, 2, 3}};
    // count must be 2, 3 or 4, because it picks the row of the order table as count - 2. The -1
    // entries only fill short rows; the loop ends at count before it reaches them.
    std::string body;
    // Splits the width into count + 1 equal gaps: two pawns stand at 66.67 and 133.33, four at 40,
    // 80, 120 and 160. At four the 44 unit wide feet overlap a little, and the right one lies in
    // front.
    double step = 200.0 / (count + 1);
    for (int i = 0; i < count; ++i) {
        // Selects the three strings of one colour: 0 for the body, 1 for the head, 2 for the
        // outlines. With count 2 and i = 1 the order table gives 2, which is yellow.
        const char** c = colours[order[count - 2][i]];
        double x = step * (i + 1);
        body += S("<ellipse cx='", x, "' cy='112' rx='24' ry='7' fill='#000' opacity='0.25'/>",
                  "<path d='M", x - 22, ",104 C", x - 18, ",86 ", x - 8, ",76 ", x - 7, ",62 L", x + 7, ",62 C", x + 8, ",76 ", x + 18,
                  ",86 ", x + 22, ",104 Z' fill='", c[0], "' stroke='", c[2], "' stroke-width='3'/>",
                  "<circle cx='", x, "' cy='44' r='19' fill='", c[1], "' stroke='", c[2], "' stroke-width='3'/>",
                  "<ellipse cx='", x - 6, "' cy='37' rx='6' ry='4' fill='#fff' opacity='0.7'/>");
    }
    return Doc(200, 124, body);
}

// ---- Main menu: the pictures of the four game modes (drawn 220 x 140, stored smaller: the menu
// shows them under one atlas pixel per screen pixel) ---

// A die lying on the button, centred on (cx, cy), `size` units wide.
std::string DieAt(int face, double cx, double cy, double size, double angle = 0) {
    // The die is drawn 100 units wide, so a size of 40 means a scale of 0.4. It is turned about
    // its own middle, then placed at (cx, cy). The document needs kDieDefs.
    double k = size / 100;
    return S("<g transform='translate(", cx, " ", cy, ") rotate(", angle, ") scale(", k, ") translate(-50 -50)'>",
             DieBody(face, "#2b2b2b"), "</g>");
}

// The flat shadow a figure stands on. Its height follows the width at 0.16, so a radius of 40
// gives 6.4 and wide and narrow figures seem to stand on the same floor.
std::string Ground(double cx, double cy, double rx) {
    return S("<ellipse cx='", cx, "' cy='", cy, "' rx='", rx, "' ry='", rx * 0.16, "' fill='#000' opacity='0.18'/>");
}

// The friendly robot of the computer players, 104 x 124 units at scale 1, centred on (cx, cy); its
// gradients are kRobotDefs.
const std::string kRobotDefs = LinearV("metal", "#eceff1", "#90a4ae") + LinearV("visor", "#37474f", "#1c262b");

// Drawn around an origin in the face, not in the middle of the whole figure: the antenna's ball
// reaches up to -62 and the jaw down to 38. Callers therefore pass a point somewhat below the
// middle of the space they want to fill. The document must contain kRobotDefs for the metal and
// the visor.
std::string RobotHead(double cx, double cy, double scale) {
    return S(
        "<g transform='translate(", cx, " ", cy, ") scale(", scale, ")'>",
        "<line x1='0' y1='-50' x2='0' y2='-36' stroke='#546e7a' stroke-width='5' stroke-linecap='round'/>",
        "<circle cx='0' cy='-54' r='7' fill='#ff5252' stroke='#b71c1c' stroke-width='2'/>",
        "<rect x='-44' y='-38' width='88' height='74' rx='22' fill='url(#metal)' stroke='#455a64' stroke-width='4'/>",
        "<rect x='-52' y='-12' width='10' height='24' rx='5' fill='#78909c'/><rect x='42' y='-12' width='10' height='24' rx='5' fill='#78909c'/>",
        "<rect x='-32' y='-24' width='64' height='34' rx='14' fill='url(#visor)'/>",
        "<circle cx='-14' cy='-7' r='8' fill='#4fc3f7'/><circle cx='14' cy='-7' r='8' fill='#4fc3f7'/>",
        "<circle cx='-16' cy='-10' r='3' fill='#fff'/><circle cx='12' cy='-10' r='3' fill='#fff'/>",
        "<path d='M-14,22 Q0,30 14,22' fill='none' stroke='#455a64' stroke-width='4' stroke-linecap='round'/>",
        "<ellipse cx='-24' cy='-30' rx='12' ry='5' fill='#fff' opacity='0.6'/>",
        "</g>");
}

// Against the computer: a pawn and a friendly robot across a die.
std::string ModeComputer() {
    // The die and the robot refer to gradients by id, so both defs strings are joined here; the
    // pawn brings its own.
    std::string defs = std::string(kDieDefs) + kRobotDefs;
    std::string robot = RobotHead(160, 76, 1);
    // Appended from back to front: the two floor shadows, robot, pawn, and the die before them
    // both. The pawn's foot is at y 126, the height of its shadow.
    std::string body = Ground(60, 126, 40) + Ground(160, 126, 52) + robot + PawnAt(3, 58, 126, 104) + DieAt(5, 108, 112, 40, -12);
    return Doc(220, 140, body, defs);
}

// Pass and play: two pawns on a little board, sharing one screen.
std::string ModeLocal() {
    // A square of 140 around the origin is turned by 45 degrees and then pressed to 0.42 of its
    // height, which makes a board lying on a table. Its half diagonal of 99 spans about 11 to 209
    // across and 52 to 136 down. The group stays open for the corners added next.
    std::string board = "<g transform='translate(110 94) scale(1 0.42) rotate(45)'>"
                        "<rect x='-70' y='-70' width='140' height='140' rx='14' fill='#fbf6ea' stroke='#7a5a3a' stroke-width='5'/>";
    // In colour order and in the places of the real board before the turn: red top left, green
    // bottom left, yellow bottom right, blue top right.
    const double corners[4][2] = {{-66, -66}, {-66, 18}, {18, 18}, {18, -66}};
    for (int c = 0; c < 4; ++c)
        board += S("<rect x='", corners[c][0], "' y='", corners[c][1], "' width='48' height='48' rx='8' fill='", kColours[c].base, "'/>");
    // The closing tag here ends the group opened with the board; pieces appended after it are
    // upright again.
    board += "<circle cx='0' cy='0' r='12' fill='#f5b400' stroke='#b98400' stroke-width='3'/></g>";
    std::string body = Ground(110, 122, 90) + board + PawnAt(0, 78, 104, 92) + PawnAt(2, 142, 104, 92);
    return Doc(220, 140, body);
}

// Online: the world with pawns of all four colours around it.
std::string ModeOnline() {
    std::string defs = Radial("sea", 0.35, 0.3, "#9fd0ff", "#1a4c99");
    // Painted in layers: sea, land, the grid lines over both and a highlight. The land is made of
    // three hand-placed shapes inside the circle of radius 52.
    std::string globe = "<circle cx='110' cy='68' r='52' fill='url(#sea)' stroke='#0d2f66' stroke-width='4'/>"
                        "<g fill='#5ccf6d' stroke='#1b6b31' stroke-width='2' stroke-linejoin='round'>"
                        "<path d='M78,40 Q92,30 104,38 Q100,52 88,56 Q80,66 70,60 Q66,48 78,40 Z'/>"
                        "<path d='M118,70 Q134,62 146,74 Q144,92 130,104 Q118,100 120,88 Q112,80 118,70 Z'/>"
                        "<path d='M120,30 Q132,26 140,34 Q132,40 122,38 Z'/></g>"
                        "<g fill='none' stroke='#fff' stroke-width='2.5' opacity='0.55'>"
                        "<ellipse cx='110' cy='68' rx='22' ry='52'/><path d='M58,68 H162 M66,42 H154 M66,94 H154'/></g>"
                        "<ellipse cx='92' cy='40' rx='18' ry='9' fill='#fff' opacity='0.45' transform='rotate(-30 92 40)'/>";
    // The outer pawns are 70 tall with their feet at 128, the inner ones 58 tall at 132. They are
    // appended after the globe and so stand in front of it.
    std::string body = Ground(110, 128, 86) + globe + PawnAt(0, 34, 128, 70) + PawnAt(1, 70, 132, 58) + PawnAt(2, 150, 132, 58) +
                       PawnAt(3, 186, 128, 70);
    return Doc(220, 140, body, defs);
}

// With friends: two pawns side by side under a heart.
std::string ModeFriends() {
    std::string defs = Radial("heart", 0.4, 0.3, "#ffb3c7", "#e91e63");
    std::string heart = "<path d='M110,62 C84,44 80,20 96,14 C104,11 110,18 110,24 C110,18 116,11 124,14 C140,20 136,44 110,62 Z'"
                        " fill='url(#heart)' stroke='#ad1457' stroke-width='4' stroke-linejoin='round'/>"
                        "<ellipse cx='100' cy='24' rx='6' ry='4' fill='#fff' opacity='0.7' transform='rotate(-30 100 24)'/>";
    std::string sparks;
    // Three sparkles as centre and radius. Four points with an inner radius of 0.45 of the outer
    // give a small twinkle: the one of radius 9 gets an inner radius of 4.05.
    for (auto [x, y, r] : {std::tuple{64.0, 26.0, 7.0}, std::tuple{158.0, 22.0, 9.0}, std::tuple{176.0, 60.0, 6.0}})
        sparks += S("<path d='", StarPath(x, y, r, r * 0.45, 4), "' fill='#fff59d' stroke='#f9a825' stroke-width='1.5'/>");
    std::string body = Ground(110, 128, 80) + heart + sparks + PawnAt(0, 78, 128, 92) + PawnAt(2, 142, 128, 92);
    return Doc(220, 140, body, defs);
}

// ---- Coins ----------------------------------------------------------------------------------

std::string CoinBody(double cx, double cy, double r) {
    // Every measure is a share of r, so the coin keeps its look at any size. The darker disc lies
    // 0.12 r lower and shows as the coin's edge. The face uses the gradient 'coin', so the
    // document needs kCoinDefs.
    return S("<circle cx='", cx, "' cy='", cy + r * 0.12, "' r='", r, "' fill='#a86b00'/>",
             "<circle cx='", cx, "' cy='", cy, "' r='", r, "' fill='url(#coin)' stroke='#c98a00' stroke-width='", r * 0.08, "'/>",
             "<circle cx='", cx, "' cy='", cy, "' r='", r * 0.72, "' fill='none' stroke='#fff3b0' stroke-width='", r * 0.07, "' opacity='0.8'/>",
             "<path d='", StarPath(cx, cy + r * 0.04, r * 0.45, r * 0.2), "' fill='#fff3b0' opacity='0.9'/>");
}

const char* kCoinDefs = "<radialGradient id='coin' cx='0.35' cy='0.3' r='0.8'><stop offset='0' stop-color='#fff59d'/>"
                        "<stop offset='0.55' stop-color='#ffca28'/><stop offset='1' stop-color='#f08c00'/></radialGradient>";

std::string GemBody(double cx, double cy, double s) {
    // Maps a corner of a gem about two units wide to the picture: with centre (40, 42) and size
    // 36, P(-1, -0.35) gives "4.00,29.40 ". The space at the end separates it from the next
    // corner.
    auto P = [&](double x, double y) { return S(cx + x * s, ",", cy + y * s, " "); };
    // The outline comes first, then see-through facets over it: the darker lower part, the bright
    // top and the strip in the middle. The facets reuse the outline's corners, so a changed corner
    // has to be changed in them too. The fill needs kGemDefs.
    return S("<polygon points='", P(-1, -0.35), P(-0.55, -0.85), P(0.55, -0.85), P(1, -0.35), P(0, 0.95),
             "' fill='url(#gem)' stroke='#0b4f9c' stroke-width='", s * 0.06, "' stroke-linejoin='round'/>",
             "<polygon points='", P(-1, -0.35), P(1, -0.35), P(0, 0.95), "' fill='#1565c0' opacity='0.35'/>",
             "<polygon points='", P(-0.55, -0.85), P(-0.2, -0.35), P(0.2, -0.35), P(0.55, -0.85), "' fill='#e3f2fd' opacity='0.7'/>",
             "<polygon points='", P(-0.2, -0.35), P(0, 0.95), P(0.2, -0.35), "' fill='#bbdefb' opacity='0.55'/>");
}

const char* kGemDefs = "<linearGradient id='gem' x1='0' y1='0' x2='1' y2='1'><stop offset='0' stop-color='#b3e5fc'/>"
                       "<stop offset='0.5' stop-color='#29b6f6'/><stop offset='1' stop-color='#1565c0'/></linearGradient>";

// The coin's lower edge ends at 40 + 4.32 + 36, about 80.3, so the box is 84 tall and not 80.
std::string Coin() { return Doc(80, 84, CoinBody(40, 40, 36), kCoinDefs); }
std::string Diamond() { return Doc(80, 80, GemBody(40, 42, 36), kGemDefs); }

// Store pictures of the coin packages: a heap of coins that grows with the package.
std::string CoinHeap(int count) {
    // Ordered from the ground up: three in the lower row, two above them, one on top. Any count
    // from 1 to 6 takes the first places, and 6 is the full pyramid; a larger count would read
    // past the table.
    static const double spots[6][2] = {{80, 92}, {48, 98}, {112, 98}, {64, 70}, {96, 70}, {80, 46}};
    std::string body = "<ellipse cx='80' cy='128' rx='68' ry='10' fill='#000' opacity='0.2'/>";
    // Later coins cover earlier ones, so the upper rows lie in front of the lower.
    for (int i = 0; i < count; ++i) body += CoinBody(spots[i][0], spots[i][1], 28);
    return Doc(160, 140, body, kCoinDefs);
}

// A heap of gems for diamond products.
std::string GemHeap(int count) {
    static const double spots[6][2] = {{80, 84}, {52, 92}, {108, 92}, {66, 62}, {96, 62}, {80, 40}};
    std::string body = "<ellipse cx='80' cy='124' rx='66' ry='12' fill='#000' opacity='0.2'/>";
    // Runs backward, unlike the coins: the top gem is painted first and the lower row ends up in
    // front. The gem at index 0 is always the last one drawn.
    for (int i = count - 1; i >= 0; --i) body += GemBody(spots[i][0], spots[i][1], 30);
    return Doc(160, 140, body, kGemDefs);
}

// ---- Board: the table's controls, in the board's cream, wood and colours ---------------------

// Round base of the board's buttons: a cream face in a wooden ring, like the board's frame.
std::string TableButton() {
    // The wooden disc has a radius of 56 and the cream face 45, with its middle 2 units higher, so
    // the ring is a little wider at the bottom. The shadow ends at 120 of the 122 units.
    std::string defs = Radial("face", 0.4, 0.3, "#ffffff", "#efe2c6") + LinearV("wood", "#a47648", "#6b4a2b");
    return Doc(120, 122,
               "<circle cx='60' cy='64' r='56' fill='#000' opacity='0.3'/>"
               "<circle cx='60' cy='58' r='56' fill='url(#wood)' stroke='#4e3520' stroke-width='3'/>"
               "<circle cx='60' cy='56' r='45' fill='url(#face)' stroke='#d9b44a' stroke-width='4'/>"
               "<ellipse cx='60' cy='30' rx='28' ry='9' fill='#fff' opacity='0.55'/>",
               defs);
}

// A dark wooden plate with a gold rim behind a counter (the diamonds, the pot).
std::string TablePlate() {
    std::string defs = LinearV("g", "#4a3220", "#2b1d10");
    return Doc(300, 80, "<rect x='3' y='7' width='294' height='70' rx='35' fill='#000' opacity='0.3'/>"
                        "<rect x='3' y='3' width='294' height='70' rx='35' fill='url(#g)' stroke='#f3c77a' stroke-width='4'/>"
                        "<rect x='30' y='9' width='240' height='16' rx='8' fill='#fff' opacity='0.12'/>",
               defs);
}

// Coloured pictures for the table's buttons (72 x 72).
std::string TableIcon(const std::string& shapes, const std::string& defs = "") { return Doc(72, 72, shapes, defs); }

std::vector<std::pair<std::string, std::string>> TableIcons() {
    // A run of attributes, not an element: it is inserted inside a tag that is still open, before
    // its closing bracket.
    const std::string outline = "stroke='#5a3d22' stroke-width='3' stroke-linejoin='round'";
    std::string menu;
    // Three bars 16 units apart, each with a dot at its left end: bars at 16, 32 and 48, dots at
    // 21, 37 and 53. The index turns the third dot into colour 3, so the dots are red, green and
    // blue.
    for (int i = 0; i < 3; ++i)
        menu += S("<rect x='14' y='", 16 + i * 16, "' width='44' height='10' rx='5' fill='#7a5a3a'/>",
                  "<circle cx='14' cy='", 21 + i * 16, "' r='7' fill='", kColours[i == 2 ? 3 : i].base, "' stroke='#fff' stroke-width='2'/>");
    std::string chat = S("<path d='M10,14 H62 Q66,14 66,18 V44 Q66,48 62,48 H32 L18,60 L21,48 H10 Q6,48 6,44 V18 Q6,14 10,14 Z' fill='",
                         kColours[3].base, "' ", outline, "/>",
                         "<circle cx='22' cy='31' r='4.5' fill='#fff'/><circle cx='36' cy='31' r='4.5' fill='#fff'/><circle cx='50' cy='31' r='4.5' fill='#fff'/>");
    std::string emoji = S("<circle cx='36' cy='36' r='27' fill='url(#sun)' stroke='#b98400' stroke-width='3'/>",
                          "<ellipse cx='26' cy='30' rx='4' ry='6' fill='#5a3d22'/><ellipse cx='46' cy='30' rx='4' ry='6' fill='#5a3d22'/>",
                          "<path d='M22,42 Q36,56 50,42 Z' fill='#fff' stroke='#5a3d22' stroke-width='3' stroke-linejoin='round'/>",
                          "<circle cx='19' cy='42' r='4' fill='#ff8a80' opacity='0.6'/><circle cx='53' cy='42' r='4' fill='#ff8a80' opacity='0.6'/>");
    // Kept apart from the face because the gradient has to reach the document through TableIcon's
    // second argument.
    std::string emojiDefs = Radial("sun", 0.4, 0.3, "#fff6b0", "#f9c318");
    // A die with a spark: the die that obeys a choice.
    std::string cheat = S("<g transform='translate(8 12) scale(0.5)'>", DieBody(6, "#2b2b2b"), "</g>",
                          "<path d='", StarPath(52, 20, 16, 6, 4), "' fill='#ffe477' stroke='#b98400' stroke-width='2.5' stroke-linejoin='round'/>",
                          "<path d='", StarPath(60, 50, 8, 3, 4), "' fill='#fff' stroke='#b98400' stroke-width='1.5'/>");
    // An open glove in golden light, a die floating above its palm.
    std::string hand = S("<circle cx='36' cy='38' r='32' fill='url(#glow)'/>",
                         "<g transform='translate(2 14) scale(0.9)'><path d='M22,52 L14,34 Q12,28 18,28 L24,38 V14 Q24,9 28.5,9 Q33,9 33,14 V30 V11 "
                         "Q33,6 37.5,6 Q42,6 42,11 V30 V14 Q42,9 46.5,9 Q51,9 51,14 V40 Q51,52 40,56 Z' fill='#fff' ", outline, "/></g>",
                         "<g transform='translate(44 2) rotate(14) scale(0.24)'>", DieBody(5, "#2b2b2b"), "</g>");
    // Holds both the glow and the die's gradient, since the picture contains a small die. The glow
    // fades to full transparency, so the round light has no hard edge.
    std::string handDefs = "<radialGradient id='glow'><stop offset='0' stop-color='#fff59d'/><stop offset='0.7' stop-color='#ffca28' stop-opacity='0.7'/>"
                           "<stop offset='1' stop-color='#ffca28' stop-opacity='0'/></radialGradient>" + std::string(kDieDefs);
    // The robot told to stop: its head under a red stop sign.
    std::string stop = S(RobotHead(30, 40, 0.46),
                         "<circle cx='52' cy='22' r='15' fill='#e53935' stroke='#fff' stroke-width='3'/>",
                         "<rect x='43' y='19' width='18' height='6' rx='3' fill='#fff'/>");
    // Matches each drawing with the defs it refers to. The menu and chat pictures use flat colours
    // and pass none; a picture listed with the wrong defs would lose its gradient fills.
    return {
        {"tbl_menu", TableIcon(menu)},
        {"tbl_chat", TableIcon(chat)},
        {"tbl_emoji", TableIcon(emoji, emojiDefs)},
        {"tbl_cheat", TableIcon(cheat, kDieDefs)},
        {"tbl_hand", TableIcon(hand, handDefs)},
        {"tbl_stop_robot", TableIcon(stop, kRobotDefs)},
    };
}

// The robot mark on a panel: the robot's head on a round blue badge.
std::string TableBot() {
    // At a scale of 0.4 the head reaches 24.8 units above its origin and 15.2 below. With the
    // origin at 36 it spans about 11 to 51, near the middle of the badge.
    return Doc(64, 64, S("<circle cx='32' cy='32' r='29' fill='", kColours[3].base, "' stroke='#fff' stroke-width='4'/>",
                         RobotHead(32, 36, 0.4)), kRobotDefs);
}

// While the table waits for players or for the connection: four pawn heads of the board's colours
// in a ring, turned by the screen.
std::string TableSpinner() {
    std::string body = "<circle cx='80' cy='80' r='56' fill='none' stroke='#e8cf9f' stroke-width='10' stroke-dasharray='6 10'/>";
    for (int c = 0; c < 4; ++c) {
        // Quarter turns starting at the top, on a circle of radius 56: red (80, 24), green (136,
        // 80), yellow (80, 136), blue (24, 80). With a radius of 20 the heads stay within 4 to 156
        // of the 160 units.
        double a = -M_PI / 2 + c * M_PI / 2;
        double x = 80 + 56 * std::cos(a), y = 80 + 56 * std::sin(a);
        body += S("<circle cx='", x, "' cy='", y + 3, "' r='20' fill='#000' opacity='0.2'/>",
                  "<circle cx='", x, "' cy='", y, "' r='20' fill='url(#head", c, ")' stroke='", kColours[c].dark, "' stroke-width='3'/>",
                  "<ellipse cx='", x - 6, "' cy='", y - 7, "' rx='7' ry='4' fill='#fff' opacity='0.75'/>");
    }
    // The die is 60 units wide and starts at 50, so its middle is the picture's middle at 80, the
    // point the four heads are arranged around.
    body += S("<g transform='translate(50 50) scale(0.6)'>", DieBody(5, "#2b2b2b"), "</g>");
    std::string defs = kDieDefs;
    // The ids head0 to head3 must match the references written in the loop above. Defs and body
    // are joined only in Doc, so it does not matter that they are built after the shapes.
    for (int c = 0; c < 4; ++c) defs += Radial(S("head", c), 0.35, 0.3, "#ffffff", kColours[c].base);
    return Doc(160, 160, body, defs);
}

// The pot of a ranked table: a heap of coins in a wooden bowl.
std::string TablePot() {
    std::string defs = std::string(kCoinDefs) + LinearV("wood", "#a47648", "#5a3d22");
    // The coins come first and the bowl after them. Its rim at y 34 hides their lower parts, so
    // they seem to lie inside.
    std::string body = CoinBody(30, 30, 15) + CoinBody(50, 26, 15) + CoinBody(40, 18, 15) +
                       "<path d='M6,34 H74 Q72,64 40,66 Q8,64 6,34 Z' fill='url(#wood)' stroke='#3b2410' stroke-width='3' stroke-linejoin='round'/>"
                       "<path d='M12,40 H68' stroke='#f3c77a' stroke-width='3' stroke-linecap='round'/>";
    return Doc(80, 70, body, defs);
}

// ---- Avatars --------------------------------------------------------------------------------

struct Look {
    // Used twice by AvatarFace: as the outer colour of the disc and as the colour of the clothes.
    const char* background;
    const char* skin;
    // For style 4 this is the colour of the cap, as no separate hair is drawn.
    const char* hair;
    int style;     // 0 short, 1 long, 2 bun, 3 spiky, 4 cap, 5 curly
    bool glasses;
};

// Builds a face from back to front: disc, long hair, shoulders, neck, head, ears, front hair,
// features, glasses and rim. The parts between disc and rim lie in a clipped group, so shoulders
// and long hair end at the circle instead of at the square's edge.
std::string AvatarFace(const Look& l) {
    std::string defs = Radial("bg", 0.5, 0.3, "#ffffff", l.background);
    std::string clip = "<clipPath id='c'><circle cx='80' cy='80' r='76'/></clipPath>";
    std::string body = "<circle cx='80' cy='80' r='78' fill='url(#bg)'/><g clip-path='url(#c)'>";
    // Long hair needs two parts. This one falls behind the shoulders and must be painted before
    // them; the switch below adds the part over the forehead.
    if (l.style == 1) body += S("<path d='M34,80 Q30,30 80,28 Q130,30 126,80 L130,150 H30 Z' fill='", l.hair, "'/>");
    body += S("<path d='M36,160 Q40,118 80,116 Q120,118 124,160 Z' fill='", l.background, "' stroke='#fff' stroke-width='4' opacity='0.9'/>");
    body += S("<rect x='68' y='100' width='24' height='22' fill='", l.skin, "'/>");
    body += S("<circle cx='80' cy='74' r='38' fill='", l.skin, "'/>");
    body += S("<circle cx='42' cy='78' r='7' fill='", l.skin, "'/><circle cx='118' cy='78' r='7' fill='", l.skin, "'/>");
    // Painted after the head so that the hair covers its upper edge. A style outside 0 to 4 ends
    // in the default and gets curls.
    switch (l.style) {
        case 0: body += S("<path d='M42,70 Q40,32 80,32 Q122,32 118,70 Q108,50 80,48 Q54,48 42,70 Z' fill='", l.hair, "'/>"); break;
        case 1: body += S("<path d='M42,74 Q40,34 80,34 Q120,34 118,74 Q100,46 70,50 Q52,56 42,74 Z' fill='", l.hair, "'/>"); break;
        case 2: body += S("<circle cx='80' cy='28' r='16' fill='", l.hair, "'/><path d='M42,70 Q42,36 80,36 Q118,36 118,70 Q104,50 80,50 Q56,50 42,70 Z' fill='", l.hair, "'/>"); break;
        case 3: body += S("<path d='M42,66 L46,36 L58,48 L66,28 L78,44 L88,26 L96,44 L108,30 L112,50 L118,66 Q100,52 80,52 Q60,52 42,66 Z' fill='", l.hair, "'/>"); break;
        case 4: body += S("<path d='M40,64 Q42,30 80,30 Q118,30 120,64 Z' fill='", l.hair, "'/><rect x='70' y='58' width='66' height='10' rx='5' fill='", l.hair, "'/>"); break;
        // Seven discs 11.3 units apart, from x 46 to 113.8. The sine lifts them into an arch: the
        // outer ones stay at about 46 and the middle one rises to 36.
        default: for (int i = 0; i < 7; ++i) body += S("<circle cx='", 46 + i * 11.3, "' cy='", 46 - std::sin(i * 0.52) * 10, "' r='12' fill='", l.hair, "'/>");
    }
    body += "<circle cx='66' cy='78' r='5' fill='#2b2b2b'/><circle cx='94' cy='78' r='5' fill='#2b2b2b'/>"
            "<circle cx='64' cy='76' r='1.6' fill='#fff'/><circle cx='92' cy='76' r='1.6' fill='#fff'/>"
            "<path d='M66,94 Q80,106 94,94' fill='none' stroke='#8a3b2a' stroke-width='4' stroke-linecap='round'/>"
            "<circle cx='58' cy='92' r='6' fill='#ff8a80' opacity='0.45'/><circle cx='102' cy='92' r='6' fill='#ff8a80' opacity='0.45'/>";
    // The lenses use the same centres as the eyes, (66, 78) and (94, 78); if the eyes move, the
    // glasses have to follow.
    if (l.glasses)
        body += "<g fill='none' stroke='#263238' stroke-width='3.5'><circle cx='66' cy='78' r='11'/><circle cx='94' cy='78' r='11'/>"
                "<path d='M77,78 H83'/></g>";
    // The clipped group is closed before the rim is drawn, otherwise the circle of radius 76 would
    // cut off the outer half of its line.
    body += "</g><circle cx='80' cy='80' r='76' fill='none' stroke='#fff' stroke-width='5'/>";
    return Doc(160, 160, body, defs + clip);
}

// The same disc and rim as AvatarFace, with a plain head and shoulders in place of a face. The
// clip is defined inside the body here, and the reference by id works the same way.
std::string AvatarPlaceholder() {
    std::string defs = Radial("bg", 0.5, 0.3, "#eceff1", "#90a4ae");
    return Doc(160, 160,
               "<circle cx='80' cy='80' r='78' fill='url(#bg)'/>"
               "<clipPath id='c'><circle cx='80' cy='80' r='76'/></clipPath>"
               "<g clip-path='url(#c)' fill='#ffffff' opacity='0.9'><circle cx='80' cy='64' r='30'/>"
               "<path d='M26,160 Q30,104 80,102 Q130,104 134,160 Z'/></g>"
               "<circle cx='80' cy='80' r='76' fill='none' stroke='#fff' stroke-width='5'/>",
               defs);
}

// w and h are the size of the stored sprite and are independent of the drawing's own units. They
// should keep its proportions: a pawn of 100 x 140 goes in as 60 x 84. The text is taken by value
// and moved on, so a freshly built picture is not copied again.
void Add(std::vector<SpriteSource>& out, const std::string& atlas, const std::string& name, std::string svg, double w, double h) {
    SpriteSource s;
    s.atlas = atlas;
    s.name = name;
    s.svg = std::move(svg);
    s.w = w;
    s.h = h;
    out.push_back(std::move(s));
}

}  // namespace

// Returns the sprites grouped by atlas. The names and sizes set here are what a SpriteSource
// carries on, so a renamed entry changes the sprite's name. The function reads kRobotDefs, a
// string built during static initialisation, so it must not be called from another file's static
// initialiser.
std::vector<SpriteSource> DrawnSprites() {
    std::vector<SpriteSource> out;
    // Board: 15 cells of 70 units.
    Add(out, "Board", "board", Board(), 1050, 1050);
    // Both the board (1050 of 1500) and the glow (448 of 640) are stored at 0.7. The frame's 580
    // units therefore match the scale of the 592 unit base it surrounds.
    Add(out, "Board", "home_glow", HomeGlow(), 448, 448);
    Add(out, "Board", "tbl_button", TableButton(), 120, 122);
    Add(out, "Board", "tbl_plate", TablePlate(), 300, 80);
    for (auto& [name, svg] : TableIcons()) Add(out, "Board", name, svg, 72, 72);
    Add(out, "Board", "tbl_bot", TableBot(), 64, 64);
    Add(out, "Board", "tbl_spinner", TableSpinner(), 160, 160);
    Add(out, "Board", "tbl_pot", TablePot(), 80, 70);

    // In colour index order, so that pieceNames[c] and kColours[c] belong together.
    const char* pieceNames[4] = {"r1", "g1", "y1", "b1"};
    for (int c = 0; c < 4; ++c) Add(out, "Pieces", pieceNames[c], Pawn(kColours[c]), 60, 84);
    Add(out, "Pieces", "effect", PieceGlow(), 96, 96);
    Add(out, "Pieces", "ring", PieceRing(), 80, 80);

    // Faces are named by their value, 1 to 6, while the rolling frames below are named 0 to 5.
    // Both are stored at 0.9 of their drawing, 90 of 100 and 108 of 120, so the scales match.
    for (int f = 1; f <= 6; ++f) Add(out, "Sprites/diceValues", std::to_string(f), DieFace(f), 90, 90);
    for (int f = 0; f < 6; ++f) Add(out, "Sprites/diceRoll", std::to_string(f), DieRoll(f), 108, 108);

    // Also in colour index order; the first name carries no number, so the suffix equals the index
    // only from 1 on.
    const char* backs[4] = {"g_headback", "g_headback1", "g_headback2", "g_headback3"};
    const char* colourNames[4] = {"red", "green", "yellow", "blue"};
    for (int c = 0; c < 4; ++c) {
        Add(out, "Menu", backs[c], HeadBack(kColours[c]), 320, 140);
        Add(out, "Menu", S("btn_round_", colourNames[c]), RoundButton(kColours[c]), 120, 122);
        Add(out, "Menu", S("btn_", colourNames[c]), PillButton(kColours[c]), 320, 114);
    }
    // A fifth palette outside the four player colours, used for two buttons.
    const Palette orange = {"#fb8c00", "#ffb74d", "#b35900", "#ffe0b2"};
    Add(out, "Menu", "btn_round_orange", RoundButton(orange), 120, 122);
    Add(out, "Menu", "btn_orange", PillButton(orange), 320, 114);
    Add(out, "Menu", "panel", Panel(), 600, 500);
    Add(out, "Menu", "ribbon", Ribbon(), 500, 110);
    Add(out, "Menu", "timer_ring", TimerRing(), 160, 160);
    Add(out, "Menu", "bubble", Bubble(), 220, 152);
    Add(out, "Menu", "chat_bubble", ChatBubble(), 220, 100);
    Add(out, "Menu", "chat_tail", ChatTail(), 32, 32);
    Add(out, "Menu", "turn_tip", TurnTip(), 80, 70);
    Add(out, "Menu", "bot", Robot(), 64, 64);
    Add(out, "Menu", "red_point", RedPoint(), 32, 32);
    Add(out, "Menu", "star", GoldStar(), 64, 64);
    Add(out, "Menu", "avatar_frame", AvatarFrame(), 140, 140);
    Add(out, "Menu", "dice_idle", DiceIdle(), 120, 120);
    Add(out, "Menu", "white", Solid("#ffffff"), 16, 16);
    // Background and fill get the same size, which keeps the two drawings from Bar aligned.
    Add(out, "Menu", "bar_bg", Bar(false), 300, 30);
    Add(out, "Menu", "bar_fill", Bar(true), 300, 30);
    Add(out, "Menu", "toggle_on", Toggle(true), 100, 56);
    Add(out, "Menu", "toggle_off", Toggle(false), 100, 56);
    for (auto& [name, svg] : Icons()) Add(out, "Menu", name, svg, 64, 64);
    Add(out, "Menu", "check", Check(), 64, 64);
    Add(out, "Menu", "select_frame", SelectFrame(), 160, 160);
    Add(out, "Menu", "cell", ListCell(), 160, 160);
    // The braces become the three faces of the choice. CheatChoice takes an array of exactly
    // three, so a list that is too long does not compile.
    Add(out, "Menu", "cheat_even", CheatChoice({2, 4, 6}, kColours[3].base), 100, 100);
    Add(out, "Menu", "cheat_odd", CheatChoice({1, 3, 5}, kColours[1].base), 100, 100);
    Add(out, "Menu", "cheat_high", CheatChoice({4, 5, 6}, kColours[0].base), 100, 100);
    Add(out, "Menu", "cheat_low", CheatChoice({1, 2, 3}, "#fb8c00"), 100, 100);
    // Covers exactly the counts PlayersPicture can draw, and names them players2 to players4.
    for (int n = 2; n <= 4; ++n) Add(out, "Menu", S("players", n), PlayersPicture(n), 200, 124);

    // Drawn at 220 x 140 and stored at about 0.84 of that: 186 / 220 and 118 / 140 are nearly
    // equal, so the pictures are not visibly stretched.
    Add(out, "MainBG", "mode_computer", ModeComputer(), 186, 118);
    Add(out, "MainBG", "mode_local", ModeLocal(), 186, 118);
    Add(out, "MainBG", "mode_online", ModeOnline(), 186, 118);
    Add(out, "MainBG", "mode_friends", ModeFriends(), 186, 118);

    Add(out, "Coins", "coin", Coin(), 80, 84);
    Add(out, "Coins", "diamond", Diamond(), 80, 80);
    const int packages[6] = {10, 20, 50, 100, 200, 400};
    for (int i = 0; i < 6; ++i) {
        // The coin sprites are named after the table's numbers, coin10 to coin400, while the
        // picture only depends on the place in the table: the third, coin50, shows three coins.
        // The numbers are ints; as doubles they would bring decimals into the name.
        Add(out, "Coins", S("coin", packages[i]), CoinHeap(i + 1), 160, 140);
        // These are numbered by step instead, diamonds1 to diamonds6, with as many gems as the
        // number says.
        Add(out, "Coins", S("diamonds", i + 1), GemHeap(i + 1), 160, 140);
    }

    const Look looks[10] = {
        {"#ffb74d", "#f8d2b0", "#5d4037", 0, false}, {"#f48fb1", "#f1c27d", "#3e2723", 1, false},
        {"#81d4fa", "#e0ac69", "#212121", 3, false}, {"#a5d6a7", "#ffdbac", "#f9a825", 2, false},
        {"#ce93d8", "#8d5524", "#1b1b1b", 5, false}, {"#fff176", "#f8d2b0", "#d84315", 4, false},
        {"#90caf9", "#c68642", "#4e342e", 0, true},  {"#ffab91", "#ffdbac", "#6d4c41", 1, true},
        {"#80cbc4", "#f1c27d", "#37474f", 3, true},  {"#b39ddb", "#e0ac69", "#880e4f", 2, true},
    };
    Add(out, "Avatars", "0", AvatarPlaceholder(), 160, 160);
    // Name 0 is the placeholder, so the faces shift by one: looks[0] becomes "1" and looks[9]
    // becomes "10". Reordering the table would give existing names other faces.
    for (int i = 0; i < 10; ++i) Add(out, "Avatars", std::to_string(i + 1), AvatarFace(looks[i]), 160, 160);
    return out;
}

}  // namespace ludo::art
