// A store database for the max-id queries: one table per rule form holding ids written the way
// that form reads them for the base of ident "12", and what a rewritten rules file could aim
// at: the generator G_HOSTILE, the selectable procedure P_HOSTILE that moves it, and the view
// V_HOSTILE over that procedure. The analysis reaches it as TESSARO on a read-only connection.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "StoreDatabase.h"
#include "TempDir.h"
#include "database/uDataMod.h"
#include "generators/MaxIdQueriesText.h"

namespace rulesforms {

inline const generators::AnalysedBase Base12{"12", 150'000'000, 150'999'999};

// Every generator's value and every table's row count, read as SYSDBA.
using StoreState = std::map<std::string, std::int64_t>;

// One database per suite; each test gets a fresh read-only TESSARO connection.
class RuleFormsStoreTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static const std::string& Path() { return fStore->path(); }
    static testsupport::StoreDatabase& Store() { return *fStore; }
    static StoreState ReadState();
    static std::int64_t HostileGeneratorValue();

    std::unique_ptr<ib::Connection> fTessaro;

private:
    static testsupport::TempDir* fDir;
    static testsupport::StoreDatabase* fStore;
    static TDataMod* fDataMod;
};

}  // namespace rulesforms
