/*
 * Runs Files against real folders on disk, since its promises are about what the file system ends
 * up holding. Each test starts from a fresh root with a ten-byte packed file, builds a Files over
 * a user folder for saves and a pack folder for assets, and then checks both the return values and
 * the disk. Refusals count as much as successes: a bad name, an unusable folder or a FIFO must
 * give false, nullopt or nullptr and leave nothing behind.
 */
#include "engine/core/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "../../base/fifo_guard.h"

using namespace zarvo;
namespace fs = std::filesystem;

namespace {
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests within one process
        // share the name, so the old tree is wiped before the new one is made.
        root = fs::path(::testing::TempDir()) / ("zarvo_files_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "pack/assets");
        std::ofstream(root / "pack/assets/cover.bin", std::ios::binary) << "0123456789";
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};
}  // namespace

TEST_F(FilesTest, UserFolderIsMadeAndHoldsTheSaveCycle) {
    Files files((root / "user/nested").string(), (root / "pack").string());
    ASSERT_TRUE(files.user_dir_ready());
    EXPECT_FALSE(files.exists("zarvo_v1.dat"));
    EXPECT_FALSE(files.read("zarvo_v1.dat").has_value());

    // Write a temporary, rotate it in: the old one becomes the backup.
    ASSERT_TRUE(files.write("zarvo_v1.dat", std::string("old\0data", 8)));
    ASSERT_TRUE(files.write("zarvo_v1.dat.tmp", "new"));
    // The order matters: the current save moves aside first. Renaming the temporary first would
    // put it over the old save, and there would be nothing left to back up.
    ASSERT_TRUE(files.rename("zarvo_v1.dat", "zarvo_v1.dat.bak"));
    ASSERT_TRUE(files.rename("zarvo_v1.dat.tmp", "zarvo_v1.dat"));
    EXPECT_EQ(files.read("zarvo_v1.dat"), "new");
    // The length 8 covers "old", the zero byte and "data". Without it the string would end at the
    // zero and compare as "old".
    EXPECT_EQ(files.read("zarvo_v1.dat.bak"), std::string("old\0data", 8));  // binary-safe
    EXPECT_FALSE(files.exists("zarvo_v1.dat.tmp"));

    EXPECT_TRUE(files.remove("zarvo_v1.dat.bak"));
    // The result says whether a file was really deleted, so a second remove of the same name is
    // false.
    EXPECT_FALSE(files.remove("zarvo_v1.dat.bak"));
    EXPECT_FALSE(files.rename("missing", "other"));
    ASSERT_TRUE(files.write("zarvo-match.pending", "\x01", false));
    EXPECT_TRUE(files.exists("zarvo-match.pending"));
}

TEST_F(FilesTest, NamesCanNotLeaveTheirFolder) {
    Files files((root / "user").string(), (root / "pack").string());
    // "a/../../b" starts inside the folder but climbs two levels after going down one, so looking
    // only at the start of a name would miss it.
    const char* bad[] = {"", "/etc/passwd", "../escape", "a/../../b", "./x", "a//b", "a\\b", "dir/"};
    for (const char* name : bad) {
        EXPECT_FALSE(is_safe_relative_path(name)) << name;
        EXPECT_FALSE(files.write(name, "x")) << name;
        EXPECT_FALSE(files.read(name).has_value()) << name;
        EXPECT_EQ(files.open_packed(name), nullptr) << name;
    }
    // This is where "../escape" would land when joined to the user folder.
    EXPECT_FALSE(fs::exists(root / "escape"));
    EXPECT_TRUE(is_safe_relative_path("assets/player_mobile.glb"));
    EXPECT_TRUE(is_safe_relative_path("icon.svg"));
    // A folder is not a file.
    EXPECT_FALSE(files.packed_exists("assets"));
    EXPECT_EQ(files.open_packed("assets"), nullptr);
}

TEST_F(FilesTest, PackedFilesReadWithSeek) {
    Files files((root / "user").string(), (root / "pack").string());
    auto f = files.open_packed("assets/cover.bin");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->size(), 10);
    EXPECT_EQ(f->read(3), "012");
    EXPECT_TRUE(f->seek(7));
    EXPECT_EQ(f->read(100), "789");  // short read at the end
    EXPECT_EQ(f->read(1), "");
    // The file is 10 bytes long, so 11 is past its end. A refused seek leaves the position alone:
    // it is still 7 + 3 = 10 below.
    EXPECT_FALSE(f->seek(11));
    EXPECT_FALSE(f->seek(-1));
    EXPECT_EQ(f->position(), 10);
    // Starts from byte 0 although the position is at the end.
    EXPECT_EQ(f->read_all(), "0123456789");
    EXPECT_TRUE(f->seek(4));
    // Adding the count to the position would wrap here (4 + SIZE_MAX is 3), so the read has to be
    // limited by the bytes left, 6.
    EXPECT_EQ(f->read(SIZE_MAX), "456789");  // "all that is left"
    EXPECT_EQ(files.read_packed("assets/cover.bin"), "0123456789");
    EXPECT_FALSE(files.read_packed("assets/none.bin").has_value());
}

TEST_F(FilesTest, AFolderThatCanNotBeMadeRefusesEverything) {
    std::ofstream(root / "plain") << "x";  // a file where the folder should be
    Files files((root / "plain/user").string(), (root / "pack").string());
    EXPECT_FALSE(files.user_dir_ready());
    EXPECT_FALSE(files.write("a", "b"));
    EXPECT_FALSE(files.exists("a"));

    // No folder at all: the crash-guard marker goes nowhere, the start folder included.
    fs::create_directories(root / "here");
    // The current folder belongs to the whole process. It is put back before the last check, so
    // later tests and TearDown don't run from inside a folder that gets deleted.
    const fs::path was = fs::current_path();
    fs::current_path(root / "here");
    Files none("", (root / "pack").string());
    EXPECT_FALSE(none.user_dir_ready());
    EXPECT_FALSE(none.write("zarvo-match.pending", "\x01"));
    EXPECT_FALSE(none.exists("zarvo-match.pending"));
    fs::current_path(was);
    EXPECT_TRUE(fs::is_empty(root / "here"));
}

// A FIFO at a user file's name (the crash-guard marker, say) is not a file of the game:
// reading, writing and deleting it refuse at once and leave it where it is.
TEST_F(FilesTest, AFifoAtAUserNameIsRefusedAtOnceAndKept) {
    Files files((root / "user").string(), (root / "pack").string());
    // The two cases go wrong differently: with no reader, a plain open for writing blocks; with
    // one, the open succeeds and the marker byte would go down the pipe.
    for (const bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "read by a program" : "with no reader");
        FifoGuard fifo(root / "user" / "zarvo-match.pending", reader);
        ASSERT_TRUE(fifo.made());
        EXPECT_FALSE(files.exists("zarvo-match.pending"));
        EXPECT_FALSE(files.read("zarvo-match.pending").has_value());
        EXPECT_FALSE(files.write("zarvo-match.pending", "\x01", true));
        EXPECT_FALSE(files.remove("zarvo-match.pending"));
        EXPECT_FALSE(fifo.released()) << "a call waited on the FIFO";
        EXPECT_TRUE(fifo.still_there());
        EXPECT_EQ(fifo.bytes_waiting(), 0u);
        // Files refused to delete the FIFO, so the test does, which frees the name for the next
        // round.
        fs::remove(root / "user" / "zarvo-match.pending");
    }
}
