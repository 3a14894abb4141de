// The one window of the program: the database panel, the service panel, the journal and the
// action buttons.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/QtUiDispatcher.h"
#include "database/uDataMod.h"
#include "platform/PlatformServices.h"
#include "platform/WorkerThread.h"
#include "services/NameValueFile.h"
#include "services/SymdsInventory.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QGroupBox;
class TThreadCleanKIVO;
class TThreadRecupGENERATEUR;

class TForm22 : public QWidget {
    Q_OBJECT

public:
    // The clock of aPlatform paces the workers' pauses and the service stop's wait; the
    // instrumentation, the service manager and the registry are the ones the actions use.
    TForm22(TDataMod& aDataMod, const platform::PlatformServices& aPlatform,
            QWidget* aParent = nullptr);

    // Operations shared by the actions.
    void AddJournalLine(const std::string& aMessage);
    bool AskConfirmation(const std::string& aQuestion);
    void DisableActions();
    void ApplyActionRules();
    void RefreshDatabasePanel(const std::string& aPath);
    void ShowServiceInfos(const std::string& aServiceName);

    // The choose-database action, with the path the dialog returned.
    void BChoixBaseClick();
    void ChooseDatabase(const std::string& aPath);

    // The maintenance actions. Each answers whether it went past its gates (enabled button,
    // password, confirmation, service folder found), so that a caller without a window can
    // tell an action that ran from one that was refused.
    bool CheckActionPassword(const std::string& aQuestion);
    bool BCleanClick();
    void CallBackClean(platform::WorkerThread& aWorker);
    bool BCleanDirsClick();
    bool BGrantClick();
    bool BOpenIBCONSOLEClick();
    bool BSTOPKIVOClick();

    // The generator analysis: the base chosen in the range dialog is analysed by a worker that
    // leaves the buttons as they are. True when a worker started.
    bool BShowGENERATORSClick();
    int ShowChoixGenerateur(const std::vector<std::string>& aBases);
    void CallBackGEN(platform::WorkerThread& aWorker);

    // The top-level handler: a failure escaping `aAction` goes to the error box and the window
    // stays as the action left it.
    void RunGuarded(const std::function<void()>& aAction);
    void ReportFailure(const std::string& aMessage);

    const std::vector<std::string>& Bases() const { return FBases; }
    const std::vector<std::string>& JournalLines() const { return fJournal; }
    const std::optional<std::string>& FirstFailure() const { return fFirstFailure; }

private:
    void FormCreate();
    void BuildTopBar();
    void BuildDatabaseGroup(QGroupBox* aGroup);
    void BuildMovementPage(QWidget* aPage, const char* aPrefix, bool aTipOnDeleted);
    void BuildServiceGroup(QGroupBox* aGroup);
    void BuildActionGroup(QGroupBox* aGroup);
    void ShowMovement(const TMvtRozi& aMovement, const char* aPrefix);
    void CheckGeneralId(const TDossierInfos& aInfos);
    void ShowService(const TSYMDSInfos& aService);
    void CheckEngineNode();
    void CheckEngineFile(const NameValueFile& aEngine, const std::string& aFileName);
    void ConnectMaintenanceButtons();
    std::string KivoRoot() const;
    bool KivoFolderFound(std::string& aKivoFolder);
    QLineEdit* Field(const char* aName) const;
    QPushButton* Button(const char* aName) const;
    void SetText(const char* aField, const std::string& aText);

    TDataMod& fDataMod;
    const platform::PlatformServices fPlatform;
    QtUiDispatcher fUiDispatcher;
    TThreadCleanKIVO* FThreadCleanKIVO = nullptr;  // frees itself; never used after its start
    bool fCleanupRunning = false;                   // from a cleanup's start to its completion
    TThreadRecupGENERATEUR* FRecupGENERATEUR = nullptr;  // likewise
    std::vector<std::string> FBases;
    std::vector<std::string> fJournal;
    std::optional<std::string> fFirstFailure;
    QPlainTextEdit* mLOG = nullptr;
};
