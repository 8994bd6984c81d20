// The registry: binding new threads, reusing threads, and stopping and freeing them.

#include "ComThreads.h"
#include "KernelFixture.h"
#include "ProtoLumenTexts.h"

namespace {
// The identity the scripted driver reports, as checked right after AddByPath.
const std::string ScriptedID = "5C2E7A10-3B4D-4F61-9A8E-0D1C2B3A4F50";
}

// AddThread takes the driver identity and text, then the protocol identity and text. It makes a
// new thread only when no existing one matches. Names count up as thread 0, 1 and 2 and are not
// reused after a delete.
TEST_F(TKernelTest, AddThreadBindsListedObjectsAndReusesMatchingThreads) {
    TComThreads registry;
    ASSERT_EQ(registry.Protocols().Count(), 1);
    EXPECT_EQ(registry.Protocols().Item(0)->ID(), BuiltInProtocolID);
    EXPECT_EQ(registry.Protocols().ItemIndex(), 0);
    ASSERT_EQ(registry.Drivers().AddByPath(TScriptedDriver::Path()), 0);
    ASSERT_EQ(registry.Drivers().Item(0)->ID(), ScriptedID);

    // Unknown identities bind the lists' current entries.
    TComThread* first = registry.AddThread("", "", "no such protocol", "");
    EXPECT_EQ(first->ID(), "thread 0");
    EXPECT_EQ(first->Protocol(), registry.Protocols().Item(0));
    EXPECT_EQ(first->Driver(), registry.Drivers().Item(0));

    TComThread* withProps = registry.AddThread(ScriptedID, "<d/>", BuiltInProtocolID, "<p/>");
    EXPECT_NE(withProps, first); // the first thread's empty driver text does not match "<d/>"
    EXPECT_EQ(withProps->ID(), "thread 1");
    EXPECT_EQ(withProps->DriverPropString(), "<d/>");

    // Empty texts match any thread bound to the identities; the first in list order wins and
    // takes the (empty) texts.
    EXPECT_EQ(registry.AddThread(ScriptedID, "", BuiltInProtocolID, ""), first);
    EXPECT_EQ(registry.AddThread(ScriptedID, "<d/>", BuiltInProtocolID, "<p/>"), withProps);
    registry.DeleteThread(first);
    // With first gone, the same call matches withProps and clears both its texts.
    EXPECT_EQ(registry.AddThread(ScriptedID, "", BuiltInProtocolID, ""), withProps);
    EXPECT_EQ(withProps->DriverPropString(), "");
    EXPECT_EQ(withProps->ProtocolPropString(), "");
    EXPECT_EQ(registry.Count(), 1);
    // Numbering goes on from 2 although only one thread remains.
    EXPECT_EQ(registry.AddThread("", "", "", "")->ID(), "thread 2");
}

// A registry with an empty driver list binds no driver, so connecting fails with the protocol's
// missing-driver message as the only error.
TEST_F(TKernelTest, ThreadOfARegistryWithoutDriversReportsTheMissingDriver) {
    TComThreads registry;
    TComThread* thread = registry.AddThread("", "", "", "");
    EXPECT_EQ(thread->Driver(), nullptr);
    std::vector<TRecordedError> errors;
    bool connectDone = false;
    thread->SetOnError([&](TKLogType ACode, const std::string& AText) { errors.push_back({ACode, AText}); });
    thread->SetOnCommand([&](TComThread*, TComCommandCode ACommand, int32_t) { connectDone |= ACommand == ccConnect; });
    thread->SetCommand(ccConnect);
    ASSERT_TRUE(PumpUntil([&] { return connectDone; }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Code, lgError);
    EXPECT_EQ(errors[0].Text, MsgProtoNoDriver.Get());
}

// Both paths, deleting one thread and destroying the whole registry, disconnect a connected thread
// once and close its instance.
TEST_F(TKernelTest, DeletingAThreadOrTheRegistryDisconnectsAndClosesTheInstance) {
    for (bool wholeRegistry : {false, true}) {
        auto registry = std::make_unique<TComThreads>();
        registry->Drivers().AddByPath(TScriptedDriver::Path());
        TComThread* thread = registry->AddThread("", "", "", "");
        thread->SetCommand(ccConnect);
        ASSERT_TRUE(PumpUntil([&] { return thread->Connected(); }));
        ASSERT_EQ(FScript.LiveCount(), 1);
        const int disconnects = FScript.CallCount(scDisconnect);

        if (wholeRegistry)
            registry.reset();
        else
            registry->DeleteThread(thread);
        EXPECT_EQ(FScript.CallCount(scDisconnect), disconnects + 1) << wholeRegistry;
        EXPECT_EQ(FScript.LiveCount(), 0) << wholeRegistry;
        if (registry)
            EXPECT_EQ(registry->Count(), 0);
    }
}

// ComThreads() returns one process-wide registry holding the built-in protocol at index 0.
// FreeComThreads frees it, the next call creates an empty one, and the last FreeComThreads frees
// that one again.
TEST(ComThreads, ProcessWideRegistryIsCreatedOnUseAndFreedOnRequest) {
    TComThreads& registry = ComThreads();
    EXPECT_EQ(&registry, &ComThreads());
    EXPECT_EQ(registry.Protocols().FindByID(BuiltInProtocolID), 0);
    FreeComThreads();
    EXPECT_EQ(ComThreads().Count(), 0);
    FreeComThreads();
}
