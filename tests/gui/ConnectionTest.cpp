// The window against the simulated regulator: connecting, live values, reading, the firmware
// gate, writing, output tests and the firmware update.
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>

#include "AppTexts.h"
#include "Backups.h"
#include "CheckedWrite.h"
#include "ConfigFile.h"
#include "ShownText.h"
#include "ComThread.h"
#include "DataItemList.h"
#include "GuiFixture.h"
#include "GuiText.h"
#include "ProgressForm.h"
#include "SimFtdiControl.h"
#include "VariableMap.h"

namespace {
// The tests below read output 1's parameters at fixed offsets from this base: +1 priority, +3 the
// test switch, +8 power and +14 maximum power (both 16-bit), and +64 an 8-byte name.
constexpr uint32_t Output1 = 224; // parameter block of triac 1
} // namespace

// Before connecting, the panel says disconnected and Read is disabled. Once connected, the test
// waits for the clock and the power field to fill, checks that the clock keeps changing, then
// disconnects; no message box may appear at any point.
TEST_F(TGuiTest, ConnectShowsLiveValuesAndConnectionState) {
    Start();
    EXPECT_EQ(W<QLabel>("PNConnText")->text().toStdString(), "Odpojeno.");
    EXPECT_FALSE(W<QAbstractButton>("BURead")->isEnabled());
    Connect();
    EXPECT_EQ(W<QLabel>("PNConnText")->text().toStdString(), "Připojeno.");
    EXPECT_FALSE(W<QAbstractButton>("BUConnect")->isEnabled());
    // The hour may have one or two digits.
    const QRegularExpression clock("^\\d{1,2}:\\d\\d:\\d\\d$");
    ASSERT_TRUE(WaitFor([&] { return clock.match(Text("EDTime")).hasMatch() && Text("EDPowerL1").endsWith(" W"); }));
    // The simulator starts with firmware N B, version 1.6.
    EXPECT_EQ(Text("EDFWVersion").toStdString(), "N 1.6");
    EXPECT_EQ(W<QLineEdit>("EDFWType")->text().toStdString(), "N");
    // Live values move: the regulator's clock ticks on.
    const QString first = Text("EDTime");
    EXPECT_TRUE(WaitFor([&] { return Text("EDTime") != first; }));
    EXPECT_FALSE(W<QLabel>("PNConnRun")->text().isEmpty());

    Click("BUDisconnect");
    EXPECT_TRUE(WaitFor([&] { return W<QLabel>("PNConnText")->text().toStdString() == "Odpojeno."; }));
    EXPECT_TRUE(W<QLabel>("PNConnRun")->text().isEmpty());
    EXPECT_TRUE(FRequests.empty());
}

// The form is edited before connecting, so connecting asks whether to keep it. With the answer No,
// the regulator's values replace the edits, and a later Read replaces a new edit in the same way.
TEST_F(TGuiTest, ReadActionFillsTheParametersFromTheRegulator) {
    Start();
    Leave("EDPower1", "1234 W");
    W<QLineEdit>("EDTempFan")->setText("x");
    // The edited form is kept or not as the user answers: not.
    FAnswer = mbNo;
    Connect();
    ASSERT_EQ(Messages(), std::vector<std::string>{MsgQstKeepForm.Get()});
    // The simulator's own 16-bit power value at Output1 + 8, shown in the form's "N W" format.
    const QString regulatorPower = QString("%1 W").arg(I16(Output1 + 8));
    ASSERT_NE(regulatorPower, "1234 W");
    // Connecting reads the configuration once.
    ASSERT_TRUE(WaitFor([&] { return Text("EDPower1") == regulatorPower && Text("EDTempFan").endsWith("°C"); }));

    Leave("EDPower1", "1234 W");
    Click("BURead");
    EXPECT_TRUE(WaitFor([&] { return Text("EDPower1") == regulatorPower; }));
}

