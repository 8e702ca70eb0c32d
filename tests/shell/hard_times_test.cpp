// The game under the troubles of a real machine, through the real application root: a
// career folder that can't be written or isn't there at all, a damaged career beside a good
// backup, a FIFO where a career file should be, a program killed in the middle of a save,
// the focus lost in a match, windows of odd sizes and the back request on every screen; and
// what the renderer keeps once a match is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "club/career.h"
#include "club/save_file.h"
#include "../base/fifo_guard.h"
#include "run_fixture.h"
#include "commentary/sound.h"
#include "engine/audio/audio_device.h"
#include "shell/root_flow.h"
#include "shell/ui.h"

namespace zarvo::testing {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spill(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The club name of a career file, or nothing when the file doesn't load.
std::optional<std::string> name_in(const fs::path& path) {
    const std::optional<Value> value = SaveFile::decode(slurp(path));
    if (!value || !Career::acceptable(*value)) return std::nullopt;
    return Career::merged(*value).name;
}

const fs::path CAREER = Club::SAVE;
const fs::path BACKUP = std::string(Club::SAVE) + ".bak";
const fs::path TEMP = std::string(Club::SAVE) + ".tmp";

// Three careers as the game itself wrote them: "Primer Club" saved, then "Segundo Club",
// then "Tercer Club" (whose file the game never got to install).
struct Careers {
    std::string first, second, third;
};

const Careers& careers() {
    static const Careers made = [] {
        Careers c;
        TempDir dir;
        GameRun run(dir.path);
        if (!run.ok()) return c;
        run.root->change_name("Primer Club");
        c.first = slurp(dir.path / CAREER);
        run.root->change_name("Segundo Club");
        c.second = slurp(dir.path / CAREER);
        run.root->change_name("Tercer Club");
        c.third = slurp(dir.path / CAREER);
        return c;
    }();
    return made;
}

// A championship day played to its result, which must say it was not saved, and no line
// claims a save.
void play_unsaved_day(GameRun& run) {
    Main& root = *run.root;
    ASSERT_TRUE(root.club->start_event(0, 11));
    root.tap("events");
    root.tap("play_day");
    ASSERT_EQ(root.current_screen(), "match");
    run.frames(30);
    root.flow->finish();
    EXPECT_EQ(root.current_screen(), "result");
    EXPECT_EQ(root.summary.rfind("Resultado sin guardar", 0), 0u) << root.summary;
    for (const std::string& line : run.lines) EXPECT_EQ(line.find("guardado"), std::string::npos) << line;
}

TEST(HardTimes, ACareerFolderThatCannotBeWrittenPlaysOnAndNeverClaimsASave) {
    TempDir dir;
    spill(dir.path / "blocked", "a file where the game's folder would go");
    const fs::path folder = dir.path / "blocked" / "zarvo";
    GameRun run(folder);
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    EXPECT_EQ(root.current_screen(), "home");

    root.tap("quick");
    root.tap("format");  // a menu action: the dispatcher saves after it
    run.frame();
    EXPECT_TRUE(run.logged("save failed"));
    EXPECT_EQ(root.format, 0);

    // A championship day played to its result says the result was not saved.
    ASSERT_NO_FATAL_FAILURE(play_unsaved_day(run));
    // The day counts in memory and the game goes on: back to the championship, a friendly.
    EXPECT_GT(root.d->event->day, 0);
    root.tap("leave");
    EXPECT_EQ(root.current_screen(), "events");
    root.tap("home");
    root.tap("quick");
    root.tap("start");
    EXPECT_EQ(root.current_screen(), "match");
    root.tap("skip");  // past the intro
    const int64_t tick = root.sim().tick;
    run.frames(20);
    EXPECT_GT(root.sim().tick, tick);
    EXPECT_FALSE(fs::exists(folder));
}

TEST(HardTimes, ADamagedCareerLoadsItsBackupAndTheBackupSurvivesTheNextSave) {
    const Careers& c = careers();
    ASSERT_FALSE(c.second.empty());
    struct Damage {
        const char* name;
        std::string bytes;
    };
    std::string flipped = c.second;
    flipped[SaveFile::HEADER + flipped.size() / 3] ^= 0x5a;
    std::string bad_magic = c.second;
    bad_magic[0] = 'X';
    const Damage cases[] = {
        {"cut in half", c.second.substr(0, c.second.size() / 2)},
        {"a payload byte changed", flipped},
        {"empty", ""},
        {"the header alone", c.second.substr(0, SaveFile::HEADER)},
        {"another file's magic", bad_magic},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        spill(dir.path / CAREER, damage.bytes);
        spill(dir.path / BACKUP, c.first);
        {
            GameRun run(dir.path);
            ASSERT_TRUE(run.ok());
            EXPECT_EQ(run.root->club->source, Club::Source::BACKUP);
            EXPECT_EQ(run.root->d->name, "Primer Club");
            EXPECT_TRUE(run.logged("skipped unreadable career"));
            EXPECT_EQ(run.root->current_screen(), "home");
            run.frame();
            run.root->change_name("Nuevo Nombre");
        }
        // The damaged file was replaced, never rotated over the good backup.
        EXPECT_EQ(name_in(dir.path / CAREER), "Nuevo Nombre");
        EXPECT_EQ(name_in(dir.path / BACKUP), "Primer Club");
        GameRun again(dir.path);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again.root->club->source, Club::Source::CAREER);
        EXPECT_EQ(again.root->d->name, "Nuevo Nombre");
    }
}

TEST(HardTimes, AProgramKilledDuringASaveStartsOnTheOldOrTheNewCareer) {
    const Careers& c = careers();
    ASSERT_FALSE(c.third.empty());
    // The folder as a save of "Tercer Club" over "Segundo Club" (backup "Primer Club")
    // leaves it when the program dies at each of its steps.
    struct Moment {
        const char* name;
        std::optional<std::string> career, backup, temp;
        const char* expected;
    };
    const Moment moments[] = {
        {"the temporary file just made", c.second, c.first, std::string(), "Segundo Club"},
        {"the temporary file part written", c.second, c.first, c.third.substr(0, c.third.size() / 2),
         "Segundo Club"},
        {"the temporary file written, not yet moved", c.second, c.first, c.third, "Segundo Club"},
        {"the career moved to the backup", std::nullopt, c.second, c.third, "Segundo Club"},
        {"the new career installed", c.third, c.second, std::nullopt, "Tercer Club"},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        TempDir dir;
        if (m.career) spill(dir.path / CAREER, *m.career);
        if (m.backup) spill(dir.path / BACKUP, *m.backup);
        if (m.temp) spill(dir.path / TEMP, *m.temp);
        {
            GameRun run(dir.path);
            ASSERT_TRUE(run.ok());
            EXPECT_EQ(run.root->d->name, m.expected);
            EXPECT_NE(run.root->club->source, Club::Source::DEFAULTS);
            // The next save goes through whatever the crash left behind.
            run.root->change_name("Cuarto Club");
            EXPECT_FALSE(run.logged("save failed"));
        }
        EXPECT_FALSE(fs::exists(dir.path / TEMP));
        // The career the run started on is now the backup.
        EXPECT_EQ(name_in(dir.path / BACKUP), m.expected);
        GameRun again(dir.path);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again.root->d->name, "Cuarto Club");
    }
}

