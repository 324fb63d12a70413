#include "platform/headless_services.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(HeadlessServices, ErrorMessagesAreRememberedForTheExitStatus) {
    HeadlessServices hs;
    Services s = hs.services();
    s.messages.show(MessageKind::Information, u"fine");
    EXPECT_FALSE(hs.messages.errorShown());
    s.messages.show(MessageKind::Error, u"broken", u"Open");
    EXPECT_TRUE(hs.messages.errorShown());
    EXPECT_EQ(hs.messages.shown().size(), 2u);
}

TEST(HeadlessServices, PrompterHandsOutPresetPasswordsThenGivesUp) {
    PresetPrompter prompter({"first", "second"});
    EXPECT_EQ(prompter.askPassword(u"Password:"), "first");
    EXPECT_EQ(prompter.askPassword(u"Password:"), "second");
    EXPECT_EQ(prompter.askPassword(u"Password:"), std::nullopt);
    EXPECT_EQ(prompter.passwordRequests(), 3);
    EXPECT_TRUE(prompter.askYesNo(u"?", true));
}

}  // namespace
}  // namespace halvora
