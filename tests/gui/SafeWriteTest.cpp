// The window keeps the user's work safe: the regulator's state after an unconfirmed write stays in
// sight, Connect asks before replacing an opened or edited form, the title marks unsaved edits and
// leaving asks, the stored configuration can be proved after a restart, and a backup comes back
// through the same preview.
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <algorithm>

#include "AppTexts.h"
#include "Backups.h"
#include "CheckedWrite.h"
#include "ComThread.h"
#include "ConfigComparison.h"
#include "ConfigFile.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "GuiFixture.h"
#include "ItemAccess.h"
#include "SimFaults.h"
#include "SimRegulatorDevice.h"
#include "SimUnit.h"
#include "VariableMap.h"

namespace {
constexpr uint32_t Power1 = 224 + 8; // output 1's power in the regulator's memory

uint32_t ItemAddress(const std::string& ATitle) {
    TDataItemList list;
    BuildVariableMap(list);
    return FindItem(list, ATitle)->EffectiveAddress();
}

bool Modified(const QWidget& AWindow) { return AWindow.windowTitle().startsWith('*'); }
} // namespace

TEST_F(TGuiTest, UnconfirmedWriteStateStaysInSightUntilAWriteSucceedsOrDisconnect) {
    const struct {
        std::string Faults;
        const TMessageText& State;
        bool EndByWrite; // else by disconnecting
    } cases[] = {
        // The collection fails at its last parameter: the rest is in working memory only.
        {"corrupt=1,faultwrite=" + std::to_string(ItemAddress("TDTimeOff4")), MsgWriteStateWorking, true},
        // The commit's reply is lost although the regulator committed.
        {"drop=1,faultwrite=54", MsgWriteStateUnconfirmed, false},
    };
    for (const auto& c : cases) {
        UseRegulator(c.Faults);
        Start();
        Connect();
        ASSERT_TRUE(WaitFor([&] { return FForm->Session().RegulatorConfig() != nullptr; }));
        auto* state = W<QLabel>("LBWriteState");
        EXPECT_FALSE(state->isVisible());
        Leave("EDPower1", "1500 W");
        Click("BUWrite");
        ASSERT_TRUE(WaitFor([&] { return state->isVisible(); })) << c.Faults;
        EXPECT_EQ(state->text().toStdString(), c.State.Get());
        EXPECT_EQ(Messages().back(), c.State.Get());
        // It stays while the window goes on polling.
        EXPECT_FALSE(WaitFor([&] { return !state->isVisible(); }, 300));

        if (c.EndByWrite) {
            {
                std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
                FDevice->Unit().Faults().SetSettings({});
            }
            ASSERT_TRUE(WaitFor([&] { return FForm->Session().CanWrite(); }));
            // The working memory already matches the form: the write goes ahead all the same,
            // with the state above the (empty) list of changes.
            FPreviews.clear();
            Click("BUWrite");
            ASSERT_EQ(FPreviews.size(), 1u);
            EXPECT_TRUE(FPreviews[0].Lines.empty());
            ASSERT_TRUE(WaitFor([&] { return Messages().back().rfind("Konfigurace byla zapsána a ověřena", 0) == 0; }));
            EXPECT_EQ(I16(Power1), 1500);
        } else {
            Click("BUDisconnect");
        }
        EXPECT_TRUE(WaitFor([&] { return !state->isVisible(); })) << c.Faults;
        CloseForm();
        FRequests.clear();
    }
}

TEST_F(TGuiTest, VerifyStoredRestartsTheRegulatorAndComparesAgain) {
    Start();
    std::vector<TComCommandCode> completed;
    FForm->OnCommand = [&](TComCommandCode ACommand, int32_t) { completed.push_back(ACommand); };
    Connect();
    ASSERT_TRUE(WaitFor([&] { return FForm->Session().RegulatorConfig() != nullptr; }));
    Leave("EDPower1", "1500 W");
    FVerifyStored = true;
    Click("BUWrite");
    ASSERT_TRUE(WaitFor([&] { return !FRequests.empty(); }));
    TDataItemList list;
    BuildVariableMap(list);
    EXPECT_EQ(FRequests[0].Text, FormatMsg(MsgInfWriteStored.Get(), std::to_string(WrittenItems(list).size())));
    EXPECT_EQ(FRequests[0].Icon, miInformation);
    EXPECT_EQ(std::count(completed.begin(), completed.end(), ccReset), 1);
    EXPECT_EQ(I16(Power1), 1500);
}

