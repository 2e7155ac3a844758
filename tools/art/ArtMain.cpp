// Build-time art tool: rasterises the drawn sprites and the listed SVG files and packs them into
// atlases, one PNG plus one .atlas.json per atlas.
//
//   ludo_art --out DIR [--ppu N] [--list FILE]
//
// FILE holds one sprite per line: atlas <TAB> sprite <TAB> svg path <TAB> width <TAB> height (units;
// 0 0 takes the document's own size). An atlas named "A/B" is written to DIR/A/B.*, any other to
// DIR/Atlases/<name>.*.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Sprite.h"

namespace fs = std::filesystem;

namespace ludo::art {
namespace {

// Empty pixels left between neighbouring pictures and along the sheet's edges.
constexpr int kPadding = 2;
constexpr int kMaxSide = 4096;

// One rendered sprite. The surface is a plain pointer that copies share, and Main destroys it
// after its atlas has been handled. PackShelves fills x and y.
struct Raster {
    std::string name;
    cairo_surface_t* surface = nullptr;
    int w = 0, h = 0;
    int x = 0, y = 0;
};

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Renders one SVG document into a surface of the sprite's size in pixels; false (with a message) on failure.
bool Rasterise(const SpriteSource& src, double ppu, Raster& out) {
    // Text held in the source wins; the path is read only when that text is empty.
    std::string text = src.svg;
    if (text.empty() && !ReadFile(src.path, text)) {
        std::cerr << "ludo_art: cannot read " << src.path << "\n";
        return false;
    }
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
    if (!handle) {
        std::cerr << "ludo_art: " << src.atlas << "/" << src.name << ": " << (error ? error->message : "bad SVG") << "\n";
        if (error) g_error_free(error);
        return false;
    }
    double w = src.w, h = src.h;
    // One missing dimension replaces both: 0 by 50 takes the document's own width and height. The
    // result is still multiplied by ppu below.
    if (w <= 0 || h <= 0) {
        gdouble iw = 0, ih = 0;
        if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &iw, &ih) || iw <= 0 || ih <= 0) {
            std::cerr << "ludo_art: " << src.path << " has no size of its own; give one in the list\n";
            g_object_unref(handle);
            return false;
        }
        w = iw;
        h = ih;
    }
    out.name = src.name;
    // Rounds to the nearest pixel but keeps at least one: 45 units at ppu 1.5 make 67.5, so 68
    // pixels.
    out.w = std::max(1, static_cast<int>(std::lround(w * ppu)));
    out.h = std::max(1, static_cast<int>(std::lround(h * ppu)));
    out.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.w, out.h);
    cairo_t* cr = cairo_create(out.surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(out.w), static_cast<double>(out.h)};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!ok) {
        std::cerr << "ludo_art: " << src.atlas << "/" << src.name << ": " << (error ? error->message : "render failed") << "\n";
        if (error) g_error_free(error);
        return false;
    }
    return true;
}

// Shelf packing of pictures sorted by height; returns the packed height, or -1 when it does not fit.
int PackShelves(std::vector<Raster*>& order, int width) {
    // With width 64, pictures of 20x30, 20x30 and 20x10 go to (2,2), (24,2) and, since 46 + 20 + 2
    // exceeds 64, to (2,34) on a new shelf. The returned height is 34 + 10 + 2 = 46.
    int x = kPadding, y = kPadding, shelf = 0;
    for (Raster* r : order) {
        if (r->w + 2 * kPadding > width) return -1;
        if (x + r->w + kPadding > width) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        // Each call overwrites the positions of the one before, so the last call decides where the
        // pictures lie.
        r->x = x;
        r->y = y;
        x += r->w + kPadding;
        shelf = std::max(shelf, r->h);
    }
    return y + shelf + kPadding;
}

