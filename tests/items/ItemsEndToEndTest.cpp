// The item list as the program runs it: the regulator variable map on a communication thread
// from the registry with the built-in protocol and the Ferrolink plug-in loaded by path, the
// simulated regulator behind the D2XX stand-in. The worker polls the read collection; the test's
// main thread collects the blocks and hands them to the list, as the window's timer does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "Clock.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "DataItemList.h"
#include "Project.h"
#include "SimFtdiControl.h"
#include "SimOptions.h"
#include "SimRegulatorDevice.h"
#include "Synchronize.h"
#include "VariableMap.h"

namespace {

class ItemsEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        SetMainThread();
        SimFtdi_Reset();
        TSimOptions options;
        options.Link.Timing = false; // the binding is under test, not the wire time
        FDevice = std::make_shared<TSimRegulatorDevice>(options, 0);
        SimFtdi_AddDevice(FDevice);

        TComThreads& registry = ComThreads();
        ASSERT_GE(registry.Drivers().AddByPath(FERROLINK_PATH), 0);
        FThread = registry.AddThread("", "", "", "");
        FThread->SetOptions({});
        FThread->SetMaxCollectionSize(64);
        FThread->SetOnCommand([this](TComThread*, TComCommandCode ACommand, int32_t ARetCode) {
            FCommands.emplace_back(ACommand, ARetCode);
        });
        FThread->SetOnError(
            [this](TKLogType ACode, const std::string& AText) { FMessages.emplace_back(ACode, AText); });
        FRC = FThread->ReadCollectionAdd(cmRead);
        FWC = FThread->WriteCollectionAdd(cmWrite);

        FProject = std::make_unique<TProject>();
        FProject->SetComThread(FThread);
        FList = std::make_unique<TDataItemList>();
        FList->SetProject(FProject.get());
        FList->SetReadCollectionID(FThread->ReadCollectionID(FRC));
        FList->SetWriteCollectionID(FThread->WriteCollectionID(FWC));
        BuildVariableMap(*FList);
        for (int i = 0; i < FList->Count(); ++i)
            FList->Items(i)->SetForceUpdate(true);
        FList->OnItemUpdate = [this](TDataItemList*, int AIndex, bool, bool AValueUpdated, bool) {
            if (AValueUpdated)
                FUpdated.insert(AIndex);
        };

        ASSERT_TRUE(FThread->SetCommand(ccConnect));
        ASSERT_TRUE(PumpUntil([this] { return Done(ccConnect) && FThread->Connected(); }));
    }

    void TearDown() override {
        FList.reset();
        // The last project using the thread goes: the thread is stopped and leaves the registry.
        FProject.reset();
        EXPECT_EQ(ComThreads().Count(), 0);
        FreeComThreads();
    }

    // One tick of the window's timer: every fresh block of the read collection to the list.
    void Tick() {
        const int count = FThread->ReadCollectionItemCount(FRC);
        for (int i = 0; i < count; ++i) {
            TComCollectionItem block;
            FThread->ReadCollectionGet(FRC, i, block);
            if (block.DataCount > 0)
                FList->Distribute(block);
        }
    }

    // Ticks and runs the thread's events until APredicate holds; the limit only guards against
    // hanging.
    bool PumpUntil(const std::function<bool()>& APredicate) {
        const double start = MonotonicMs();
        while (!APredicate()) {
            if (MonotonicMs() - start > 20000)
                return false;
            CheckSynchronize();
            Tick();
            SleepMs(2);
        }
        return true;
    }

    bool Done(TComCommandCode ACommand, int32_t ARetCode = 0) const {
        return std::find(FCommands.begin(), FCommands.end(), std::make_pair(ACommand, ARetCode)) !=
               FCommands.end();
    }

    bool Reported(const std::string& AText) const {
        return std::any_of(FMessages.begin(), FMessages.end(),
                           [&](const auto& m) { return m.second == AText; });
    }

    TDynBytes DeviceBytes(uint32_t AAddress, size_t ACount) {
        TDynBytes bytes(ACount);
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        FDevice->Unit().Regulator().Read(AAddress, bytes.data(), ACount);
        return bytes;
    }

    void SetDeviceBytes(uint32_t AAddress, const TDynBytes& ABytes) {
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        ASSERT_TRUE(FDevice->Unit().Regulator().Write(AAddress, ABytes.data(), ABytes.size()));
    }

    TDataItem& Item(int AIndex) { return *FList->Items(AIndex); }

    std::shared_ptr<TSimRegulatorDevice> FDevice;
    TComThread* FThread = nullptr;
    int FRC = -1;
    int FWC = -1;
    std::unique_ptr<TProject> FProject;
    std::unique_ptr<TDataItemList> FList;
    std::set<int> FUpdated;
    std::vector<std::pair<TComCommandCode, int32_t>> FCommands;
    std::vector<std::pair<TKLogType, std::string>> FMessages;
};

} // namespace

