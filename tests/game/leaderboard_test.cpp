// The leaderboard and sign-in facade: the toggling sign-in button, score and board texts, the callbacks that
// show the name and avatar, the avatar folder under the data folder and the avatar picture the host saves there.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "../fixtures/host/host_world.h"
#include "host_facade/LeaderBoard.h"
#include "i18n/TextManager.h"
#include "platform/files/data_folder.h"
#include "platform/image/picture.h"
#include "platform/store/settings_store.h"

namespace {

using namespace platform;
using fireline::LeaderBoard;
using fixtures::HostWorld;

// Drives the LeaderBoard facade against a fixture host that records each call, then plays the
// host's part by posting callbacks to the object named "LeaderBoard". Requests go out through the
// facade; the answers come in as callbacks, and the test runs frames after posting before it looks
// at the result. Login and iconPath are static, so they outlive a single world, and the tests set
// or check them with that in mind. The avatar tests need SendImagePath to have made the UserIcon
// folder before a picture name is posted.
LeaderBoard* add_board(HostWorld& h) { return h.w->create_object("LeaderBoard")->add<LeaderBoard>(); }

TEST(LeaderBoard, TheSignInButtonTogglesAndOnlyTheCallbacksChangeTheState) {
    HostWorld h("lb-toggle");
    fireline::TextManager::textTable = std::map<std::string, std::string>{{"SIGN IN", "PRIJAVA"}};
    add_board(h);
    ASSERT_FALSE(LeaderBoard::Login);

    LeaderBoard::LogIn(*h.w);
    EXPECT_EQ(h.methods(), std::vector<std::string>{"LogIn"});
    EXPECT_EQ(h.args("LogIn"), std::vector<std::string>{""});
    EXPECT_FALSE(LeaderBoard::Login);  // not until the host says so

    h.w->post_callback("LeaderBoard", "IsLogIn", std::string("Ana"));
    h.frames(1);
    EXPECT_TRUE(LeaderBoard::Login);
    EXPECT_EQ(h.w->store().get_int("LogInLeader"), 1);
    EXPECT_EQ(h.w->store().get_string("PlayerName"), "Ana");
    EXPECT_EQ(h.name_label->text, "Ana");
    // The callback has to save the store as well as change it, or the sign-in would be lost with
    // the session.
    EXPECT_FALSE(h.w->store().dirty());

    // A different sprite goes in first, so the later check for the default avatar proves that
    // signing out put it back.
    h.avatar->set_sprite(std::make_shared<SpriteAsset>());
    // Forgets the first LogIn, so that methods() lists just what the second press sends.
    h.host->clear_calls();
    LeaderBoard::LogIn(*h.w);  // signed in: the same button signs out
    EXPECT_EQ(h.methods(), std::vector<std::string>{"LogOut"});
    EXPECT_EQ(h.args("LogOut"), std::vector<std::string>{""});
    // Asking to sign out leaves the flag up, just as asking to sign in left it down; the LogOut
    // callback lowers it.
    EXPECT_TRUE(LeaderBoard::Login);

    h.w->post_callback("LeaderBoard", "LogOut", std::string("Ana"));
    h.frames(1);
    EXPECT_FALSE(LeaderBoard::Login);
    EXPECT_TRUE(h.logged("LofOut :  Ana"));
    EXPECT_EQ(h.w->store().get_int("LogInLeader"), 0);
    EXPECT_EQ(h.avatar->sprite, h.default_avatar);
    EXPECT_EQ(h.name_label->text, "PRIJAVA");                     // shown translated
    EXPECT_EQ(h.w->store().get_string("PlayerName"), "SIGN IN");  // stored as the key
    EXPECT_FALSE(h.w->store().dirty());
}

TEST(LeaderBoard, TheFlagComesFromTheStoreWheneverTheFacadeBecomesActive) {
    // Without a stored value the flag reads as signed out. The 7 shows that a nonzero value other
    // than 1 also counts as signed in.
    const struct {
        int stored;  // -1: never stored
        bool login;
    } cases[] = {{-1, false}, {0, false}, {1, true}, {7, true}};
    for (const auto& c : cases) {
        HostWorld h("lb-flag");
        if (c.stored >= 0) h.w->store().set_int("LogInLeader", c.stored);
        // The static flag starts out wrong on purpose: if add_board did not read the store, the
        // next check would fail.
        LeaderBoard::Login = !c.login;
        LeaderBoard* b = add_board(h);
        EXPECT_EQ(LeaderBoard::Login, c.login) << c.stored;
        // Signed in elsewhere while the menu was away: the next showing reads it again.
        h.w->store().set_int("LogInLeader", c.login ? 0 : 1);
        // The reading hangs on activation, so the object goes off and on again. With 7 stored,
        // Login is true, the store then gets 0, and after this pair Login must be false.
        b->object().set_active(false);
        b->object().set_active(true);
        EXPECT_EQ(LeaderBoard::Login, !c.login) << c.stored;
    }
}

// One facade call with the host method and the single text argument it must produce. The op is
// kept as a function because it runs three times: normally, with the host failing, and in the
// editor world.
struct CallCase {
    const char* name;
    std::function<void(World&)> op;
    const char* method;
    const char* arg;
};

TEST(LeaderBoard, ScoresAndBoardsGoOutAsDecimalTextAndFailuresRaise) {
    // Score and board number are joined by an underscore, so "123456" on board 12 goes out as
    // "123456_12". The "sign in" row relies on Login being false when it runs, since LogIn would
    // otherwise send LogOut.
    const CallCase cases[] = {
        {"score", [](World& w) { LeaderBoard::AddScore(w, "57", 0); }, "AddScore", "57_0"},
        {"zero", [](World& w) { LeaderBoard::AddScore(w, "0", 0); }, "AddScore", "0_0"},
        {"other board", [](World& w) { LeaderBoard::AddScore(w, "123456", 12); }, "AddScore", "123456_12"},
        {"open", [](World& w) { LeaderBoard::LeaderboardOpen(w, 0); }, "LeaderboardOpen", "0"},
        {"open 3", [](World& w) { LeaderBoard::LeaderboardOpen(w, 3); }, "LeaderboardOpen", "3"},
        {"sign in", [](World& w) { LeaderBoard::LogIn(w); }, "LogIn", ""},
        {"sign out", [](World& w) { LeaderBoard::LogOut(w); }, "LogOut", ""},
    };
    for (const CallCase& c : cases) {
        HostWorld h("lb-call");
        c.op(*h.w);
        EXPECT_EQ(h.methods(), std::vector<std::string>{c.method}) << c.name;
        EXPECT_EQ(h.args(c.method), std::vector<std::string>{c.arg}) << c.name;
        // From here the host refuses this method, and its HostError must reach the caller instead
        // of being swallowed by the facade.
        h.host->fail(c.method);
        EXPECT_THROW(c.op(*h.w), HostError) << c.name;

        // Passing false gives the editor kind of world, where the same call must return quietly.
        HostWorld editor("lb-call-editor", false);
        EXPECT_NO_THROW(c.op(*editor.w)) << c.name;
    }
}

TEST(LeaderBoard, TheBoardButtonOpensTheBoardByName) {
    HostWorld h("lb-open");
    GameObject& o = add_board(h)->object();
    // Sent by name to the object, as a button would do it; the int 2 must reach the host as the
    // text "2".
    EXPECT_TRUE(o.send("LeaderboardOpen", 2));
    EXPECT_EQ(h.args("LeaderboardOpen"), std::vector<std::string>{"2"});
}

TEST(LeaderBoard, TheAvatarFolderIsMadeOnceBeforeTheHostHearsOfIt) {
    HostWorld h("lb-folder");
    DataFolder* data = h.w->data();
    ASSERT_TRUE(data);
    const std::string folder = (data->root() / "UserIcon").string();
    LeaderBoard* b = add_board(h);
    // Adding the board must not make the folder by itself, otherwise the first SendImagePath below
    // would prove nothing.
    ASSERT_FALSE(data->exists("UserIcon"));

    b->SendImagePath("");
    EXPECT_TRUE(data->is_dir("UserIcon"));
    EXPECT_FALSE(h.logged("folder found"));
    EXPECT_EQ(LeaderBoard::iconPath, folder);
    EXPECT_EQ(h.args("SetIconPath"), std::vector<std::string>{folder});

    b->SendImagePath("ignored");
    b->SendImagePath("");
    // The first call made the folder and the two later ones found it, hence 2. The argument
    // changes nothing: "ignored" and the empty text lead to the same path.
    EXPECT_EQ(h.logged_count("folder found"), 2);
    EXPECT_EQ(h.args("SetIconPath"), (std::vector<std::string>{folder, folder, folder}));

    // The menu controller asks by name a second after each showing.
    EXPECT_TRUE(b->object().send("SendImagePath", std::string()));
    EXPECT_EQ(h.count("SetIconPath"), 4);
}

TEST(LeaderBoard, NoAvatarFolderMeansTheHostIsNotToldOfOne) {
    const struct {
        const char* name;
        bool with_data;
        bool file_in_the_way;
        const char* error_start;
    } cases[] = {
        {"no data folder", false, false, "SendImagePath: no data folder for the avatar"},
        {"a file named like the folder", true, true, "SendImagePath: cannot create "},
    };
    for (const auto& c : cases) {
        HostWorld h("lb-nofolder", true, c.with_data);
        if (c.file_in_the_way) {
            // A plain file takes the name, so the folder cannot be made; the file must survive the
            // attempt.
            ASSERT_TRUE(h.w->data()->write_text("UserIcon", "not a folder"));
        }
        add_board(h)->SendImagePath("");
        EXPECT_EQ(h.count("SetIconPath"), 0) << c.name;
        bool said = false;
        // rfind at position 0 is a prefix test, so whatever follows the fixed start of the message
        // may vary.
        for (const auto& l : h.w->log().lines())
            said = said || (l.level == LogLevel::error && l.text.rfind(c.error_start, 0) == 0);
        EXPECT_TRUE(said) << c.name;
        if (c.file_in_the_way) {
            EXPECT_EQ(h.w->data()->read_text("UserIcon"), "not a folder") << c.name;  // nothing lost
        }
    }
}

// A picture as the host would save it: a real PNG under the avatar folder.
void save_avatar(DataFolder& data, const std::string& file, int w, int h) {
    Picture p;
    p.width = w;
    p.height = h;
    // Four bytes per pixel, all 200: a 96 x 64 picture takes 24576 bytes.
    p.rgba.assign(static_cast<std::size_t>(w * h * 4), 200);
    // The callers have usually run SendImagePath already, so make_dir must also report success for
    // a folder that exists. A failed assertion here leaves this helper but does not stop the
    // calling test.
    ASSERT_TRUE(data.make_dir("UserIcon"));
    ASSERT_TRUE(data.write("UserIcon/" + file, encode_png(p)));
}

TEST(LeaderBoard, TheSavedAvatarBecomesTheButtonsPicture) {
    HostWorld h("lb-pic");
    LeaderBoard* b = add_board(h);
    b->SendImagePath("");
    save_avatar(*h.w->data(), "g123.png", 96, 64);

    // The host sends the bare name; ".png" is added on the game's side.
    h.w->post_callback("LeaderBoard", "UpdatePic", std::string("g123"));
    h.frames(3);
    const std::string address = "file://" + (h.w->data()->root() / "UserIcon" / "g123.png").string();
    EXPECT_TRUE(h.logged("trying location :" + address));
    ASSERT_TRUE(h.avatar->sprite);
    EXPECT_NE(h.avatar->sprite, h.default_avatar);
    // Width and height differ, so swapping them would show.
    EXPECT_EQ(h.avatar->sprite->width, 96);
    EXPECT_EQ(h.avatar->sprite->height, 64);
    EXPECT_FLOAT_EQ(h.avatar->sprite->pixels_per_unit, 100);
    EXPECT_FLOAT_EQ(h.avatar->sprite->pivot.x, 0.5f);
    EXPECT_FLOAT_EQ(h.avatar->sprite->pivot.y, 0.5f);
    EXPECT_TRUE(h.logged("string.IsNullOrEmpty UserIcon/g123.png"));
}

TEST(LeaderBoard, AnAvatarThatCannotBeReadLeavesTheOldOne) {
    const struct {
        const char* name;
        const char* callback_arg;
        const char* file;     // written into the avatar folder first, nullptr: nothing
        const char* content;  // nullptr: a real PNG
    } cases[] = {
        {"missing", "g1", nullptr, nullptr},
        {"name already has the extension", "g1.png", "g1.png", nullptr},  // looks for g1.png.png
        {"not a picture", "g2", "g2.png", "plain text, no pixels"},
        {"empty file", "g3", "g3.png", ""},
        {"outside the folder", "../settings", nullptr, nullptr},
        {"empty name", "", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        HostWorld h("lb-badpic");
        LeaderBoard* b = add_board(h);
        b->SendImagePath("");
        if (c.file) {
            // An empty string is not nullptr, so the "g3" row writes an empty file, while nullptr
            // content writes a real 8 x 8 PNG. The else pairs with the test of c.content because
            // the assertion macro expands to a complete statement of its own.
            if (c.content) ASSERT_TRUE(h.w->data()->write_text(std::string("UserIcon/") + c.file, c.content));
            else save_avatar(*h.w->data(), c.file, 8, 8);
        }
        h.w->post_callback("LeaderBoard", "UpdatePic", std::string(c.callback_arg));
        h.frames(3);
        EXPECT_EQ(h.avatar->sprite, h.default_avatar) << c.name;
        EXPECT_TRUE(h.logged("ERROR LOADING IMAGE")) << c.name;
    }
}

}  // namespace