// Quotes a string for JSON. Bytes from 0x20 up pass through unchanged, UTF-8 sequences included;
// the cast to unsigned keeps those sequences from counting as negative and so as control
// characters.
std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Packs one atlas and writes its two files. Sorting works on pointers, so the sprites keep their
// list order in the JSON while the packer stores positions straight into them.
bool WriteAtlas(const fs::path& outDir, const std::string& atlas, std::vector<Raster>& sprites, double ppu) {
    std::vector<Raster*> order;
    for (Raster& r : sprites) order.push_back(&r);
    // Tallest first, then widest, so that a shelf is filled with pictures of similar height. The
    // stable sort leaves equal sizes in list order, which keeps the layout the same from run to
    // run.
    std::stable_sort(order.begin(), order.end(), [](const Raster* a, const Raster* b) {
        return a->h != b->h ? a->h > b->h : a->w > b->w;
    });
    // The smallest sheet among the widest picture's width and the powers of two above it,
    // keeping sheets no more than four times as tall as wide.
    int widest = 0;
    for (const Raster* r : order) widest = std::max(widest, r->w + 2 * kPadding);
    // A widest picture of 100 pixels, padding included, gives the candidates 100, 128, 256 and so
    // on up to 4096.
    std::vector<int> widths{widest};
    for (int width = 64; width <= kMaxSide; width *= 2) {
        if (width > widest) widths.push_back(width);
    }
    int bestW = 0, bestH = 0;
    for (int width : widths) {
        int height = PackShelves(order, width);
        if (height < 0 || height > kMaxSide || height > 4 * width) continue;
        // bestW of 0 means that no width has fitted yet. On equal areas the earlier, narrower
        // sheet stays.
        if (bestW == 0 || static_cast<long>(width) * height < static_cast<long>(bestW) * bestH) {
            bestW = width;
            bestH = height;
        }
    }
    // The trials left the positions of the last width tried, so the chosen width has to be packed
    // again before drawing.
    PackShelves(order, bestW);

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bestW, bestH);
    cairo_t* cr = cairo_create(sheet);
    for (const Raster& r : sprites) {
        cairo_set_source_surface(cr, r.surface, r.x, r.y);
        cairo_paint(cr);
    }
    cairo_destroy(cr);

    fs::path base = atlas.find('/') != std::string::npos ? outDir / atlas : outDir / "Atlases" / atlas;
    fs::create_directories(base.parent_path());
    std::string imageName = base.filename().string() + ".png";
    fs::path pngPath = base.parent_path() / imageName;
    fs::path tmpPng = pngPath;
    // The temporary file sits beside its target, so the rename stays within one directory.
    tmpPng += ".tmp";
    cairo_status_t status = cairo_surface_write_to_png(sheet, tmpPng.c_str());
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::cerr << "ludo_art: cannot write " << pngPath << ": " << cairo_status_to_string(status) << "\n";
        return false;
    }

    std::ostringstream json;
    json << "{\"image\":" << JsonString(imageName) << ",\"width\":" << bestW << ",\"height\":" << bestH
         << ",\"ppu\":" << ppu << ",\"sprites\":{";
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Raster& r = sprites[i];
        json << (i ? "," : "") << "\n  " << JsonString(r.name) << ":{\"x\":" << r.x << ",\"y\":" << r.y << ",\"w\":" << r.w
             << ",\"h\":" << r.h << "}";
    }
    json << "\n}}\n";
    fs::path jsonPath = base.parent_path() / (base.filename().string() + ".atlas.json");
    fs::path tmpJson = jsonPath;
    tmpJson += ".tmp";
    {
        std::ofstream out(tmpJson, std::ios::binary);
        out << json.str();
        if (!out) {
            std::cerr << "ludo_art: cannot write " << jsonPath << "\n";
            return false;
        }
    }
    // Both files appear together, so a half-built atlas never passes for a finished one.
    fs::rename(tmpPng, pngPath);
    // The JSON comes last, so in a first build its presence means that the PNG is already in
    // place.
    fs::rename(tmpJson, jsonPath);
    return true;
}

// Appends the sprites of the list to those already in out. The first malformed line fails the
// whole list; blank lines are skipped but still counted for the message.
bool ReadList(const std::string& path, std::vector<SpriteSource>& out) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "ludo_art: cannot read list " << path << "\n";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t')) fields.push_back(field);
        // getline yields no field after a final tab, so a line with an empty height has four
        // fields and is refused. An unknown size has to be written as 0.
        if (fields.size() != 5) {
            std::cerr << "ludo_art: " << path << ":" << number << ": expected 5 fields\n";
            return false;
        }
        SpriteSource s;
        s.atlas = fields[0];
        s.name = fields[1];
        s.path = fields[2];
        // atof turns text that is not a number into 0, which later selects the document's own
        // size.
        s.w = std::atof(fields[3].c_str());
        s.h = std::atof(fields[4].c_str());
        out.push_back(std::move(s));
    }
    return true;
}

int Main(int argc, char** argv) {
    std::string outDir, list;
    double ppu = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) outDir = argv[++i];
        else if (a == "--list" && i + 1 < argc) list = argv[++i];
        else if (a == "--ppu" && i + 1 < argc) ppu = std::atof(argv[++i]);
        else {
            std::cerr << "usage: ludo_art --out DIR [--ppu N] [--list FILE]\n";
            return 2;
        }
    }
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (outDir.empty() || !(ppu > 0)) {
        std::cerr << "usage: ludo_art --out DIR [--ppu N] [--list FILE]\n";
        return 2;
    }
    // Drawn sprites come first; listed ones with the same atlas name join them in one sheet.
    std::vector<SpriteSource> sources = DrawnSprites();
    if (!list.empty() && !ReadList(list, sources)) return 1;

    std::map<std::string, std::vector<Raster>> atlases;
    std::vector<std::string> atlasOrder;
    bool ok = true;
    for (const SpriteSource& src : sources) {
        Raster r;
        // A failed sprite does not end the loop, so one run reports the others too. With ok false
        // no atlas is written.
        if (!Rasterise(src, ppu, r)) {
            ok = false;
            continue;
        }
        auto& bucket = atlases[src.atlas];
        // The map sorts by name; this list remembers the order of first appearance. The bucket is
        // filled below in the same pass, so a name enters once.
        if (bucket.empty()) atlasOrder.push_back(src.atlas);
        for (const Raster& other : bucket) {
            if (other.name == r.name) {
                std::cerr << "ludo_art: sprite " << src.atlas << "/" << r.name << " is listed twice\n";
                ok = false;
            }
        }
        // A duplicate is stored too, so that its surface is released with the others.
        bucket.push_back(r);
    }
    for (const std::string& name : atlasOrder) {
        // After a failure the remaining atlases are not written, but their surfaces are still
        // destroyed. Atlases finished earlier stay on disk.
        if (ok && !WriteAtlas(outDir, name, atlases[name], ppu)) ok = false;
        for (Raster& r : atlases[name]) cairo_surface_destroy(r.surface);
    }
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace ludo::art

int main(int argc, char** argv) { return ludo::art::Main(argc, argv); }