TEST_F(TGuiTest, ConnectAsksBeforeReplacingAnOpenedFile) {
    const struct {
        TMsgButton Answer;
        bool Connects;
        bool KeepsFile;
    } cases[] = {{mbYes, true, true}, {mbNo, true, false}, {mbCancel, false, true}};
    for (const auto& c : cases) {
        Start();
        // A configuration prepared offline: output 1 at 1500 W.
        const std::string file = FDir->filePath("prepared.gvz").toStdString();
        {
            auto prepared = CopyOfMap(FForm->DataItems());
            FindItem(*prepared, "Power1")->SetValue(0, 1500);
            ASSERT_TRUE(SaveConfiguration(*prepared, file).Saved);
        }
        ASSERT_TRUE(FForm->LoadConfiguration(file));
        EXPECT_FALSE(Modified(*FForm)) << "a file just opened holds nothing unsaved";
        FRequests.clear();
        FAnswer = c.Answer;
        Click("BUConnect");
        ASSERT_EQ(Messages(), std::vector<std::string>{MsgQstKeepForm.Get()});
        EXPECT_EQ(FRequests[0].Buttons, unsigned(mbYes | mbNo | mbCancel));
        // The buttons say what they do.
        EXPECT_EQ(FRequests[0].Captions, (std::vector<std::pair<TMsgButton, std::string>>{
                                             {mbYes, MsgBtnKeepForm.Get()}, {mbNo, MsgBtnShowRegulator.Get()}}));
        if (!c.Connects) {
            EXPECT_FALSE(WaitFor([&] { return FForm->Thread()->ConnectionStatus() != csDisconnected; }, 300));
            EXPECT_EQ(Text("EDPower1"), "1500 W");
            CloseForm();
            continue;
        }
        FAnswer = mbYes;
        ASSERT_TRUE(WaitFor([&] { return FForm->Session().RegulatorConfig() != nullptr && FForm->Session().CanWrite(); }));
        const std::string regulatorPower = std::to_string(I16(Power1)) + " W";
        ASSERT_NE(regulatorPower, "1500 W");
        // The measured values come either way.
        EXPECT_TRUE(WaitFor([&] { return Text("EDFWVersion") == "N 1.6"; }));
        EXPECT_EQ(Text("EDPower1").toStdString(), c.KeepsFile ? "1500 W" : regulatorPower);
        if (c.KeepsFile) {
            // Writing the kept form: the preview's left side is the regulator's.
            Click("BUWrite");
            ASSERT_EQ(FPreviews.size(), 1u);
            EXPECT_NE(std::find(FPreviews[0].Lines.begin(), FPreviews[0].Lines.end(),
                                "Power1: " + regulatorPower + " -> 1500 W"),
                      FPreviews[0].Lines.end());
            ASSERT_TRUE(WaitFor([&] { return FRequests.size() >= 2; }));
            EXPECT_EQ(FRequests[1].Text.rfind("Konfigurace byla zapsána a ověřena", 0), 0u) << FRequests[1].Text;
            EXPECT_EQ(I16(Power1), 1500);
        }
        CloseForm();
        FPreviews.clear();
        FRequests.clear();
        UseRegulator("");
    }
}

