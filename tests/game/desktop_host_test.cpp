#include <gtest/gtest.h>

#include "hosts/desktop/desktop_host.h"

namespace {

TEST(DesktopHost, AcceptsEveryHostMethodAndRefusesOthers) {
    platform::Log log;
    fireline::DesktopHost host(log);
    EXPECT_TRUE(host.on_device());
    for (const std::string& m : fireline::DesktopHost::methods()) EXPECT_NO_THROW(host.call(m, "")) << m;
    EXPECT_EQ(fireline::DesktopHost::methods().size(), 24u);
    EXPECT_FALSE(host.call_bool("HasCameraaPremission"));
    EXPECT_THROW(host.call("ShowRewardVideo"), platform::HostError) << "the host's own spelling has a zero";
    EXPECT_EQ(log.lines().front().text, "host: AddScore \"\"");
}

}  // namespace
