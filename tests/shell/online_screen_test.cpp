// The duel screen and the duel on the real root in an offscreen window, against a room
// server in this process: the screen's texts and ids, joining with what the two fields
// hold, cancelling and leaving, the start of a duel and its return after a drop.
#include <gtest/gtest.h>

#include <iostream>

#include "duel_harness.h"
#include "shell/online_screen.h"
#include "shell_fixture.h"

namespace {

using namespace zarvo;
using namespace zarvo::testing;

constexpr const char* CODE = "sala-duelo";
constexpr const char* SHORT_CODE = "Usa un servidor y un código de al menos seis caracteres.";
constexpr const char* RESERVED = "Sala reservada. Esperando al segundo jugador…";

// Ticks of the root's tree (the network node and the match tick; drawing a duel's 3D
// frames is left to the one picture taken), the server's and the other players' in
// step, until `done`.
template <class Done>
bool play(ShellRun& run, TestServer& s, const std::vector<TestPlayer*>& others, Done done, int frames = 600,
          CutProxy* proxy = nullptr, int pace_us = 300) {
    for (int i = 0; i < frames; ++i) {
        s.tick();
        if (proxy) proxy->pump();
        for (TestPlayer* p : others) p->tick();
        run.engine->tree().tick(DT);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(pace_us));
    }
    return false;
}

TEST(OnlineScreen, DrawsItsFieldsButtonsAndStatus) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    run.root->tap("online");
    const auto log = run.draw_logged();
    for (const char* t : {"Duelo en línea", "SERVIDOR  /  UDP 7000", "CÓDIGO DE SALA", "Entrar a la sala",
                          "Cancelar conexión", "Introduce la dirección del equipo anfitrión.",
                          "En red local inicia ZarvoServer en el equipo anfitrión. Para Internet usa un servidor "
                          "con certificado."})
        EXPECT_TRUE(find_text(log, t)) << t;
    EXPECT_EQ(find_text(log, "Entrar a la sala")->rgba, UI::INK.to_rgba8());  // the primary button
    const DrawEntry* status = find_text(log, "Introduce la dirección del equipo anfitrión.");
    EXPECT_EQ(status->width, 1150);
    EXPECT_EQ(status->rgba, UI::WHITE.to_rgba8());
    // The captions sit over their fields, the buttons under them.
    EXPECT_LT(find_text(log, "SERVIDOR  /  UDP 7000")->shape[1], run.root->host->rect.y);
    EXPECT_LT(find_text(log, "CÓDIGO DE SALA")->shape[1], run.root->code->rect.y);
    std::vector<std::string> ids;
    for (const Hit& h : run.ui().hits) ids.push_back(h.id);
    EXPECT_NE(std::find(ids.begin(), ids.end(), "connect"), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), "disconnect"), ids.end());
    EXPECT_TRUE(run.root->host->is_visible());

    // A long status line is fitted into the same width.
    run.root->net_status = "La sala está ocupada · " + std::string(120, 'x');
    EXPECT_EQ(find_text(run.draw_logged(), run.root->net_status)->width, 1150);
    run.root->net_status = RESERVED;
    run.root->code->set_text("final-2026");
    std::cout << "online: " << run.render("online_screen") << std::endl;
}