// Each string is handed to the simulated regulator as its firmware identification. Two of them are
// accepted, NA16 is refused while the connection stays open, and XB16 ends the connection.
TEST_F(TGuiTest, FirmwareGateDecidesWhatMayBeDone) {
    struct TCase {
        const char* Firmware;
        TMessageText* Message; // none: compatible
        bool StaysConnected;
    };
    const TCase cases[] = {
        {"fw=NB16", nullptr, true},
        {"fw=-B16", nullptr, true},
        {"fw=NA16", &MsgErrIncompatibleFirmware, true},
        {"fw=XB16", &MsgErrIncompatibleDevice, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Firmware);
        // The form is rebuilt for every case, so the records of the previous case are cleared
        // first.
        FRequests.clear();
        FStatusAtMessage.clear();
        UseRegulator(c.Firmware);
        Start();
        Click("BUConnect");
        if (!c.Message) {
            EXPECT_TRUE(WaitFor([&] { return FForm->WEnabled() && W<QAbstractButton>("BUWrite")->isEnabled(); }));
            EXPECT_TRUE(FRequests.empty());
        } else {
            ASSERT_TRUE(WaitFor([&] { return !FRequests.empty(); }));
            EXPECT_EQ(FRequests.front().Text, c.Message->Get());
            EXPECT_EQ(FRequests.front().Icon, miStop);
        }
        if (c.Message == &MsgErrIncompatibleFirmware) {
            // Live values go on; reading, writing and tests stay locked, and forcing the
            // type to report again does not repeat the message.
            EXPECT_FALSE(FForm->RWEnabled());
            TDataItem* type = FForm->DataItems().Items(FIndFWType);
            // Forcing an update makes the item report its value again; once the flag clears, that
            // report has been handled, and the message count must still be 1.
            type->SetForceUpdate(true);
            EXPECT_TRUE(WaitFor([&] { return !type->ForceUpdate(); }));
            EXPECT_EQ(FRequests.size(), 1u);
            EXPECT_FALSE(W<QAbstractButton>("BURead")->isEnabled());
            EXPECT_FALSE(W<QAbstractButton>("BUWrite")->isEnabled());
            EXPECT_FALSE(W<QAbstractButton>("BUTest1")->isEnabled());
            EXPECT_EQ(FForm->Thread()->ConnectionStatus(), csConnected);
        }
        if (!c.StaysConnected) {
            // The panel behind the message no longer says "connected".
            EXPECT_EQ(FStatusAtMessage.front(), MsgInfDisconnecting.Get());
            EXPECT_TRUE(WaitFor([&] { return FForm->Thread()->ConnectionStatus() == csDisconnected; }));
        }
        // The form is closed so that the next case's Start builds a new one against the new
        // regulator.
        CloseForm();
    }
}

TEST_F(TGuiTest, WriteSequenceStoresTheFieldsInTheRegulator) {
    Start();
    Connect();
    ASSERT_TRUE(WaitFor([&] { return Text("EDPower1") == QString("%1 W").arg(I16(Output1 + 8)); }));
    // The write previews only once the configuration read on connecting is held in the session.
    ASSERT_TRUE(WaitFor([&] { return FForm->Session().RegulatorConfig() != nullptr; }));
    W<QLineEdit>("EDName1")->setText("Bojler");
    W<QComboBox>("CoBPrio1")->setCurrentIndex(1);
    Leave("EDPower1", "1500 W");
    Leave("EDMaxPower1", "1200");
    // Click returns with the write still running, so the checks up to the message see it while it
    // is in progress.
    Click("BUWrite");
    // The preview came first (the configuration was read on connecting) and was answered Write.
    ASSERT_EQ(FPreviews.size(), 1u);
    EXPECT_TRUE(FRequests.empty());
    EXPECT_TRUE(FForm->Writing());
    EXPECT_FALSE(W<QAbstractButton>("BUWrite")->isEnabled());
    EXPECT_FALSE(W<QAbstractButton>("BUTest1")->isEnabled()) << "an output test would write meanwhile";
    EXPECT_NE(FForm->ProgressForm().Frame("write"), nullptr);
    ASSERT_TRUE(WaitFor([&] { return !FRequests.empty(); }));
    EXPECT_EQ(FRequests.front().Text.rfind("Konfigurace byla zapsána a ověřena (parametrů: ", 0), 0u)
        << FRequests.front().Text;
    EXPECT_EQ(FRequests.front().Icon, miInformation);
    EXPECT_FALSE(FForm->Writing());
    EXPECT_EQ(FForm->ProgressForm().FrameCount(), 0);
    EXPECT_FALSE(FForm->ProgressForm().isVisible());

    // These are the values stored in the simulator's memory: power 1500, maximum power 1200,
    // priority index 1, and the name padded with spaces to 8 bytes; the read-back shows the name
    // without the padding.
    EXPECT_EQ(I16(Output1 + 8), 1500);
    EXPECT_EQ(I16(Output1 + 14), 1200);
    EXPECT_EQ(Byte(Output1 + 1), 1);
    std::string name;
    for (uint32_t i = 0; i < 8; ++i)
        name += static_cast<char>(Byte(Output1 + 64 + i));
    EXPECT_EQ(name, "Bojler  ");
    // The configuration is read back afterwards.
    EXPECT_TRUE(WaitFor([&] { return Text("EDPower1") == "1500 W" && Text("EDName1") == "Bojler"; }));
    EXPECT_TRUE(WaitFor([&] { return W<QAbstractButton>("BUWrite")->isEnabled(); }));
}

