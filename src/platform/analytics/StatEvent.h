#pragma once
// The named usage events. Game code triggers one of these and never talks to analytics itself:
//
//     StatEvent::联机_胜利.Trigger();
//     auto p = JObject::New();
//     p->Add("开启", false);
//     StatEvent::设置_震动.Trigger(p);          // sent as {"开启": "False"}
//
// The identifier is the wire name, sent as it stands.
#include "foundation/json/Json.h"

#include <string_view>
#include <array>
#include <string>

namespace ludo {

class StatEvent {
public:
    const std::string id;

    // Hands the event to the host's analytics module; nothing happens without one.
    void Trigger(const JObjectPtr& param = nullptr) const;
    // The named event, logged as "StatEvent <name>" and triggered; an unknown name is only logged.
    static void Send(std::string_view name);

    static const StatEvent 进入新手引导;
    static const StatEvent 通过新手引导;
    static const StatEvent 改昵称;
    static const StatEvent 改头像;
    static const StatEvent 改国旗;
    static const StatEvent 购买金币;
    static const StatEvent 购买钻石;
    static const StatEvent 观看广告;
    static const StatEvent 视频广告_双倍奖励;
    static const StatEvent 购买去广告;
    static const StatEvent 签到入口;
    static const StatEvent 签到;
    static const StatEvent 转盘入口;
    static const StatEvent 转盘;
    static const StatEvent 点赞入口;
    static const StatEvent 设置入口;
    static const StatEvent 设置_选择语言;
    static const StatEvent 设置_音效;
    static const StatEvent 设置_声音;
    static const StatEvent 设置_通知;
    static const StatEvent 设置_聊天;
    static const StatEvent 设置_震动;
    static const StatEvent 设置_分享;
    static const StatEvent 兑换码;
    static const StatEvent 联机_入口;
    static const StatEvent 联机_托管;
    static const StatEvent 联机_发送聊天;
    static const StatEvent 联机_发送表情;
    static const StatEvent 联机_使用上帝之手;
    static const StatEvent 联机_中途离开;
    static const StatEvent 联机_胜利;
    static const StatEvent 联机_失败;
    static const StatEvent 联机_再来一局;
    static const StatEvent 好友_入口;
    static const StatEvent 好友_托管;
    static const StatEvent 好友_发送聊天;
    static const StatEvent 好友_发送表情;
    static const StatEvent 好友_使用上帝之手;
    static const StatEvent 好友_中途离开;
    static const StatEvent 好友_胜利;
    static const StatEvent 好友_失败;
    static const StatEvent 好友_再来一局;
    static const StatEvent 好友_创建房间;
    static const StatEvent 好友_加入房间;
    static const StatEvent 单机_入口;
    static const StatEvent 单机_使用上帝之手;
    static const StatEvent 单机_中途离开;
    static const StatEvent 单机_胜利;
    static const StatEvent 单机_失败;
    static const StatEvent 单机_再来一局;
    static const StatEvent 本地_入口;
    static const StatEvent 本地_中途离开;
    static const StatEvent 本地_胜利;
    static const StatEvent 本地_失败;
    static const StatEvent 本地_再来一局;
    static const StatEvent 本地_踢出玩家;

    // Every event, in declaration order.
    static const std::array<const StatEvent*, 56>& All();

private:
    explicit StatEvent(const char* id) : id(id) {}
};

}  // namespace ludo
