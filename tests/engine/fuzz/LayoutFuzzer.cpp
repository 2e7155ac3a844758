// Feeds arbitrary text to the layout builder and the atlas reader: they must fail cleanly, never crash,
// and a layout that builds must also be destroyed cleanly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Layout.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/log/Log.h"

namespace {

class Named : public ludo::Behaviour {
public:
    void Configure(ludo::Props& p) override {
        p.String("label");
        p.Get<ludo::Text>("target");
        p.List<ludo::Image>("images");
        p.Vec3("at");
        p.ColorValue("tint");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ludo::HeadlessDriver* driver = [] {
        ludo::Log::SetSink([](ludo::Log::Level, std::string_view) {});
        ludo::RegisterBehaviour("Named", [] { return std::make_unique<Named>(); });
        auto* d = new ludo::HeadlessDriver();
        d->GetEngine().GetResources().SetRoot(std::string(LUDO_FUZZ_DATA));
        return d;
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)ludo::Atlas::Parse(text, "Fuzz", "/tmp/Fuzz.png");
    if (ludo::Node* n = ludo::InstantiateText(driver->GetEngine(), text, "Fuzz.layout.json").ValueOr(nullptr)) {
        driver->Step(1);
        n->Destroy();
    }
    driver->Step(1);
    return 0;
}
