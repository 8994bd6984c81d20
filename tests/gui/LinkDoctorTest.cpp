// The window's link figures in the status bar and the connection doctor behind "Diagnose...".
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QRegularExpression>
#include <QTextEdit>
#include <ctime>

#include "AppTexts.h"
#include "ComProtocol.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "DisplayRules.h"
#include "DoctorRun.h"
#include "GuiFixture.h"
#include "ProtoLumen.h"

namespace {
QString Hex(uint32_t ARGB) { return QStringLiteral("#%1").arg(ARGB, 6, 16, QChar('0')); }

// The simulator's clock two hours behind the computer's.
std::string ClockTwoHoursBehind() {
    const std::time_t at = std::time(nullptr) - 7200;
    std::tm local{};
    localtime_r(&at, &local);
    return "start=" + std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min) + ":" +
           std::to_string(local.tm_sec);
}
// The protocol's pause after a failed exchange, short for one test.
struct TShortErrorPause {
    TShortErrorPause() { DefaultProtoLumen().SetErrorDelay(20); }
    ~TShortErrorPause() { DefaultProtoLumen().SetErrorDelay(FBefore); }
    int32_t FBefore = DefaultProtoLumen().ErrorDelay();
};
} // namespace

class TLinkDoctorTest : public TGuiTest {
protected:
    QString Status(const char* AName) const { return W<QLabel>(AName)->text(); }
    QString Findings() const { return W<QTextEdit>("MEFindings")->toPlainText(); }
    bool DoctorDone() const {
        auto* copy = W<QAbstractButton>("BUCopyFindings");
        return copy && copy->isEnabled();
    }
};

TEST_F(TLinkDoctorTest, StatusBarShowsWhatTheLinkStatisticsSay) {
    UseRegulator("corrupt=0.02,seed=5");
    // Each failure costs the protocol's pause after an error; a short one keeps the test short.
    const TShortErrorPause pause;
    Start();
    const std::string driver = ComThreads().Drivers().Item(0)->Description();
    ASSERT_TRUE(WaitFor([&] { return !Status("LBStatusDevice").isEmpty(); }));
    EXPECT_EQ(Status("LBStatusDevice").toStdString(), driver);
    EXPECT_EQ(Status("LBStatusSpeed").toStdString(), "19200 Bd");
    EXPECT_EQ(Status("LBStatusExchange").toStdString(), "Odezva: - ms");
    EXPECT_EQ(Status("LBStatusRefresh").toStdString(), "Obnovení mapy: - ms");
    EXPECT_EQ(Status("LBStatusFailures").toStdString(), "Chyby za minutu: 0");
    EXPECT_EQ(W<QLabel>("LBStatusExchange")->toolTip().toStdString(), MsgStatusExchangeHint.Get());

    Connect();
    // Some replies arrive garbled: failures show, in the alert colour.
    const QRegularExpression failures("^Chyby za minutu: ([1-9]\\d*)$");
    ASSERT_TRUE(WaitFor([&] {
        return failures.match(Status("LBStatusFailures")).hasMatch() && Status("LBStatusRefresh") != "Obnovení mapy: - ms";
    }));
    const TLinkSnapshot statistics = FForm->Thread()->LinkStatistics();
    const int shown = failures.match(Status("LBStatusFailures")).captured(1).toInt();
    EXPECT_LE(shown, statistics.FailuresLastMinute) << "the bar shows no more than the statistics counted";
    EXPECT_TRUE(W<QLabel>("LBStatusFailures")->styleSheet().contains(Hex(ColourRGB(vcRed))));
    EXPECT_TRUE(QRegularExpression("^Odezva: \\d+\\.\\d ms$").match(Status("LBStatusExchange")).hasMatch())
        << Status("LBStatusExchange").toStdString();
    TComThread& thread = *FForm->Thread();
    EXPECT_EQ(Status("LBStatusDevice").toStdString(), thread.Protocol()->ConnectionID(thread.ProtocolHandle()));
    EXPECT_EQ(Status("LBStatusSpeed").toStdString(), "19200 Bd");

    // Disconnected, the last connection's figures and their colour go.
    Click("BUDisconnect");
    ASSERT_TRUE(WaitFor([&] { return Status("LBStatusExchange") == "Odezva: - ms"; }));
    EXPECT_EQ(Status("LBStatusFailures").toStdString(), "Chyby za minutu: 0");
    EXPECT_TRUE(W<QLabel>("LBStatusFailures")->styleSheet().isEmpty());
    EXPECT_EQ(Status("LBStatusDevice").toStdString(), driver);
}

