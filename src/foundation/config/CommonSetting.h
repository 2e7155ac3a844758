#pragma once
#include <functional>

namespace ludo {

// Process settings applied when the first scene starts: keep running in the background, frame-rate
// target. The engine layer installs the applier; without one Apply does nothing.
class CommonSetting {
public:
    bool runInBackground = true;
    int targetFrameRate = 60;

    using Applier = std::function<void(bool runInBackground, int targetFrameRate)>;
    static void SetApplier(Applier applier);

    void Apply() const;
};

}  // namespace ludo