TEST_F(TGuiTest, TitleMarksUnsavedEditsAndLeavingAsksBeforeLosingThem) {
    Start();
    EXPECT_FALSE(Modified(*FForm));
    Leave("EDPower1", "1500 W");
    ASSERT_TRUE(WaitFor([&] { return Modified(*FForm); }));
    // Typed back to what it was: nothing unsaved any more.
    Leave("EDPower1", "500 W");
    ASSERT_TRUE(WaitFor([&] { return !Modified(*FForm); }));

    W<QComboBox>("CoBPrio1")->setCurrentIndex(2);
    emit W<QComboBox>("CoBPrio1")->activated(2);
    ASSERT_TRUE(WaitFor([&] { return Modified(*FForm); }));
    FAnswer = mbNo;
    EXPECT_FALSE(FForm->close());
    ASSERT_EQ(FRequests.size(), 1u);
    EXPECT_EQ(FRequests[0].Text, MsgQueryDiscardChanges.Get());
    EXPECT_EQ(FRequests[0].Default, mbNo);

    // Saved: the plain question again.
    FForm->SetFileDialogHook([&](bool, const std::string&, const std::string&) {
        return FDir->filePath("saved.gvz").toStdString();
    });
    Click("BUSave");
    ASSERT_TRUE(WaitFor([&] { return !Modified(*FForm); }));
    FRequests.clear();
    EXPECT_FALSE(FForm->close());
    ASSERT_EQ(FRequests.size(), 1u);
    EXPECT_EQ(FRequests[0].Text, MsgQueryExit.Get());
}

TEST_F(TGuiTest, RestoreBackupListsTheBackupsAndWritesOneBackThroughThePreview) {
    Start();
    Connect();
    ASSERT_TRUE(WaitFor([&] { return FForm->Session().RegulatorConfig() != nullptr; }));
    Click("BURestore");
    ASSERT_EQ(FRequests.size(), 1u);
    EXPECT_EQ(FRequests[0].Text, FormatMsg(MsgBackupsNone.Get(), FDir->path().toStdString() + "/backups/"));
    FRequests.clear();

    const std::string original = std::to_string(I16(Power1)) + " W";
    Leave("EDPower1", "1500 W");
    Click("BUWrite");
    ASSERT_TRUE(WaitFor([&] { return !FRequests.empty(); }));
    ASSERT_EQ(I16(Power1), 1500);
    FRequests.clear();
    FPreviews.clear();

    // The one backup holds the configuration before that write: three parameters differ.
    ASSERT_TRUE(WaitFor([&] { return FForm->Session().CanWrite(); }));
    const TBackupInfo backup = ListBackups(FDir->path().toStdString() + "/backups/")[0];
    Click("BURestore");
    ASSERT_EQ(FBackupRows.size(), 1u);
    EXPECT_EQ(FBackupRows[0], (std::vector<std::string>{backup.Time, "NB-1.6", backup.Device, "2"}));
    ASSERT_EQ(FPreviews.size(), 1u);
    EXPECT_EQ(FPreviews[0].Lines, (std::vector<std::string>{"Power1: 1500 W -> " + original,
                                                             "MaxPower1: 1500 W -> " + original}));
    ASSERT_TRUE(WaitFor([&] { return !FRequests.empty(); }));
    EXPECT_EQ(FRequests[0].Text.rfind("Konfigurace byla zapsána a ověřena", 0), 0u) << FRequests[0].Text;
    EXPECT_EQ(std::to_string(I16(Power1)) + " W", original);
    // The restore's own write kept a backup too.
    EXPECT_EQ(ListBackups(FDir->path().toStdString() + "/backups/").size(), 2u);

    // Cancelled: the form keeps what it holds.
    FBackupChoice = -1;
    FPreviews.clear();
    Leave("EDPower1", "900 W");
    Click("BURestore");
    EXPECT_TRUE(FPreviews.empty());
    EXPECT_EQ(Text("EDPower1"), "900 W");
}

TEST_F(TGuiTest, BackupThatCannotBeSavedStopsTheWrite) {
    // A file where the backups folder belongs.
    {
        QFile blocker(FDir->filePath("backups"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Start();
    Connect();
    ASSERT_TRUE(WaitFor([&] { return FForm->Session().RegulatorConfig() != nullptr; }));
    const int before = I16(Power1);
    Leave("EDPower1", "1500 W");
    Click("BUWrite");
    ASSERT_EQ(FPreviews.size(), 1u);
    ASSERT_EQ(FRequests.size(), 1u);
    EXPECT_EQ(FRequests[0].Icon, miStop);
    EXPECT_NE(FRequests[0].Text.find("backups"), std::string::npos) << FRequests[0].Text;
    EXPECT_FALSE(FForm->Writing());
    EXPECT_FALSE(WaitFor([&] { return I16(Power1) != before; }, 300));
    EXPECT_TRUE(Modified(*FForm)) << "the form keeps what was not written";
}
