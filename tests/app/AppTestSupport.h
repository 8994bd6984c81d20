/*
 * gtest fixture that gives each test a freshly built variable map in FList and a scratch folder
 * named after the test, deleted in TearDown. Helpers find items by title and read their values,
 * and write and read whole files byte for byte. Snapshot captures all items' values, so a test can
 * compare them before and after an operation.
 */
#pragma once
// Shared pieces of the app tests: the variable map in a list, a scratch folder, file helpers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DataItem.h"
#include "DataItemList.h"
#include "ItemAccess.h"
#include "TestEnv.h"
#include "VariableMap.h"

class TMapFixture : public ::testing::Test {
protected:
    void SetUp() override {
        BuildVariableMap(FList);
        // Named after the test, so tests never share or inherit each other's files.
        FDir = ScratchFolder("trellion_app_" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(FDir);
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }

    TDataItem& Item(const std::string& ATitle) {
        TDataItem* item = FindItem(FList, ATitle);
        // A missing title fails the test with its name instead of a null dereference.
        if (!item)
            throw std::runtime_error("no item " + ATitle);
        return *item;
    }
    double Raw(const std::string& ATitle, int AIndex = 0) { return Item(ATitle).GetValue(AIndex); }
    std::string Path(const std::string& AName) const { return (FDir / AName).string(); }
    static void Write(const std::string& APath, const std::string& AText) {
        // Binary mode keeps line endings exactly as given. A file that cannot be opened is
        // silently left unwritten.
        std::ofstream(APath, std::ios::binary) << AText;
    }
    static std::string Read(const std::string& APath) {
        // A missing file reads as an empty string.
        std::ifstream in(APath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every item's bytes, to show that nothing changed.
    std::vector<TDynBytes> Snapshot() const {
        std::vector<TDynBytes> v;
        for (int i = 0; i < FList.Count(); ++i)
            v.push_back(FList.Items(i)->Values());
        return v;
    }

    TDataItemList FList;
    std::filesystem::path FDir;
};
