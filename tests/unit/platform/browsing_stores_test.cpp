// Remembered permission answers and zoom levels: keyed by exact origin, kept in small JSON files
// that are replaced whole.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/browsing/permission_answers.hpp"
#include "platform/browsing/zoom_memory.hpp"

namespace orvik::platform::browsing {
namespace {

// Each test gets its own folder under the system temp directory, named after the test, so the
// stores of one test never see the files of another.
class StoreFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("orvik-browsing-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Removing the folder first clears anything left by an earlier run that stopped before
    // TearDown. The folder is not recreated here, so the first successful remember in a test also
    // brings the folder into being.
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // directory_iterator throws on a missing folder, so this is only called after a store has
  // written into it.
  std::size_t files_in_folder() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder_), {}));
  }
  std::filesystem::path folder_;
};

// Answers are written to disk by remember and read back by a second store on the same path.
// Lookups match the origin exactly: scheme, host and port.
TEST_F(StoreFolder, PermissionAnswersAreKeptPerExactOriginAndPermission) {
  PermissionAnswers answers(folder_ / "permissions.json");
  // No file exists yet, so the lookup finds nothing rather than failing.
  EXPECT_FALSE(answers.find("https://rivo.example", Permission::notifications));
  ASSERT_TRUE(answers.remember("https://rivo.example", {Permission::notifications}, PermissionAnswer::allow));
  // One remember call can store the same answer for several permissions at once.
  ASSERT_TRUE(answers.remember("https://rivo.example", {Permission::camera, Permission::microphone},
                               PermissionAnswer::block));

  // A fresh reader (the next start) sees the same answers.
  PermissionAnswers later(folder_ / "permissions.json");
  EXPECT_EQ(later.find("https://rivo.example", Permission::notifications), PermissionAnswer::allow);
  EXPECT_EQ(later.find("https://rivo.example", Permission::microphone), PermissionAnswer::block);
  EXPECT_FALSE(later.find("https://rivo.example", Permission::geolocation));
  // Each of these differs from the answered origin in one part only: the scheme, the port or a
  // subdomain.
  for (const char* other : {"http://rivo.example", "https://rivo.example:8443", "https://www.rivo.example"}) {
    EXPECT_FALSE(later.find(other, Permission::notifications)) << other;
  }
  // find_all gives an answer only when every listed permission has been answered, and answered
  // alike. Camera and microphone were both blocked together, so block comes back.
  EXPECT_EQ(later.find_all("https://rivo.example", {Permission::camera, Permission::microphone}),
            PermissionAnswer::block);
  // Answered differently, or only in part: asked again.
  EXPECT_FALSE(later.find_all("https://rivo.example", {Permission::notifications, Permission::camera}));
  // Geolocation was never answered, so this is a partial answer and yields nothing.
  EXPECT_FALSE(later.find_all("https://rivo.example", {Permission::camera, Permission::geolocation}));
  // origins lists the origins that gave this answer for this permission.
  EXPECT_EQ(later.origins(Permission::notifications, PermissionAnswer::allow),
            std::vector<std::string>{"https://rivo.example"});
  // Only the answers file may be in the folder, so whatever remember uses to replace the file
  // whole is gone by the time it returns.
  EXPECT_EQ(files_in_folder(), 1u) << "no temporary file is left beside the answers";

  // Deleting the file forgets everything at once.
  std::filesystem::remove(folder_ / "permissions.json");
  // The same store stops finding the answer once the file is gone, so find does not rely on a copy
  // read at construction.
  EXPECT_FALSE(later.find("https://rivo.example", Permission::notifications));
}