TEST_F(ItemsEndToEnd, PolledBlocksReachEveryItem) {
    TDataItem& power = Item(FIndPower1);
    TDataItem& name = Item(FIndName1);
    SetDeviceBytes(power.EffectiveAddress(), {0xD2, 0x04}); // 1234
    SetDeviceBytes(name.EffectiveAddress(), {'B', 'o', 'i', 'l', 'e', 'r', 0, 0});
    // What the window does after connecting: a forced read of everything.
    FList->TriggerRead(true);

    ASSERT_TRUE(PumpUntil([&] { return static_cast<int>(FUpdated.size()) == FList->Count(); }))
        << FUpdated.size() << " of " << FList->Count() << " items reported";
    EXPECT_EQ(power.GetValue(0), 1234);
    for (int i = 0; i < FList->Count(); ++i) {
        TDataItem& item = Item(i);
        EXPECT_GT(item.TimeStamps().at(0), 0.0) << item.Title();
        // Measurements move on with the simulated physics; the configuration stays put.
        if (item.Usage() == iuParam) {
            EXPECT_EQ(item.GetValueData(0),
                      DeviceBytes(item.EffectiveAddress(), static_cast<size_t>(item.ValueSize())))
                << item.Title();
        }
    }
    EXPECT_EQ(name.GetValueData(0), (TDynBytes{'B', 'o', 'i', 'l', 'e', 'r', 0, 0}));

    // Parameters took that one read; a later change on the device reaches values only.
    SetDeviceBytes(power.EffectiveAddress(), {0x10, 0x00});
    TDataItem& test = Item(FIndTest1);
    SetDeviceBytes(test.EffectiveAddress(), {1});
    ASSERT_TRUE(PumpUntil([&] { return test.GetValue(0) == 1; }));
    EXPECT_EQ(power.GetValue(0), 1234);
}

TEST_F(ItemsEndToEnd, WriteValueReachesTheDeviceAndComesBackWithADelivery) {
    TDataItem& test = Item(FIndTest1);
    ASSERT_TRUE(PumpUntil([&] { return FUpdated.count(FIndTest1) > 0; }));
    ASSERT_EQ(test.GetValue(0), 0);

    test.WriteValue(0, 1);
    EXPECT_EQ(test.GetValue(0), 0); // the item keeps its bytes until the device shows the value
    ASSERT_TRUE(PumpUntil([&] { return Done(ccWrite); }));
    EXPECT_EQ(DeviceBytes(test.EffectiveAddress(), 1), TDynBytes{1});
    EXPECT_TRUE(Reported("Data byla úspěšně zapsána na adresu " +
                         AddressToText(MakeAddress(test.EffectiveAddress(), 32), false) + "."));
    ASSERT_TRUE(PumpUntil([&] { return test.GetValue(0) == 1; }));
}

TEST_F(ItemsEndToEnd, ParametersReachTheDeviceThroughTheWriteCollection) {
    TDataItem& power = Item(FIndPower1);
    TDataItem& maxPower = Item(FIndMaxPower4);
    // As a configuration write does it: the prepared collection written by a command; then a
    // closed collection, which the polling loop writes by itself.
    const struct {
        bool Close;
        double Power, MaxPower;
    } rounds[] = {{false, 1500, 2000}, {true, 700, 900}};
    for (const auto& r : rounds) {
        FMessages.clear();
        power.SetValue(0, r.Power);
        maxPower.SetValue(0, r.MaxPower);
        FList->TriggerWrite(r.Close);
        if (!r.Close) {
            ASSERT_TRUE(FThread->SetCommand(ccWriteCollection, 1, static_cast<uint32_t>(FWC)));
        }
        ASSERT_TRUE(PumpUntil([&] { return Reported("Kolekce dat byla úspěšně zapsána."); })) << r.Close;
        EXPECT_EQ(FThread->WriteCollectionItemCount(FWC), 0);
        auto deviceValue = [&](TDataItem& AItem) {
            const TDynBytes bytes = DeviceBytes(AItem.EffectiveAddress(), 2);
            return static_cast<int16_t>(bytes[0] | bytes[1] << 8);
        };
        EXPECT_EQ(deviceValue(power), r.Power) << r.Close;
        EXPECT_EQ(deviceValue(maxPower), r.MaxPower) << r.Close;
    }
}
