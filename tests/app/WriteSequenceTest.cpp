/*
 * Tests TWriteSequence, which writes a configuration in three queued commands: a write, a
 * collection write after the host has filled the collection, and a write with delay that commits.
 * Each completion of the open step queues the next one; the last step ends with an advance, a
 * pause, a stop and WriteFinished. TRecordingHost logs every host call as one line, and Take hands
 * over the log and empties it, so each check sees only the calls since the last one. Further cases
 * cover failures, refused queuing, Abort, completions unrelated to the sequence, and what
 * UnconfirmedWriteState reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTexts.h"
#include "WriteOutcome.h"
#include "WriteSequence.h"

namespace {

// Records what the sequence asks for, one line per request.
class TRecordingHost : public IWriteSequenceHost {
public:
    // Returns false for RefuseCommand, so a test can make the queue refuse exactly one command
    // code.
    bool QueueCommand(TComCommandCode ACommand, const TComVarData& AVarData, uint32_t AAddress,
                      const TDynBytes& AData) override {
        std::string line = "queue " + std::to_string(ACommand) + " var " + VarDataToText(AVarData) + " addr " +
                           std::to_string(AAddress) + " data";
        for (uint8_t b : AData)
            line += " " + std::to_string(b);
        Log.push_back(line);
        return ACommand != RefuseCommand;
    }
    void FillWriteCollection() override { Log.push_back("fill"); }
    void ProgressStart(const std::string& AID, int ASteps, const std::string& AText) override {
        Log.push_back("start " + AID + " " + std::to_string(ASteps) + " " + AText);
    }
    void ProgressAdvance(const std::string& AID) override { Log.push_back("advance " + AID); }
    void ProgressStop(const std::string& AID) override { Log.push_back("stop " + AID); }
    void Pause(int AMilliseconds) override { Log.push_back("pause " + std::to_string(AMilliseconds)); }
    void WriteFinished(bool ASuccess, const std::string& AMessage) override {
        Log.push_back(std::string(ASuccess ? "ok " : "failed ") + AMessage);
    }
    // std::exchange returns the collected lines and leaves the log empty.
    std::vector<std::string> Take() { return std::exchange(Log, {}); }

    std::vector<std::string> Log;
    TComCommandCode RefuseCommand = ccNone; // the thread's queue is full for this command
};

// Builds an expected queue line in the same form the host writes.
std::string Queue(TComCommandCode ACode, const std::string& ARest) {
    return "queue " + std::to_string(ACode) + " " + ARest;
}

} // namespace

TEST(WriteSequence, SuccessRunsThreeStepsInOrder) {
    TRecordingHost host;
    // The second argument is passed on as the collection write's address, as the test with 2
    // shows.
    TWriteSequence seq(host, 0);
    ASSERT_TRUE(seq.Start());
    EXPECT_TRUE(seq.Writing());
    // The first command is queued before progress starts.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{Queue(ccWrite, "var 1 addr 55 data 1"),
                                                      "start write 3 " + MsgWriting.Get()}));
    EXPECT_FALSE(seq.Start()) << "a second write must wait for the first";

    // True means the completion belonged to the open step.
    EXPECT_TRUE(seq.CommandCompleted(ccWrite, 0));
    // The host fills the collection before the collection write is queued.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"fill", Queue(ccWriteCollection, "var 1 addr 0 data"),
                                                      "advance write"}));
    EXPECT_TRUE(seq.CommandCompleted(ccWriteCollection, 0));
    EXPECT_EQ(host.Take(), (std::vector<std::string>{Queue(ccWriteAndDelay, "var 1500 addr 54 data 5"),
                                                      "advance write"}));
    EXPECT_TRUE(seq.CommandCompleted(ccWriteAndDelay, 0));
    // After the commit: one last advance, a pause of 100, stop, and only then the success message.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"advance write", "pause 100", "stop write",
                                                      "ok " + MsgInfConfigWrite.Get()}));
    EXPECT_FALSE(seq.Writing());
}

TEST(WriteSequence, FailingStepEndsTheSequence) {
    struct Case {
        TComCommandCode FailingStep;
        std::vector<std::string> Tail;
    } cases[] = {
        {ccWrite, {"stop write", "failed " + MsgErrConfigWrite.Get()}},
        {ccWriteCollection, {"stop write", "failed " + MsgErrConfigWrite.Get()}},
        {ccWriteAndDelay, {"advance write", "pause 100", "stop write", "failed " + MsgErrConfigWrite.Get()}},
    };
    // Each case uses a fresh host and sequence and completes the steps in order until the failing
    // one, which reports result 1.
    for (const Case& c : cases) {
        TRecordingHost host;
        TWriteSequence seq(host, 0);
        seq.Start();
        for (TComCommandCode step : {ccWrite, ccWriteCollection, ccWriteAndDelay}) {
            host.Take();
            seq.CommandCompleted(step, step == c.FailingStep ? 1 : 0);
            if (step == c.FailingStep)
                break;
        }
        EXPECT_EQ(host.Take(), c.Tail) << "failing step " << c.FailingStep;
        EXPECT_FALSE(seq.Writing());
        // Nothing more is queued after the failure, and a new write may start.
        EXPECT_FALSE(seq.CommandCompleted(ccWriteAndDelay, 0));
        EXPECT_TRUE(host.Log.empty());
        EXPECT_TRUE(seq.Start());
    }
}

TEST(WriteSequence, CompletionsOutsideASequenceAreLeftAlone) {
    TRecordingHost host;
    TWriteSequence seq(host, 2);
    // An output test's single write completes while no sequence runs.
    EXPECT_FALSE(seq.CommandCompleted(ccWrite, 0));
    EXPECT_TRUE(host.Log.empty());
    seq.Start();
    host.Take();
    // Other commands during a sequence do not move it.
    EXPECT_FALSE(seq.CommandCompleted(ccConnect, 0));
    EXPECT_TRUE(host.Log.empty());
    seq.CommandCompleted(ccWrite, 0);
    // Element 0 is "fill", so element 1 is the collection write, with the index 2 given to the
    // constructor as its address.
    EXPECT_EQ(host.Take()[1], Queue(ccWriteCollection, "var 1 addr 2 data")) << "the collection's index is passed";
    // An output test's write completing while the collection is being written is not the open step
    // again: no second fill, collection write or commit.
    EXPECT_FALSE(seq.CommandCompleted(ccWrite, 0));
    EXPECT_TRUE(host.Log.empty());
    EXPECT_TRUE(seq.Writing());
}

TEST(WriteSequence, RefusedCommandEndsTheSequenceAsFailed) {
    TRecordingHost host;
    TWriteSequence seq(host, 0);
    host.RefuseCommand = ccWrite;
    // When the first command is refused, Start returns false and the failure is reported without
    // progress ever starting.
    EXPECT_FALSE(seq.Start());
    EXPECT_FALSE(seq.Writing());
    EXPECT_EQ(host.Take(), (std::vector<std::string>{Queue(ccWrite, "var 1 addr 55 data 1"),
                                                      "failed " + MsgErrConfigWrite.Get()}));
    host.RefuseCommand = ccWriteAndDelay;
    ASSERT_TRUE(seq.Start());
    seq.CommandCompleted(ccWrite, 0);
    host.Take();
    seq.CommandCompleted(ccWriteCollection, 0);
    // A refused commit ends the sequence at once, with no advance and no pause.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{Queue(ccWriteAndDelay, "var 1500 addr 54 data 5"),
                                                      "stop write", "failed " + MsgErrConfigWrite.Get()}));
    EXPECT_FALSE(seq.Writing()) << "the write action is usable again";
}

TEST(WriteSequence, AbortQueuesNothingMoreButLetsAQueuedCommitComplete) {
    TRecordingHost host;
    TWriteSequence seq(host, 0);
    // An Abort while idle changes nothing.
    seq.Abort();
    ASSERT_TRUE(seq.Start()) << "an abort while idle does not spoil the next write";
    seq.Abort();
    host.Take();
    // After Abort the open step's completion is still taken, but it ends the sequence as failed
    // instead of queuing the next command.
    EXPECT_TRUE(seq.CommandCompleted(ccWrite, 0));
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"stop write", "failed " + MsgErrConfigWrite.Get()}));
    EXPECT_FALSE(seq.Writing());

    ASSERT_TRUE(seq.Start());
    seq.CommandCompleted(ccWrite, 0);
    seq.CommandCompleted(ccWriteCollection, 0);
    seq.Abort();
    host.Take();
    // The commit was already queued when Abort came, so its completion still reports success.
    seq.CommandCompleted(ccWriteAndDelay, 0);
    EXPECT_EQ(host.Take().back(), "ok " + MsgInfConfigWrite.Get());
}

// For example, no read-back gives wsUnknown; a read-back equal to the values before gives
// wsUnchanged whether or not the commit was sent; new values that all arrived with the commit sent
// give wsUnconfirmed; the other listed cases give wsWorkingMemory.
TEST(WriteOutcome, StateAfterAnUnconfirmedWrite) {
    struct Case {
        bool ReadBack, DiffersFromBefore, DiffersFromWritten, CommitSent;
        TWriteState State;
    } cases[] = {
        {false, true, true, true, wsUnknown},
        {true, false, true, true, wsUnchanged},
        {true, false, true, false, wsUnchanged},
        // The collection failed half way: some parameters took the new values.
        {true, true, true, false, wsWorkingMemory},
        // Every parameter arrived, but the commit was never requested.
        {true, true, false, false, wsWorkingMemory},
        // The commit went out and its reply was lost.
        {true, true, false, true, wsUnconfirmed},
        {true, true, true, true, wsWorkingMemory},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnconfirmedWriteState(c.ReadBack, c.DiffersFromBefore, c.DiffersFromWritten, c.CommitSent), c.State)
            << c.ReadBack << c.DiffersFromBefore << c.DiffersFromWritten << c.CommitSent;
    // Compares addresses, so WriteStateText must return the message object itself, not a copy of
    // its text.
    EXPECT_EQ(&WriteStateText(wsWorkingMemory), &MsgWriteStateWorking);
}
