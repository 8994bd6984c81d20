// trellion-sim-pty as a user runs it: start it, open the terminal it names, talk, stop it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "SimTestUtil.h"

namespace {

// Runs trellion-sim-pty as a child process whose standard output is piped back, and takes the
// first line it prints as the terminal path. If pipe or fork fails, or nothing arrives, Path()
// stays empty and the tests' "/dev/" assertion fails instead of hanging.
class TPtyRunner {
public:
    explicit TPtyRunner(const std::string& AOptions, bool AEcho)
    {
        // Without TRELLION_BIN_DIR the executable is looked for in the current directory.
        const char* bin = std::getenv("TRELLION_BIN_DIR");
        std::string exe = std::string(bin ? bin : ".") + "/trellion-sim-pty";
        int out[2];
        if (pipe(out) != 0)
            return;
        FPid = fork();
        if (FPid == 0) {
            // In the child, standard output becomes the pipe's write end, so the path the runner
            // prints reaches the parent.
            dup2(out[1], 1);
            close(out[0]);
            if (AEcho)
                execl(exe.c_str(), exe.c_str(), "--options", AOptions.c_str(), "--echo", nullptr);
            else
                execl(exe.c_str(), exe.c_str(), "--options", AOptions.c_str(), nullptr);
            // Reached only when execl fails; _exit ends the forked copy without running the
            // parent's exit handlers or test teardown.
            _exit(127);
        }
        // The parent drops its copy of the write end; otherwise read would never see end of file
        // if the child exits early.
        close(out[1]);
        // the first line is the terminal's path
        char c;
        pollfd p{out[0], POLLIN, 0};
        // Reads one byte at a time until a newline, end of file, or 5 s without data, so a silent
        // child leaves a partial or empty path rather than blocking.
        while (poll(&p, 1, 5000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            FPath += c;
        close(out[0]);
    }
    ~TPtyRunner()
    {
        if (FPid > 0 && Stop() < 0)
            kill(FPid, SIGKILL);
    }
    // Stops the runner; its exit status, or -1.
    int Stop()
    {
        // FPid is -1 after a failed fork and 0 once stopped, so a second Stop returns -1 without
        // signalling anything.
        if (FPid <= 0)
            return -1;
        kill(FPid, SIGTERM);
        int status = 0;
        pid_t pid = FPid;
        FPid = 0;
        // Also -1 when the child ended by a signal, because WIFEXITED is false then.
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
    const std::string& Path() const { return FPath; }

private:
    pid_t FPid = -1;
    std::string FPath;
};

// Writes the request and collects what comes back within AMs.
TBytes Talk(int AFd, const TBytes& ARequest, size_t AWant, int AMs = 2000)
{
    EXPECT_EQ(write(AFd, ARequest.data(), ARequest.size()), ssize_t(ARequest.size()));
    TBytes got;
    pollfd p{AFd, POLLIN, 0};
    // AMs bounds each wait for more data, not the whole call: a reply trickling in every 100 ms
    // keeps the loop going until AWant bytes have arrived.
    while (got.size() < AWant && poll(&p, 1, AMs) > 0) {
        uint8_t buf[256];
        ssize_t n = read(AFd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

// O_NOCTTY keeps the terminal from becoming the test's controlling terminal; cfmakeraw turns off
// echo, line buffering and newline translation so binary frames pass unchanged. Returns a negative
// descriptor when open fails.
int OpenRaw(const std::string& APath)
{
    int fd = open(APath.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

TEST(SimPty, ServesTheRegulatorOnThePrintedTerminal)
{
    for (bool echo : {false, true}) {
        SCOPED_TRACE(echo);
        TPtyRunner runner("check=crc2,addr=2", echo);
        // rfind with position 0 is a prefix test: the printed path must start with "/dev/".
        ASSERT_EQ(runner.Path().rfind("/dev/", 0), 0u) << runner.Path();
        int fd = OpenRaw(runner.Path());
        ASSERT_GE(fd, 0);
        TBytes req = Request(0xF1, 2, 153, 2, TSimCheckType::Crc16Type2);
        // With --echo the runner sends each request back before its reply, so the expected stream
        // is the request followed by the reply.
        TBytes expected = echo ? req : TBytes{};
        TBytes body{0xB1, 'N', 'B'};
        uint16_t c = SimCheck(TSimCheckType::Crc16Type2, body.data(), body.size());
        body.push_back(uint8_t(c));
        body.push_back(uint8_t(c >> 8));
        expected.insert(expected.end(), body.begin(), body.end());
        EXPECT_EQ(Talk(fd, req, expected.size()), expected);
        // a request in another check variant is not answered
        EXPECT_TRUE(Talk(fd, Request(0xF1, 2, 153, 2, TSimCheckType::Crc16Type1), 1, 200).size() ==
                    (echo ? 7u : 0u));
        close(fd);
        // a second client session on the same terminal works as well
        fd = OpenRaw(runner.Path());
        ASSERT_GE(fd, 0);
        EXPECT_EQ(Talk(fd, req, expected.size()), expected);
        close(fd);
        // Status 0 means the runner handles SIGTERM by exiting normally.
        EXPECT_EQ(runner.Stop(), 0);
    }
}

// cfsetspeed sets input and output rates together.
void SetSpeed(int AFd, speed_t ASpeed)
{
    termios t{};
    tcgetattr(AFd, &t);
    cfsetspeed(&t, ASpeed);
    tcsetattr(AFd, TCSANOW, &t);
}

TEST(SimPty, AClientAtAnotherRateGetsNoCleanReply)
{
    TPtyRunner runner("check=crc2,addr=2,baud=115200", false);
    int fd = OpenRaw(runner.Path());
    ASSERT_GE(fd, 0);
    TBytes req = Request(0xF1, 2, 153, 2, TSimCheckType::Crc16Type2);
    TBytes reply{0xB1, 'N', 'B'};
    uint16_t c = SimCheck(TSimCheckType::Crc16Type2, reply.data(), reply.size());
    reply.push_back(uint8_t(c));
    reply.push_back(uint8_t(c >> 8));

    SetSpeed(fd, B19200);
    // Talk stops after 300 ms without data; whatever comes back, even nothing, must differ from
    // the clean reply.
    const TBytes garbled = Talk(fd, req, reply.size(), 300);
    EXPECT_NE(garbled, reply);
    SetSpeed(fd, B115200);
    // Once the client matches the runner's rate, the same request is answered exactly, so the
    // earlier mismatched bytes did not block later requests.
    EXPECT_EQ(Talk(fd, req, reply.size()), reply);
    close(fd);
    EXPECT_EQ(runner.Stop(), 0);
}

} // namespace
