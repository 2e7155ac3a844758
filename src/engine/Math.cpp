/*
 * Turns hex colour text into floats, and builds and inverts the 2D affine maps that place nodes.
 */
#include "engine/Math.h"

#include <cstring>

namespace ludo {

namespace {
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}
}  // namespace

bool Color::Parse(const char* text, Color* out) {
    if (!text) return false;
    if (*text == '#') ++text;
    size_t n = std::strlen(text);
    if (n != 6 && n != 8) return false;
    // Alpha starts at 1, so six digits give an opaque colour.
    float parts[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < n / 2; ++i) {
        int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        parts[i] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    *out = Color(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

Affine2 Affine2::Inverse() const {
    float det = Determinant();
    if (det == 0 || !std::isfinite(det)) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The translation becomes the inverse linear part applied to -t: scale 2 with tx 10 gives ia
    // 0.5 and tx -5, so 14 maps back to 2.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2 Affine2::TRS(Vector2 t, float degrees, Vector2 s) {
    float cs = 1, sn = 0;
    if (degrees != 0) {
        float rad = degrees * 3.14159265358979323846f / 180.f;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    // Scale, then rotation, then translation: at 90 degrees with scale (2, 1), the point (1, 0)
    // lands near (0, 2) + t.
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

}  // namespace ludo
