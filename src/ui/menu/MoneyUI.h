#pragma once
#include "engine/Component.h"
#include "foundation/host/ClientEvent.h"

namespace ludo {

class Props;
class Text;

// The money bar: the coin and diamond balances, redrawn when it becomes active and whenever the
// profile is saved. Its buttons open the stores (or, without purchases, offer a video for diamonds).
class MoneyUI : public Component {
public:
    static inline MoneyUI* Ins = nullptr;

    Text* txtCoin = nullptr;
    Text* txtDiamond = nullptr;

    void Refresh();
    void OnCoinClick();
    void OnDiamondClick();

    void Configure(Props& props) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnMineInfoChanged(const ClientEvent& e, const EventArgs& args);
    static void WatchVideoForDiamonds();
    bool listening_ = false;
};

}  // namespace ludo