TEST_F(TGuiTest, FailingCollectionWriteEndsTheSequenceAfterTheSecondStep) {
    Start();
    Connect();
    std::vector<TComCommandCode> completed;
    // Once the write is open, the regulator's line fails (the thread waits while the completion
    // is handled, so the collection write is the first to meet the failure).
    FForm->OnCommand = [&](TComCommandCode ACommand, int32_t) {
        completed.push_back(ACommand);
        if (ACommand == ccWrite)
            SimFtdi_FailCall("FT_Write", ftIOError);
    };
    ASSERT_TRUE(WaitFor([&] { return FForm->Session().RegulatorConfig() != nullptr; }));
    Leave("EDPower1", "1500 W");
    Click("BUWrite");
    ASSERT_TRUE(WaitFor([&] { return FRequests.size() >= 1; }));
    EXPECT_EQ(FPreviews.size(), 1u);
    EXPECT_EQ(FRequests[0].Text, "Zápis konfigurace se nezdařil.");
    EXPECT_EQ(FRequests[0].Icon, miStop);
    EXPECT_FALSE(FForm->Writing());
    EXPECT_EQ(FForm->ProgressForm().FrameCount(), 0);
    // Exactly two completions and an empty queue show that the sequence stopped after its second
    // step.
    EXPECT_EQ(completed, (std::vector<TComCommandCode>{ccWrite, ccWriteCollection}));
    EXPECT_EQ(FForm->Thread()->CommandCount(), 0);
}

TEST_F(TGuiTest, OutputTestSwitchesTheOutputAndFollowsTheRegulator) {
    Start();
    Connect();
    auto* test = W<QAbstractButton>("BUTest1");
    ASSERT_TRUE(test->isEnabled());
    Click("BUTest1");
    // The first click sets output 1's test byte in the regulator. The button shows checked only
    // when the regulator reports bit 0x04 of byte 11, and the data item follows as well.
    EXPECT_TRUE(WaitFor([&] { return Byte(Output1 + 3) == 1; }));
    EXPECT_TRUE(WaitFor([&] { return test->isChecked() && (Byte(10 + 1) & 0x04) != 0; }));
    EXPECT_TRUE(WaitFor([&] {
        return FForm->DataItems().Items(FIndTest1)->GetValue(0) == 1;
    }));
    Click("BUTest1");
    EXPECT_TRUE(WaitFor([&] { return Byte(Output1 + 3) == 0; }));
    EXPECT_TRUE(WaitFor([&] { return !test->isChecked(); }));
    EXPECT_TRUE(FRequests.empty());
}

TEST_F(TGuiTest, FirmwareUpdateShowsProgressAndTheNewVersion) {
    Start();
    Connect();
    ASSERT_TRUE(WaitFor([&] { return Text("EDFWVersion") == "N 1.6"; }));
    ASSERT_TRUE(WaitFor([&] { return FForm->Session().RegulatorConfig() != nullptr; }));
    // An edit the update's read must not replace.
    Leave("EDPower1", "1234 W");
    std::string filter;
    // The hook records the filter the dialog would show and returns the sample container without
    // opening a dialog.
    FForm->SetFileDialogHook([&](bool, const std::string& AFilter, const std::string&) {
        filter = AFilter;
        return std::string(SIM_FIRMWARE_DIR "/firmware_nb17.kvz");
    });
    Click("BUUpdate");
    EXPECT_EQ(filter, "Soubory aplikace (*.kvz)|*.kvz");
    EXPECT_TRUE(WaitFor([&] { return FForm->ProgressForm().FrameCount() > 0 && FForm->ProgressForm().isVisible(); }));
    // Flashing takes longer, so this wait gets a larger limit.
    ASSERT_TRUE(WaitFor([&] { return Text("EDFWVersion") == "N 1.7"; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return FForm->Session().RegulatorConfig() != nullptr; }));
    // The configuration read after the update keeps the user's earlier edit.
    EXPECT_EQ(Text("EDPower1"), "1234 W");
    EXPECT_TRUE(WaitFor([&] { return FForm->ProgressForm().FrameCount() == 0 && !FForm->ProgressForm().isVisible(); }));
    // The configuration the old firmware held was backed up first; nothing went wrong, so the
    // log holds only the backup's name and stays closed.
    const std::vector<TBackupInfo> backups = ListBackups(FDir->path().toStdString() + "/backups/");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].Firmware, "NB-1.6");
    ASSERT_EQ(FForm->LogForm().Lines().size(), 1);
    EXPECT_TRUE(FForm->LogForm().Lines()[0].endsWith(QStr(backups[0].FileName))) << Str(FForm->LogForm().Lines()[0]);
    EXPECT_FALSE(FForm->LogForm().isVisible());
    EXPECT_TRUE(FRequests.empty());
}

