/*
 * Runs a cleanup worker on a store that has replication objects, and stops the server as soon as
 * the journal reaches the emptying of SYM_NODE_HOST. The server stays stopped until the dispatcher
 * has served the worker to its end. The test then checks four things: the run still ends with its
 * closing line, its error message names the failed SYM_CONTEXT drop, at least three errors are
 * journaled, and no SYSDBA key is left registered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FirebirdServer.h"
#include "StoreDatabase.h"
#include "TempDir.h"
#include "WorkerTestSupport.h"
#include "cleanup/uThreadCleanKIVO.h"

namespace {

using testing::HasSubstr;

// Runs alone (RUN_SERIAL): it stops the server every other database test needs.
TEST(CleanupServerDownTest, AServerStoppedMidwayEndsTheRunWithJournaledErrors) {
    testsupport::TempDir dir;
    const std::string path = dir.file("store.fdb");
    testsupport::StoreDatabase::create(path).addReplicationObjects("s_lyon");

    testsupport::QueueDispatcher dispatcher;
    testsupport::RecordingClock clock;
    TDataMod dataMod;
    std::vector<std::string> journal;
    std::string errorMessage;
    std::unique_ptr<testsupport::ServerStopped> stopped;
    auto* worker = new TThreadCleanKIVO(
        path,
        [&](const std::string& line) {
            journal.push_back(line);
            // Halfway through the emptying of the tables the server goes away.
            if (line.rfind("DELETE FROM SYM_NODE_HOST;", 0) == 0)
                stopped = std::make_unique<testsupport::ServerStopped>();
        },
        {},
        [&](platform::WorkerThread& sender) {
            errorMessage = dynamic_cast<TThreadCleanKIVO&>(sender).ErrorMessage();
        },
        dispatcher, dataMod, clock, dir.path());
    worker->Start();
    dispatcher.serveUntilWorkersEnd();
    // Ends the ServerStopped hold only after the run has been served, so every statement after the
    // SYM_NODE_HOST emptying met the stopped server.
    stopped.reset();

    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "Fin : Succès");
    EXPECT_EQ(errorMessage, "Erreur au DROP TABLE SYM_CONTEXT");
    const auto failed = std::count_if(journal.begin(), journal.end(), [](const std::string& line) {
        // Both spellings are counted because, as the missing-database test shows, only the last
        // drop's error is journaled in the capitalised form.
        return line.rfind("ERREUR N°", 0) == 0 || line.rfind("Erreur N°", 0) == 0;
    });
    EXPECT_GE(failed, 3);
    EXPECT_FALSE(dataMod.Registry().Find(SysdbaKey(path)).has_value());
}

}  // namespace