TEST(OnlineScreen, JoinsWithTheTrimmedFieldsAndCancelsOrLeaves) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    TestServer s({{"ZARVO_CODE", CODE}});
    ASSERT_EQ(s.status, 0);
    Main& root = *run.root;
    online::DuelClient& duel = root.duel();
    duel.port = s.port;
    root.tap("online");

    // Refused before any connection: a short code or an empty address, after trimming.
    struct Case {
        const char* host;
        const char* code;
    };
    for (const Case& c : {Case{" 127.0.0.1 ", " abcde  "}, Case{"   ", CODE}, Case{"127.0.0.1", ""}}) {
        root.net_status.clear();
        root.host->set_text(c.host);
        root.code->set_text(c.code);
        root.tap("connect");
        EXPECT_EQ(root.net_status, SHORT_CODE) << c.host << "|" << c.code;
        EXPECT_FALSE(duel.has_transport());
    }

    root.host->set_text("  127.0.0.1\t");
    root.code->set_text("  " + std::string(CODE) + " ");
    root.tap("connect");
    EXPECT_EQ(root.net_status, "Conectando…");
    EXPECT_EQ(duel.address, "127.0.0.1");
    EXPECT_EQ(duel.secret, CODE);
    ASSERT_TRUE(play(run, s, {}, [&] { return root.net_status == RESERVED; }));
    const std::string token = duel.reconnect_key;
    EXPECT_FALSE(token.empty());
    // A short code now leaves the admitted connection alone.
    root.code->set_text("corto");
    root.tap("connect");
    EXPECT_EQ(root.net_status, SHORT_CODE);
    EXPECT_TRUE(duel.has_transport());
    EXPECT_EQ(duel.reconnect_key, token);

    root.tap("disconnect");
    EXPECT_EQ(root.net_status, OnlineScreen::DISCONNECTED);
    EXPECT_FALSE(duel.has_transport());
    EXPECT_TRUE(duel.reconnect_key.empty());
    EXPECT_EQ(root.current_screen(), "online");

    // Leaving for another menu closes the connection too.
    root.code->set_text(CODE);
    root.tap("connect");
    ASSERT_TRUE(play(run, s, {}, [&] { return root.net_status == RESERVED; }));
    root.tap("settings");
    EXPECT_FALSE(duel.has_transport());
    EXPECT_EQ(root.current_screen(), "settings");
}

TEST(OnlineScreen, ADuelStartsOnTheMatchScreenAndResumesOnItsSeatAfterADrop) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    TestServer s({{"ZARVO_CODE", CODE}});
    ASSERT_EQ(s.status, 0);
    CutProxy proxy(s.port);
    Main& root = *run.root;
    online::DuelClient& duel = root.duel();
    duel.port = proxy.port;
    root.tap("online");
    root.code->set_text(CODE);
    root.tap("connect");
    ASSERT_TRUE(play(run, s, {}, [&] { return root.net_status == RESERVED; }, 600, &proxy));
    TestPlayer other(s.port);
    other.client.join("127.0.0.1", CODE);
    ASSERT_TRUE(play(
        run, s, {&other}, [&] { return root.current_screen() == "match" && duel.last_seq >= 0; }, 900, &proxy));
    EXPECT_EQ(root.mode, "online");
    EXPECT_EQ(root.local + other.shell.seat, 1);
    const int seat = root.local;
    const int round = root.sponsor_round;
    const std::string first_token = duel.reconnect_key;

    // The link goes: the picture freezes under the banner while the client tries again.
    proxy.cut = true;
    // ENet notices a dead link on its own real-time clock: these ticks go at about 60 a second.
    ASSERT_TRUE(play(run, s, {&other}, [&] { return duel.retry > 0; }, 60 * 10, &proxy, 16000));
    run.engine->tree().tick(DT);
    EXPECT_EQ(root.match->banner, "Reconectando…");
    EXPECT_EQ(root.match->freeze, 1);
    EXPECT_EQ(root.current_screen(), "match");
    const int64_t heard = root.match->sound_seq;

    // Back within the window: the same seat, a new token, the same sponsor slot, no
    // opening banner, and the announced events stay heard.
    proxy.cut = false;
    ASSERT_TRUE(play(
        run, s, {&other}, [&] { return duel.retry <= 0 && duel.last_seq >= 0; }, 60 * 20, &proxy, 2000));
    EXPECT_EQ(root.current_screen(), "match");
    EXPECT_EQ(root.local, seat);
    EXPECT_FALSE(duel.reconnect_key.empty());
    EXPECT_NE(duel.reconnect_key, first_token);
    EXPECT_EQ(root.sponsor_round, round);
    EXPECT_EQ(root.opening_ad, 0.0);
    EXPECT_GE(root.match->sound_seq, heard);
    std::cout << "duel resumed: " << run.render("online_duel_resumed") << std::endl;

    // Going back from the duel's match screen closes it and forgets the token.
    root.back();
    EXPECT_FALSE(duel.has_transport());
    EXPECT_TRUE(duel.reconnect_key.empty());
    EXPECT_EQ(root.current_screen(), "home");
}