namespace {
// Only the file names of the backups in AFolder, in the order ListBackups gives them.
std::vector<std::string> BackupFiles(const std::string& AFolder) {
    std::vector<std::string> names;
    for (const TBackupInfo& b : ListBackups(AFolder))
        names.push_back(b.FileName);
    return names;
}
} // namespace

TEST_F(TGuiTest, WriteShowsThePreviewSavesTheBackupAndVerifies) {
    Start();
    const std::string backups = FDir->path().toStdString() + "/backups/";
    // Nothing read in this connection yet: Write reads first, then previews.
    Click("BUConnect");
    ASSERT_TRUE(WaitFor([&] { return FForm->Thread()->ConnectionStatus() == csConnected && FForm->WEnabled(); }));
    const QString regulatorPower = QString("%1 W").arg(I16(Output1 + 8));
    ASSERT_NE(regulatorPower, "1500 W");
    FPreviewWrite = false;
    ASSERT_TRUE(WaitFor([&] { return FForm->Session().RegulatorConfig() != nullptr; }));
    // The form holds the regulator's configuration: nothing to write, and nothing written.
    Click("BUWrite");
    // The form still matches what was read, so Write reports that nothing changed and starts no
    // write.
    ASSERT_EQ(Messages(), std::vector<std::string>{MsgInfNothingToWrite.Get()});
    EXPECT_FALSE(FForm->Writing());
    FRequests.clear();

    Leave("EDPower1", "1500 W");
    W<QLineEdit>("EDName1")->setText("Bojler");
    Click("BUWrite");
    EXPECT_TRUE(FRequests.empty());
    ASSERT_EQ(FPreviews.size(), 1u);
    // Output 1's maximum power follows its lowered power: three changes.
    EXPECT_EQ(FPreviews[0].Header, FormatMsg(MsgQstWritePreview.Get(), "3"));
    const std::vector<std::string> expected = {"Power1: " + regulatorPower.toStdString() + " -> 1500 W",
                                               "MaxPower1: " + regulatorPower.toStdString() + " -> 1500 W",
                                               "Name1: BOJLER -> Bojler"};
    EXPECT_EQ(FPreviews[0].Lines, expected);
    // Cancelled: nothing is written and no backup is kept.
    EXPECT_FALSE(FForm->Writing());
    EXPECT_TRUE(BackupFiles(backups).empty());
    EXPECT_EQ(I16(Output1 + 8), std::stoi(regulatorPower.toStdString()));

    FPreviewWrite = true;
    Click("BUWrite");
    // Answering Write saves the backup before the write starts, so the file already exists while
    // the write is still running.
    EXPECT_TRUE(FForm->Writing());
    // The backup holds the regulator's configuration before the write.
    const auto saved = BackupFiles(backups);
    ASSERT_EQ(saved.size(), 1u);
    {
        // The backup is loaded into a copy so that the form's own items are not changed; it must
        // still show the old power.
        auto list = CopyOfMap(FForm->DataItems());
        ASSERT_EQ(LoadConfiguration(*list, saved[0]).Result, clLoaded);
        EXPECT_EQ(ShownText(*list->Items(FIndPower1)), regulatorPower.toStdString());
    }
    ASSERT_TRUE(WaitFor([&] { return FRequests.size() >= 1; }));
    EXPECT_EQ(FRequests[0].Icon, miInformation);
    EXPECT_EQ(FRequests[0].Text.rfind("Konfigurace byla zapsána a ověřena (parametrů: ", 0), 0u) << FRequests[0].Text;
    EXPECT_EQ(I16(Output1 + 8), 1500);
    EXPECT_TRUE(FForm->Session().LastWriteState().empty());
}

TEST_F(TGuiTest, WriteReportsWhatTheRegulatorDidNotTake) {
    // The regulator keeps its own value of output 1's power.
    UseRegulator("ignore=" + std::to_string(Output1 + 8));
    Start();
    Connect();
    ASSERT_TRUE(WaitFor([&] { return FForm->Session().RegulatorConfig() != nullptr; }));
    Leave("EDPower1", "1500 W");
    Click("BUWrite");
    ASSERT_TRUE(WaitFor([&] { return FRequests.size() >= 1; }));
    const std::string regulatorPower = std::to_string(I16(Output1 + 8)) + " W";
    ASSERT_NE(regulatorPower, "1500 W");
    EXPECT_EQ(FRequests[0].Icon, miStop);
    EXPECT_EQ(FRequests[0].Text.rfind(MsgErrWriteDiffers.Get(), 0), 0u) << FRequests[0].Text;
    EXPECT_NE(FRequests[0].Text.find(": " + regulatorPower + " -> 1500 W"), std::string::npos) << "[" << FRequests[0].Text << "]";
    EXPECT_NE(FForm->LogForm().Lines().join("\n").toStdString().find(regulatorPower + " / 1500 W"), std::string::npos);
}