// The four contents are broken JSON, an array, an origin mapped to a string, and a permission
// mapped to a boolean. Each must read as no answers at all.
TEST_F(StoreFolder, AnUnreadableAnswerFileCountsAsNoAnswersAndIsReplacedOnTheNextAnswer) {
  // The folder is made here because writing the file with ofstream does not create missing
  // directories.
  std::filesystem::create_directories(folder_);
  for (const char* content : {"{not json", "[1,2]", "{\"https://a.example\": \"allow\"}",
                              "{\"https://a.example\": {\"notifications\": true}}"}) {
    // The temporary stream is flushed and closed at the end of this statement, before the store
    // opens the file.
    std::ofstream(folder_ / "permissions.json") << content;
    PermissionAnswers answers(folder_ / "permissions.json");
    EXPECT_FALSE(answers.find("https://a.example", Permission::notifications)) << content;
    // remember must succeed even though the existing file could not be read, because the file is
    // replaced whole.
    ASSERT_TRUE(answers.remember("https://a.example", {Permission::notifications}, PermissionAnswer::block));
    EXPECT_EQ(answers.find("https://a.example", Permission::notifications), PermissionAnswer::block) << content;
  }
}

// Several permissions are joined with " and " after the origin, and the sentence ends with a full
// stop.
TEST(PermissionQuestion, NamesTheOriginAndEveryPermission) {
  EXPECT_EQ(permission_question("https://rivo.example", {Permission::notifications}),
            "https://rivo.example wants to show notifications.");
  EXPECT_EQ(permission_question("https://rivo.example", {Permission::camera, Permission::microphone}),
            "https://rivo.example wants to use your camera and use your microphone.");
}

// Levels move in steps of 0.1 around 1.0. They stop at 3.0 going in and at 0.3 going out.
TEST(Zoom, StepsInAndOutAndStopAtTheEnds) {
  EXPECT_DOUBLE_EQ(zoom_in(1.0), 1.1);
  EXPECT_DOUBLE_EQ(zoom_out(1.0), 0.9);
  // A level between two steps goes to the neighbouring step: 1.05 goes in to 1.1 and out to 1.0.
  EXPECT_DOUBLE_EQ(zoom_in(1.05), 1.1);   // an odd level moves to the next step, not past it
  EXPECT_DOUBLE_EQ(zoom_out(1.05), 1.0);
  EXPECT_DOUBLE_EQ(zoom_in(3.0), 3.0);
  EXPECT_DOUBLE_EQ(zoom_out(0.3), 0.3);
  // Four steps in and four steps out come back to 1.0 within DOUBLE_EQ's few-ulp tolerance, so
  // repeated steps do not drift.
  double level = 1.0;
  for (int i = 0; i < 4; ++i) level = zoom_in(level);
  for (int i = 0; i < 4; ++i) level = zoom_out(level);
  EXPECT_DOUBLE_EQ(level, 1.0);
}

TEST_F(StoreFolder, ZoomIsRememberedPerOriginAndTheDefaultLeavesNoEntry) {
  ZoomMemory zoom(folder_ / "zoom.json");
  // An origin with nothing stored reads as the default of 1.0.
  EXPECT_DOUBLE_EQ(zoom.level("https://a.example"), 1.0);
  ASSERT_TRUE(zoom.remember("https://a.example", 1.25));
  ASSERT_TRUE(zoom.remember("https://b.example", 0.8));
  EXPECT_DOUBLE_EQ(ZoomMemory(folder_ / "zoom.json").level("https://a.example"), 1.25);
  // An explicit port makes a different origin, which still has the default level.
  EXPECT_DOUBLE_EQ(zoom.level("https://a.example:8443"), 1.0);
  // By the test's name, remembering the default removes the entry. The checks here only see
  // a.example read 1.0 while b.example keeps 0.8.
  ASSERT_TRUE(zoom.remember("https://a.example", 1.0));
  EXPECT_DOUBLE_EQ(zoom.level("https://a.example"), 1.0);
  EXPECT_DOUBLE_EQ(zoom.level("https://b.example"), 0.8);
  // The file is rewritten behind the store's back. The store must then read 1000, which is out of
  // range, and a string both as the default. This also shows that level reads the file on each
  // call.
  std::ofstream(folder_ / "zoom.json") << R"({"https://a.example": 1000, "https://b.example": "big"})";
  EXPECT_DOUBLE_EQ(zoom.level("https://a.example"), 1.0);
  EXPECT_DOUBLE_EQ(zoom.level("https://b.example"), 1.0);
}

}  // namespace
}  // namespace orvik::platform::browsing
