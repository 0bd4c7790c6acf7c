/*
 * Hands PlainLog successive snapshots of items, each an id, a dialog flag and a text, and compares
 * what reaches a string stream. The tests move the clock by hand, so the one-second interval is
 * hit exactly.
 */
#include "apps/launcher/PlainLog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using launcher::PlainItem;
using launcher::PlainLog;

class PlainLogTest : public ::testing::Test {
protected:
    // Empties the stream too, so each check sees only what was written since the last one.
    std::string Take()
    {
        std::string text = out.str();
        out.str("");
        return text;
    }

    // The stream and the clock come before the log, which is constructed from them.
    std::ostringstream out;
    double now = 0;
    PlainLog log {out, [this] { return now; }, 1.0};
};

TEST_F(PlainLogTest, OneLinePerChangeAndNothingWithoutOne)
{
    EXPECT_EQ(log.Write({{1, false, "Initializing"}, {2, false, "v1.0"}}), 2);
    EXPECT_EQ(Take(), "Initializing\nv1.0\n");
    now = 5;
    EXPECT_EQ(log.Write({{1, false, "Initializing"}, {2, false, "v1.0"}}), 0);
    EXPECT_EQ(log.Write({{1, false, "Updating"}, {2, false, "v1.0"}}), 1);
    EXPECT_EQ(Take(), "Updating\n");
}

TEST_F(PlainLogTest, AnElementThatKeepsChangingGetsALinePerInterval)
{
    log.Write({{1, false, "0 MiB"}});
    now = 0.3;
    log.Write({{1, false, "1 MiB"}});
    now = 0.6;
    log.Write({{1, false, "2 MiB"}});
    // Both changes fall within a second of the first line and are held back; "1 MiB" is never
    // written, as only the latest text counts.
    EXPECT_EQ(Take(), "0 MiB\n");
    // Its latest line comes once the interval is over, even when nothing changes any more.
    now = 1.0;
    log.Write({{1, false, "2 MiB"}});
    EXPECT_EQ(Take(), "2 MiB\n");
    now = 1.1;
    log.Write({{1, false, "2 MiB"}});
    EXPECT_EQ(Take(), "");
}

TEST_F(PlainLogTest, DialogsAndNewElementsAreWrittenAtOnce)
{
    log.Write({{1, true, "? Download?  [1] Yes"}});
    now = 0.1;
    // Item 1 changes after 0.1 seconds, but a dialog does not wait.
    log.Write({{1, true, "? Retry?  [1] Yes"}, {7, false, "new"}});
    EXPECT_EQ(Take(), "? Download?  [1] Yes\n? Retry?  [1] Yes\nnew\n");
    // Gone and back: written again.
    log.Write({});
    log.Write({{7, false, "new"}});
    EXPECT_EQ(Take(), "new\n");
}

} // namespace
