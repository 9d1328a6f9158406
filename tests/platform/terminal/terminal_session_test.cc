#include "platform/terminal/terminal_session.hh"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace korvane {
namespace {

// A session over pipes: no raw mode, but every byte it writes can be read back.
class SessionOnPipes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::pipe(m_input), 0);
        ASSERT_EQ(::pipe2(m_output, O_NONBLOCK), 0);
    }
    void TearDown() override
    {
        for (int fd : {m_input[0], m_input[1], m_output[0], m_output[1]})
            ::close(fd);
    }
    std::string written()
    {
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_output[0], buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, size_t(n));
        return bytes;
    }

    int m_input[2] = {-1, -1};
    int m_output[2] = {-1, -1};
};

constexpr std::string_view teardown = "<end the image>";

TEST_F(SessionOnPipes, LeavingTheGraphicsScreenTakesThePictureAwayFirst)
{
    TerminalSession session(m_input[0], m_output[1]);
    session.enter_alternate_screen(teardown);
    written();
    session.leave_alternate_screen();
    const std::string left = written();
    EXPECT_TRUE(left.starts_with(teardown)) << left;
    EXPECT_NE(left.find("\033[?1049l"), std::string::npos) << left;

    session.leave_alternate_screen();
    EXPECT_EQ(written(), "") << "leaving twice writes nothing";
}

TEST_F(SessionOnPipes, TheEmergencyRestoreEndsAnImageBeforeAnythingElse)
{
    TerminalSession session(m_input[0], m_output[1]);
    session.enter_alternate_screen(teardown);
    session.write("\033Pq#1!40~");  // an image that a signal cuts short
    written();
    TerminalSession::emergency_restore();
    const std::string restored = written();
    EXPECT_TRUE(restored.starts_with(teardown)) << restored;
    EXPECT_LT(restored.find("\033[?1049l"), std::string::npos) << restored;

    // On the normal screen there is no picture to end.
    TerminalSession::reenter();
    session.leave_alternate_screen();
    written();
    TerminalSession::emergency_restore();
    EXPECT_EQ(written().find(teardown), std::string::npos);
}

constexpr std::string_view mouse_on = "\033[?1000h\033[?1002h\033[?1003h\033[?1006h";
constexpr std::string_view mouse_off = "\033[?1006l\033[?1003l\033[?1002l\033[?1000l";

// Mouse reports go off on every way out: after the alternate screen in the normal course, and
// in the emergency restore, which the signal handlers use.
TEST_F(SessionOnPipes, MouseReportingIsTurnedOffOnEveryWayOut)
{
    {
        TerminalSession session(m_input[0], m_output[1]);
        session.report_mouse();
        session.report_mouse();
        session.enter_alternate_screen(teardown);
        EXPECT_NE(written().find(mouse_on), std::string::npos);
        TerminalSession::emergency_restore();
        const std::string restored = written();
        EXPECT_GT(restored.find(mouse_off), restored.find("\033[?1049l")) << restored;
        EXPECT_EQ(restored.find(mouse_off), restored.rfind(mouse_off)) << "asked for once, turned off once";

        TerminalSession::reenter();
        EXPECT_NE(written().find(mouse_on), std::string::npos);
        session.leave_alternate_screen();
        EXPECT_EQ(written().find(mouse_off), std::string::npos) << "the screen is left alone";
    }
    EXPECT_NE(written().find(mouse_off), std::string::npos) << "the session's end";
}

}  // namespace
}  // namespace korvane