// The room server is restarted on its port mid-duel: the new room never held the duel, so
// the return is refused and the online screen says the duel was lost. A new join then
// starts a new duel, set up as new: the sponsor slot moves on and the opening banner shows.
TEST(OnlineScreen, AServerRestartedMidDuelIsALostDuelAndTheNextOneIsNew) {
    ShellRun run(test_run());
    ASSERT_TRUE(run.ok());
    auto s = std::make_unique<TestServer>(std::map<std::string, std::string>{{"ZARVO_CODE", CODE}});
    ASSERT_EQ(s->status, 0);
    const int port = s->port;
    Main& root = *run.root;
    online::DuelClient& duel = root.duel();
    duel.port = port;
    root.tap("online");
    root.code->set_text(CODE);
    root.tap("connect");
    ASSERT_TRUE(play(run, *s, {}, [&] { return root.net_status == RESERVED; }));
    TestPlayer other(port);
    other.client.join("127.0.0.1", CODE);
    ASSERT_TRUE(play(
        run, *s, {&other}, [&] { return root.current_screen() == "match" && duel.last_seq >= 0; }, 900));
    const int round = root.sponsor_round;

    s.reset();
    s = std::make_unique<TestServer>(std::map<std::string, std::string>{
        {"ZARVO_CODE", CODE}, {"ZARVO_PORT", std::to_string(port)}, {"ZARVO_PORT_FIXED", "1"}});
    ASSERT_EQ(s->status, 0) << s->err.str();
    // ENet notices the dead link on its own real-time clock: ticks at about 60 a second.
    ASSERT_TRUE(play(
        run, *s, {&other}, [&] { return root.current_screen() == "online"; }, 60 * 15, nullptr, 16000));
    EXPECT_EQ(root.net_status, "El duelo anterior se perdió. Entra de nuevo para jugar otro.");
    EXPECT_TRUE(duel.reconnect_key.empty());
    EXPECT_FALSE(duel.has_transport());
    EXPECT_FALSE(s->room().started);
    std::cout << "duel lost: " << run.render("online_duel_lost") << std::endl;

    other.client.close();
    other.shell.go_online();
    root.tap("connect");
    other.client.join("127.0.0.1", CODE);
    ASSERT_TRUE(play(
        run, *s, {&other}, [&] { return root.current_screen() == "match" && duel.last_seq >= 0; }, 900));
    EXPECT_NE(root.sponsor_round, round);
    EXPECT_GT(root.opening_ad, 0.0);
}

// The automated duel run joins 127.0.0.1 on the room's port at start; with nobody to
// press "connect" again, a refused join ends the run with status 1 instead of waiting.
TEST(OnlineScreen, AClientTestJoinsAtStartAndARefusalEndsItWithAnError) {
    TestServer s({{"ZARVO_CODE", CODE}});
    ASSERT_EQ(s.status, 0);
    FixedPlatform p = test_run();
    p.args.push_back("--client-test");
    p.environment = {{"ZARVO_CODE", "otra-sala"}, {"ZARVO_PORT", std::to_string(s.port)}};
    ShellRun run(p);
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    EXPECT_EQ(root.current_screen(), "online");
    EXPECT_EQ(root.duel().address, "127.0.0.1");
    EXPECT_EQ(root.duel().port, s.port);
    EXPECT_EQ(root.net_status, "Conectando…");
    ASSERT_TRUE(play(run, s, {}, [&] { return run.engine->quitting(); }));
    EXPECT_EQ(root.net_status, "Código incorrecto");
    EXPECT_EQ(root.exit_status, 1);
}

}  // namespace
