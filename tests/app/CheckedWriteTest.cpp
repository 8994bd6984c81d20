// The checked write's steps with the stored configuration proved after a restart, the form's
// unsaved work, and the backups listed against the regulator.
#include "AppTestSupport.h"
#include "AppTexts.h"
#include "BackupList.h"
#include "Backups.h"
#include "CheckedWrite.h"
#include "ConfigComparison.h"
#include "ConfigDefaults.h"
#include "FormState.h"

namespace {
// Each test starts from FList set to its defaults, so WithPower1(500) matches it and
// WithPower1(1500) differs from it only in Power1.
class CheckedWrite : public TMapFixture {
protected:
    void SetUp() override {
        TMapFixture::SetUp();
        SetDefaults(FList);
    }
    // The regulator's configuration with output 1's power changed.
    std::unique_ptr<TDataItemList> WithPower1(int AWatts) {
        auto list = CopyOfMap(FList);
        // FindItem's result is dereferenced without a check, so the title must exist in the map;
        // element 0 carries the value.
        FindItem(*list, "Power1")->SetValue(0, AWatts);
        return list;
    }
};
} // namespace

TEST_F(CheckedWrite, VerifyStoredAsksForARestartAndComparesAfterIt) {
    const auto written = WithPower1(1500);
    // The number of items a write covers goes into the success messages, so the expected texts are
    // built from the same list.
    const std::string count = std::to_string(WrittenItems(*written).size());
    const struct {
        bool RestartWorks;
        int StoredPower; // what the regulator holds after the restart
        bool Failed;
        std::string Message; // the start of the message
    } cases[] = {
        {true, 1500, false, FormatMsg(MsgInfWriteStored.Get(), count)},
        // Taken into working memory, lost at the restart.
        {true, 500, true, MsgErrStoredDiffers.Get() + "\nPower1: 500 W -> 1500 W"},
        {false, 1500, true, MsgErrRestartFailed.Get()},
    };
    for (const auto& c : cases) {
        TCheckedWrite check;
        // The third argument asks for a restart after the write; Ended(true) then moves the check
        // on to reading back.
        check.Started(FList, *written, true);
        check.Ended(true);
        EXPECT_TRUE(check.Reading());
        // With the restart chosen, a matching first read-back does not finish the check: it asks
        // for the restart, leaves Message empty and stops reading until Restarted is called.
        const TCheckResult verified = check.ReadBack(*written);
        EXPECT_TRUE(verified.Restart);
        EXPECT_TRUE(verified.Message.empty()) << "the result waits for the restart";
        EXPECT_EQ(check.Step(), csRestart);
        EXPECT_FALSE(check.Reading());
        // A failed restart ends the check at once with its own message; a working one starts a
        // second read-back of what the regulator stored.
        const TCheckResult restarted = check.Restarted(c.RestartWorks);
        if (!c.RestartWorks) {
            EXPECT_TRUE(restarted.Failed);
            EXPECT_EQ(restarted.Message, c.Message);
            EXPECT_EQ(check.Step(), csNothing);
            continue;
        }
        EXPECT_FALSE(restarted.Failed);
        EXPECT_TRUE(check.Reading());
        // The second read-back compares what survived the restart with what was written; 500
        // stored against 1500 written gives the stored-differs message naming Power1, with the
        // regulator's value first.
        const TCheckResult stored = check.ReadBack(*WithPower1(c.StoredPower));
        EXPECT_FALSE(stored.Restart);
        EXPECT_EQ(stored.Failed, c.Failed) << c.StoredPower;
        // Only the start of the message is fixed, so rfind at position 0 checks it as a prefix.
        EXPECT_EQ(stored.Message.rfind(c.Message, 0), 0u) << stored.Message;
        EXPECT_EQ(check.Step(), csNothing);
    }
    // Without the choice the first verified read-back ends the check.
    TCheckedWrite plain;
    plain.Started(FList, *written);
    plain.Ended(true);
    const TCheckResult result = plain.ReadBack(*written);
    EXPECT_FALSE(result.Restart);
    // The verified message carries the same item count as the stored one.
    EXPECT_EQ(result.Message, FormatMsg(MsgInfWriteVerified.Get(), count));
}

TEST_F(CheckedWrite, FormStateAsksOnConnectAndExitOnlyForWorkThatCouldBeLost) {
    const struct {
        TFormOrigin Origin;
        int Power; // what the form holds afterwards
        bool Modified;
        bool AskOnConnect;
    } cases[] = {
        {foDefaults, 500, false, false},
        {foRegulator, 500, false, false},
        {foFile, 500, false, true},
        {foDefaults, 1500, true, true},
        {foRegulator, 1500, true, true},
        {foFile, 1500, true, true},
    };
    for (const auto& c : cases) {
        TFormState form;
        // Settle takes the origin and these values as the unmodified starting point.
        form.Settle(c.Origin, FList);
        EXPECT_FALSE(form.Modified());
        // Update reports whether the new values differ from the settled ones: power 500 equals the
        // defaults, 1500 does not.
        EXPECT_EQ(form.Update(*WithPower1(c.Power)), c.Modified);
        // A configuration from a file is asked about on connect even when unchanged, while exit
        // asks only about changes.
        EXPECT_EQ(form.AskOnConnect(), c.AskOnConnect) << c.Origin << " " << c.Power;
        EXPECT_EQ(form.AskOnExit(), c.Modified);
        // MarkedTitle prefixes an asterisk while the form is modified.
        EXPECT_EQ(MarkedTitle("Trellion", form.Modified()), c.Modified ? "*Trellion" : "Trellion");
    }
}

TEST_F(CheckedWrite, BackupsAreListedWithTheirDifferencesFromTheRegulator) {
    const std::string folder = Path("backups") + "/";
    // The two backups differ only in their time and in Power1; the third file follows the same
    // naming a second later but holds no readable configuration.
    ASSERT_TRUE(SaveBackup(FList, folder, {2026, 12, 13, 9, 0, 1}, "NB-1.6", "SIMREG1").Saved);
    ASSERT_TRUE(SaveBackup(*WithPower1(1500), folder, {2026, 12, 13, 9, 0, 2}, "NB-1.6", "SIMREG1").Saved);
    Write(folder + "20261213-090003_NB-1.6_SIMREG1.gvz", "<not a configuration");

    // Passing the connected regulator's configuration makes each entry count its differing items,
    // and the unreadable file is kept in the list with a question mark.
    const auto compared = BackupEntries(folder, &FList);
    ASSERT_EQ(compared.size(), 3u);
    std::vector<std::string> differences;
    for (const TBackupEntry& e : compared)
        differences.push_back(e.Differences);
    // Newest first; the changed backup differs in output 1's power only.
    EXPECT_EQ(differences, (std::vector<std::string>{"?", "1", "0"}));
    // Info.Time gives the backup's time with dashes and colons.
    EXPECT_EQ(compared[1].Info.Time, "2026-12-13 09:00:02");

    // A null configuration means nothing to compare, so every entry's Differences stays empty.
    for (const TBackupEntry& e : BackupEntries(folder, nullptr))
        EXPECT_EQ(e.Differences, "") << "nothing to compare with while not connected";
}