TEST_F(TLinkDoctorTest, DiagnoseShowsTheFindingsForTheSimulatorAndCopiesThem) {
    UseRegulator(ClockTwoHoursBehind());
    Start();
    Connect();
    EXPECT_FALSE(W<QAbstractButton>("BUDiagnose")->isEnabled()) << "not while a regulator answers";
    Click("BUDisconnect");
    ASSERT_TRUE(WaitFor([&] { return W<QAbstractButton>("BUDiagnose")->isEnabled(); }));

    Click("BUDiagnose");
    ASSERT_TRUE(WaitFor([&] { return DoctorDone(); }));
    const QString text = Findings();
    EXPECT_TRUE(text.startsWith("1. Driver plug-ins: ok - ")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n6. Connect: ok - answers at 19200 Bd with CRC-16 type 1; firmware type NB, version N 1.6; "))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\n7. Clock: warning - the regulator's clock is ")) << text.toStdString();
    EXPECT_EQ(W<QLabel>("LBDoctorState")->text().toStdString(), MsgDoctorWarnings.Get());
    EXPECT_TRUE(W<QLabel>("LBDoctorState")->styleSheet().contains(Hex(VerdictRGB(dvWarning))));
    EXPECT_TRUE(WaitFor([&] { return W<QAbstractButton>("BUConnect")->isEnabled(); }));

    // Copy gives the command line's text: every check with its fix.
    QApplication::clipboard()->clear();
    Click("BUCopyFindings");
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("1. Driver plug-ins: ok - ")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("\n7. Clock: warning - ")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("\n   fix: set it from the computer")) << copied.toStdString();
}

TEST_F(TLinkDoctorTest, DiagnoseLetsGoOfALinkWithoutAnswerAndNamesTheRegulatorsSpeed) {
    // The regulator runs at 115200 Bd, the program's settings say 19200 Bd.
    UseRegulator("baud=115200");
    Start();
    Click("BUConnect");
    const QRegularExpression failing("^Chyby za minutu: [1-9]");
    ASSERT_TRUE(WaitFor([&] { return failing.match(Status("LBStatusFailures")).hasMatch(); }));
    EXPECT_NE(FForm->Thread()->ConnectionStatus(), csConnected);
    ASSERT_TRUE(W<QAbstractButton>("BUDiagnose")->isEnabled());

    Click("BUDiagnose");
    ASSERT_TRUE(WaitFor([&] { return DoctorDone(); }, 60000));
    EXPECT_EQ(FForm->Thread()->ConnectionStatus(), csDisconnected) << "the program let go of the port";
    const QString text = Findings();
    EXPECT_TRUE(text.contains("\n6. Connect: failure - answers at 115200 Bd with CRC-16 type 1; your settings say "
                              "19200 Bd with CRC-16 type 1"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("set the speed to 115200 Bd in the connection settings")) << text.toStdString();
    EXPECT_EQ(W<QLabel>("LBDoctorState")->text().toStdString(), MsgDoctorFailures.Get());
    EXPECT_TRUE(W<QAbstractButton>("BUConnect")->isEnabled());
}

TEST_F(TLinkDoctorTest, ClosingTheDiagnosisGivesUpTheRunAndDiagnoseStartsAgain) {
    UseRegulator("baud=115200");
    Start();
    Click("BUDiagnose");
    // The doctor holds the port (trying every speed and check takes seconds here).
    EXPECT_FALSE(W<QAbstractButton>("BUConnect")->isEnabled());
    Click("BUCloseFindings");
    EXPECT_FALSE(W<QWidget>("DoctorForm")->isVisible());
    // The doctor ends at its next step and lets go of the port; nothing of it is shown.
    ASSERT_TRUE(WaitFor([&] { return W<QAbstractButton>("BUConnect")->isEnabled(); }));
    EXPECT_TRUE(Findings().isEmpty());

    // Asked again at once, a run that is still ending is followed by a whole new one.
    Click("BUDiagnose");
    Click("BUCloseFindings");
    Click("BUDiagnose");
    ASSERT_TRUE(WaitFor([&] { return DoctorDone(); }, 60000));
    EXPECT_TRUE(Findings().contains("\n6. Connect: failure - answers at 115200 Bd")) << Findings().toStdString();
    EXPECT_TRUE(Findings().contains("\n7. Clock: ")) << Findings().toStdString();
}
