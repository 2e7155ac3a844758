/*
 * Hands the two process settings to a callback kept in one process-wide slot; a later SetApplier
 * replaces the earlier one.
 */
#include "foundation/config/CommonSetting.h"

namespace ludo {
namespace {
CommonSetting::Applier& CurrentApplier() {
    static CommonSetting::Applier applier;
    return applier;
}
}  // namespace

void CommonSetting::SetApplier(Applier applier) { CurrentApplier() = std::move(applier); }

void CommonSetting::Apply() const {
    if (CurrentApplier()) CurrentApplier()(runInBackground, targetFrameRate);
}

}  // namespace ludo
