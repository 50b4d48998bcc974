/*
 * Runs a failing operation on one object and a succeeding one on another, then checks that the
 * error text appears in the first object's log, both in its summary and its plain-text rendering,
 * and not in the second's summary.
 */
#include "log/cls_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class Probe : public ClsBase {
  public:
    bool run(bool fail) {
        // The context must exist before the error is logged, since the test expects to find both
        // "Run" and the message in the same summary.
        Context ctx(*this, "Run");
        if (fail) m_log.logError("it broke");
        return !fail;
    }
};

std::string summaryOf(Logger& log) {
    StringBuffer out;
    log.getErrorSummary(out);
    return out.getString();
}

TEST(ClsBaseTest, EachObjectLogsItsOperationsInItsOwnContexts) {
    std::unique_ptr<ClsBase> a(new Probe);
    Probe b;
    EXPECT_FALSE(static_cast<Probe*>(a.get())->run(true));
    EXPECT_TRUE(b.run(false));
    const std::string failed = summaryOf(a->log());
    EXPECT_NE(failed.find("Run"), std::string::npos);
    EXPECT_NE(failed.find("it broke"), std::string::npos);
    EXPECT_EQ(summaryOf(b.log()).find("it broke"), std::string::npos);
    StringBuffer text;
    a->log().renderPlainText(text);
    EXPECT_NE(std::string(text.getString()).find("it broke"), std::string::npos);
}

}  // namespace