// The console lines of the store and of the start-up about the career.
size_t career_lines(const GameRun& run) {
    return size_t(std::count_if(run.lines.begin(), run.lines.end(),
                                [](const std::string& line) { return line.rfind("ZarvoClub:", 0) == 0; }));
}

// A FIFO in place of the career or its backup is a damaged career: the game opens on the
// backup or a fresh career with one line. One in place of the temporary file refuses every
// save with one line, never claims one, and is left where it is.
TEST(HardTimes, AFifoInPlaceOfACareerFileNeverHoldsTheGame) {
    const Careers& c = careers();
    ASSERT_FALSE(c.second.empty());
    struct Place {
        const char* name;
        fs::path fifo;
        std::optional<std::string> career, backup;
        Club::Source source;
        const char* expected;
    };
    const Place places[] = {
        {"the career", CAREER, std::nullopt, c.first, Club::Source::BACKUP, "Primer Club"},
        {"the backup", BACKUP, std::nullopt, std::nullopt, Club::Source::DEFAULTS, "Atlético Río"},
        {"the temporary file", TEMP, c.second, c.first, Club::Source::CAREER, "Segundo Club"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        if (p.career) spill(dir.path / CAREER, *p.career);
        if (p.backup) spill(dir.path / BACKUP, *p.backup);
        FifoGuard fifo(dir.path / p.fifo);
        ASSERT_TRUE(fifo.made());
        GameRun run(dir.path);
        ASSERT_TRUE(run.ok());
        Main& root = *run.root;
        EXPECT_FALSE(fifo.released()) << "the start waited on the FIFO";
        EXPECT_EQ(root.current_screen(), "home");
        EXPECT_EQ(root.club->source, p.source);
        EXPECT_EQ(root.d->name, p.expected);
        const bool temp = p.fifo == TEMP;
        EXPECT_EQ(career_lines(run), temp ? 0u : 1u);
        if (!temp) {
            EXPECT_TRUE(run.logged("skipped unreadable career " + (dir.path / p.fifo).string()));
        }
        run.frame();

        // Saves: the rename, a menu action the dispatcher saves after, a friendly's start.
        root.change_name("Club Nuevo");
        root.tap("quick");
        root.tap("format");
        root.tap("start");
        EXPECT_EQ(root.current_screen(), "match");
        run.frames(5);
        EXPECT_FALSE(fifo.released()) << "a save waited on the FIFO";
        if (temp) {
            EXPECT_EQ(career_lines(run), 1u) << "one line for a failure that every save meets";
            EXPECT_TRUE(run.logged("save failed: cannot open " + (dir.path / TEMP).string()));
            EXPECT_TRUE(fifo.still_there());
            EXPECT_EQ(name_in(dir.path / CAREER), "Segundo Club");
            EXPECT_EQ(name_in(dir.path / BACKUP), "Primer Club");
        } else {
            EXPECT_FALSE(run.logged("save failed"));
            EXPECT_EQ(name_in(dir.path / CAREER), "Club Nuevo");
        }
    }
}

// No per-user data folder at all (SDL gives none without HOME or XDG_DATA_HOME, or when
// the folder can't be made): one line, the game plays, no save is claimed and nothing is
// written in the folder the game was started from.
TEST(HardTimes, WithNoDataFolderTheGamePlaysOnSavingNothingAnywhere) {
    TempDir here;
    const fs::path was = fs::current_path();
    fs::current_path(here.path);
    {
        GameRun run(fs::path{});
        ASSERT_TRUE(run.ok());
        Main& root = *run.root;
        EXPECT_EQ(root.current_screen(), "home");
        root.change_name("Sin Carpeta");
        EXPECT_EQ(root.d->name, "Sin Carpeta");
        root.tap("quick");
        root.tap("format");
        ASSERT_NO_FATAL_FAILURE(play_unsaved_day(run));
        EXPECT_EQ(career_lines(run), 1u);
        EXPECT_TRUE(run.logged("no per-user data folder"));
    }
    fs::current_path(was);
    EXPECT_TRUE(files_in(here.path).empty());
}

TEST(HardTimes, WithNoSoundDeviceAFriendlyPlaysSilentToItsResult) {
    TempDir dir;
    GameRun run(dir.path, {"--test"});
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    ASSERT_NE(root.audio_node->device(), nullptr);
    EXPECT_EQ(root.audio_node->device()->kind(), AudioDevice::Kind::SILENT);
    EXPECT_EQ((*root.cfg)[2], 0);  // sound and commentary on: the narrator speaks into nothing
    run.engine->set_max_ticks_per_frame(120);
    root.tap("quick");
    root.format = 0;  // two halves of two minutes
    root.tap("start");
    ASSERT_EQ(root.current_screen(), "match");
    root.tap("skip");
    // Past the end of the first half, the interval and its voice-over with it.
    for (int i = 0; i < 150 && root.current_screen() == "match"; ++i) run.frame(1.0);
    EXPECT_GT(root.sim().tick, 120 * 60);
    EXPECT_EQ(root.current_screen(), "match");
    root.flow->finish();
    EXPECT_EQ(root.current_screen(), "result");
    root.tap("leave");
    EXPECT_EQ(root.current_screen(), "home");
}

// Back on the cover after a match, the desktop's renderer holds no compiled program (the
// next match builds its own again); a phone's compact profile keeps what its warm-up built.
TEST(HardTimes, GoingHomeLetsGoOfTheMatchProgramsOnTheDesktopOnly) {
    ShellRun desk(test_run());
    ASSERT_TRUE(desk.ok());
    Main& root = *desk.root;
    for (int round = 0; round < 2; ++round) {
        root.tap("quick");
        root.tap("start");
        ASSERT_EQ(root.current_screen(), "match");
        for (int i = 0; i < 5; ++i) desk.frame();
        ASSERT_GT(root.renderer->program_count(), 0u) << round;
        root.flow->finish();
        root.tap("leave");
        ASSERT_EQ(root.current_screen(), "home");
        for (int i = 0; i < 4; ++i) desk.frame();
        EXPECT_EQ(root.renderer->program_count(), 0u) << round;
    }
    EXPECT_TRUE(gl_errors().empty());

    ShellRun phone(android_phone(3LL << 30, RendererKind::COMPATIBILITY));
    ASSERT_TRUE(phone.ok());
    ASSERT_TRUE(phone.root->compact_profile());
    for (int i = 0; i < 200 && phone.root->programs; ++i) phone.frame(1.0 / 30);
    ASSERT_EQ(phone.root->programs, nullptr);  // the warm-up is over
    const size_t warm = phone.root->renderer->program_count();
    ASSERT_GT(warm, 0u);
    phone.root->home();
    for (int i = 0; i < 4; ++i) phone.frame(1.0 / 30);
    EXPECT_EQ(phone.root->renderer->program_count(), warm);
}

// From the home cover to each screen the way a player gets there.
struct Route {
    const char* screen;
    std::vector<std::string> taps;
};

const std::vector<Route>& routes() {
    static const std::vector<Route> all = {
        {"club", {"club"}},
        {"portrait", {"club", "portrait"}},
        {"events", {"events"}},
        {"competitions", {"events", "competitions"}},
        {"confirm", {"events", "confirm"}},
        {"online", {"online"}},
        {"settings", {"settings"}},
        {"credits", {"settings", "credits"}},
        {"help", {"help"}},
        {"practice", {"practice"}},
        {"quick", {"quick"}},
        {"picker", {"quick", "next_club0"}},
        {"regions", {"quick", "next_club0", "regions"}},
        {"sheet", {"quick", "sheet_home"}},
        {"kit", {"quick", "sheet_home", "show_kit"}},
        {"match", {"quick", "start"}},
        {"pause", {"quick", "start", "pause"}},
        {"lineup", {"quick", "start", "pause", "lineup"}},
        {"result", {"quick", "start", "(finish)"}},
        {"match", {"practice", "drill1"}},
    };
    return all;
}

void follow(GameRun& run, const Route& route) {
    for (const std::string& id : route.taps) {
        if (id == "(finish)") {
            run.frames(5);
            run.root->flow->finish();
        } else {
            run.root->tap(id);
        }
        run.frame();
    }
}

TEST(HardTimes, TheBackRequestLeadsHomeFromEveryScreenAndQuitsFromHome) {
    TempDir dir;
    GameRun run(dir.path, {"--test"});
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    for (const int32_t back_key : {KEY_ESCAPE, KEY_BACK}) {
        for (const Route& route : routes()) {
            SCOPED_TRACE(std::string(route.screen) + (back_key == KEY_BACK ? " (back key)" : " (Escape)"));
            ASSERT_EQ(root.current_screen(), "home");
            follow(run, route);
            ASSERT_EQ(root.current_screen(), route.screen);
            // Every back goes somewhere else, and a few of them reach the cover.
            std::vector<std::string> seen = {root.current_screen()};
            for (int i = 0; i < 6 && root.current_screen() != "home"; ++i) {
                run.key(back_key);
                run.frame();
                EXPECT_NE(root.current_screen(), seen.back()) << "stuck after " << seen.size() << " backs";
                seen.push_back(root.current_screen());
                // Back pauses a match and resumes it from the pause panel; the panel's
                // own button leaves.
                if (root.current_screen() == "pause") {
                    root.tap("leave");
                    run.frame();
                }
            }
            EXPECT_EQ(root.current_screen(), "home");
            if (root.current_screen() != "home") root.home();
            EXPECT_FALSE(run.engine->quitting());
            EXPECT_TRUE(gl_errors().empty());
        }
    }
    run.key(KEY_BACK);
    EXPECT_TRUE(run.engine->quitting());
}

TEST(HardTimes, FocusLostInAMatchShowsThePausePanelAndStopsTheClock) {
    TempDir dir;
    GameRun run(dir.path, {"--test"}, 640, 360);
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    root.tap("settings");
    run.window_event(SDL_WINDOWEVENT_FOCUS_LOST);  // away from a match: nothing happens
    run.frame();
    EXPECT_EQ(root.current_screen(), "settings");
    run.window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    run.frame();

    root.tap("home");
    root.tap("quick");
    root.tap("start");
    ASSERT_EQ(root.current_screen(), "match");
    InputEvent hold;
    hold.type = InputType::KEY_DOWN;
    hold.key = 'd';
    run.engine->inject(hold);
    run.frames(90);
    run.window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    run.frame();
    EXPECT_EQ(root.current_screen(), "pause");
    EXPECT_TRUE(root.sim().paused);
    EXPECT_FALSE(run.engine->input_state().is_key_pressed('d'));
    const int64_t tick = root.sim().tick;
    run.frames(60);
    EXPECT_EQ(root.sim().tick, tick);
    run.engine->keep_frame_pixels(true);
    std::vector<DrawEntry> log;
    root.ui->draw_log = &log;
    root.ui->request_redraw();
    run.frame();
    root.ui->draw_log = nullptr;
    EXPECT_NE(find_text(log, "Reanudar"), nullptr);
    const std::string png = output_dir() + "/focus_lost_pause.png";
    write_png(png, run.engine->last_frame_pixels());
    std::printf("pause panel after the focus went: %s\n", png.c_str());
    // Coming back keeps the panel until the player resumes.
    run.window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    run.frame();
    EXPECT_EQ(root.current_screen(), "pause");
    root.tap("resume");
    run.frames(10);
    EXPECT_EQ(root.current_screen(), "match");
    EXPECT_GT(root.sim().tick, tick);
}

TEST(HardTimes, WindowsOfOddSizesDrawEveryScreenAndTheMatch) {
    TempDir dir;
    GameRun run(dir.path, {"--test"}, 640, 360);
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {333, 777}, {3000, 200}, {2, 900}, {640, 360}};
    const Route screens[] = {{"home", {}}, {"settings", {"settings"}},
                             {"kit", {"quick", "sheet_home", "show_kit"}}, {"match", {"quick", "start"}},
                             {"pause", {"quick", "start", "pause"}}};
    for (const Route& screen : screens) {
        root.home();
        follow(run, screen);
        ASSERT_EQ(root.current_screen(), screen.screen);
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(screen.screen) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
            run.resize(size.w, size.h);
            run.frame();
            run.engine->keep_frame_pixels(true);
            run.frame();
            run.engine->keep_frame_pixels(false);
            const Pixels& picture = run.engine->last_frame_pixels();
            EXPECT_EQ(picture.width, run.engine->window()->pixel_width());
            EXPECT_EQ(picture.height, run.engine->window()->pixel_height());
            EXPECT_TRUE(gl_errors().empty());
            EXPECT_EQ(root.current_screen(), screen.screen);
            // The offscreen surface keeps the size the window opened with, so only a
            // window back at that size shows whether the picture came back whole.
            if (size.w == 640 && size.h == 360) {
                EXPECT_TRUE(has_content(picture));
            }
            if (std::string(screen.screen) == "match" && size.w > 300) {
                const std::string png = output_dir() + "/odd_size_match_" + std::to_string(size.w) + "x" +
                                        std::to_string(size.h) + ".png";
                write_png(png, picture);
                std::printf("match at an odd size: %s\n", png.c_str());
            }
        }
    }
    // The match still plays at the last size and leaves for home.
    root.tap("resume");
    const int64_t tick = root.sim().tick;
    run.frames(30);
    EXPECT_GT(root.sim().tick, tick);
}

}  // namespace
}  // namespace zarvo::testing
