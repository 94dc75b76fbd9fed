#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/hid/access_watch.h"

namespace vantrel::hid {
namespace {

// An open of a hidraw node reaches the driver, which on Linux 6.1 waits for hidraw's global
// lock behind another node's stuck transfer: the check must not open the node at all.
TEST(AccessRefusal, AsksWithoutOpeningTheNode) {
    char path[] = "/tmp/vantrel-access-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::chmod(path, 0666), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, path, IN_OPEN | IN_CLOSE), 0);
    char events[4096];

    EXPECT_EQ(AccessRefusal(path), 0) << "a node this user may open";
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the check opened the node";

    // The watch does see an open, so the silence above means something.
    ::close(::open(path, O_RDONLY | O_CLOEXEC));
    EXPECT_GT(::read(watch, events, sizeof events), 0);

    ::close(watch);
    ::unlink(path);
    EXPECT_EQ(AccessRefusal(path), 0) << "a node gone again is no refusal";
}

}  // namespace
}  // namespace vantrel::hid
