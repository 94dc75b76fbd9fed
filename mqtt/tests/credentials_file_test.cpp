#include "mqtt/credentials_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "testsupport/temp_dir.h"

namespace vantrel::mqtt {
namespace {

std::string WriteFile(const testing::TempDir& dir, const std::string& name, const std::string& text,
                      mode_t mode) {
    std::string path = dir.prefix() + name;
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
    return path;
}

TEST(CredentialsFile, ReadsUserAndPasswordLines) {
    const testing::TempDir dir;
    const std::pair<const char*, Credentials> cases[] = {
        {"bench7\ns3cret pass\n", {"bench7", "s3cret pass"}},
        {"bench7\r\ns3cret\r\n", {"bench7", "s3cret"}},
        {"bench7\ns3cret", {"bench7", "s3cret"}},
        {"bench7\n", {"bench7", ""}},
    };
    for (const auto& [text, expected] : cases) {
        const std::string path = WriteFile(dir, "c", text, 0600);
        std::string error;
        const std::optional<Credentials> c = ReadCredentialsFile(path, error);
        ASSERT_TRUE(c) << error;
        EXPECT_EQ(c->user, expected.user);
        EXPECT_EQ(c->password, expected.password);
    }
}

TEST(CredentialsFile, RefusesFilesOpenToOthersAndSaysWhy) {
    const testing::TempDir dir;
    const std::pair<mode_t, const char*> cases[] = {
        {0644, "permissions 0644"},
        {0640, "permissions 0640"},
        {0604, "permissions 0604"},
        {0620, "permissions 0620"},
    };
    for (const auto& [mode, reason] : cases) {
        const std::string path = WriteFile(dir, "c", "bench7\nhidden-word\n", mode);
        std::string error;
        EXPECT_FALSE(ReadCredentialsFile(path, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
        EXPECT_EQ(error.find("hidden-word"), std::string::npos) << error;
    }
}

TEST(CredentialsFile, RefusesWhatIsNotAUsableFile) {
    const testing::TempDir dir;
    const std::string empty = WriteFile(dir, "empty", "", 0600);
    const std::string link = dir.prefix() + "link";
    ASSERT_EQ(::symlink(empty.c_str(), link.c_str()), 0);
    const std::pair<std::string, const char*> cases[] = {
        {dir.prefix() + "missing", "No such file"},
        {dir.path().string(), "not a regular file"},
        {empty, "no user name"},
        {link, "cannot open"},
    };
    for (const auto& [path, reason] : cases) {
        std::string error;
        EXPECT_FALSE(ReadCredentialsFile(path, error)) << path;
        EXPECT_NE(error.find(reason), std::string::npos) << path << ": " << error;
    }
}

}  // namespace
}  // namespace vantrel::mqtt
