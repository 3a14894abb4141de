// Creation and layout of the main window.
#include "app/MainFrm_KIVOBascule.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/ControlLookup.h"
#include "app/FieldColours.h"
#include "app/ShieldIcon.h"
#include "platform/Paths.h"
#include "platform/VersionInfo.h"

namespace {

// The client size given to resize(); the top bar also derives its widths from ClientWidth: the
// path field is 742 - 48 - 44 = 650 wide and the "..." button sits at x = 704.
constexpr int ClientWidth = 742;
constexpr int ClientHeight = 606;
constexpr int TopBarHeight = 48;
// The fixed height of the row that holds the database group beside the service group.
constexpr int InformationHeight = 305;
// The service group keeps this width; the tab pages in the database group get 742 - 321 - 12 =
// 409, and the service fields 321 - 100 = 221.
constexpr int ServiceGroupWidth = 321;
constexpr int ActionGroupHeight = 115;
// The vertical step between rows; fields are 21 high, so each row leaves a 3-pixel gap.
constexpr int RowHeight = 24;
constexpr int FieldHeight = 21;

// Five lines and then two empty ones, as the window has always shown it.
const char* const MovementToolTip =
    "Date du dernier Mouvement avec K_ID dans la tranche.\n"
    "Pour eviter un calcul long, on regarde les \n"
    "K_ID entre GENERAL_ID-5000 et GENERAL_ID ou \n"
    "KRH_ID entre GENERAL_ID-5000 et GENERAL_ID\n"
    "Puis on donne la date la plus élevée.\n"
    "\n";

// No layout manages these labels, so adjustSize gives each its text's size; the 3-pixel drop lines
// the text up with a field placed at the same y.
QLabel* addLabel(QWidget* parent, const char* text, int x, int y) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->move(x, y + 3);
    label->adjustSize();
    return label;
}

// Every field is read-only; its object name is the key that Field, SetText and the panels use to
// find it later.
QLineEdit* addField(QWidget* parent, const char* name, int x, int y, int width) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setGeometry(x, y, width, FieldHeight);
    SetFieldColour(field, FieldColour::Normal);
    return field;
}

// The object name is what Button and ConnectMaintenanceButtons look the button up by.
QPushButton* addButton(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

void markAdministratorAction(QPushButton* button) {
    button->setIcon(AdministratorShieldIcon());
}

}  // namespace

// The groups are all built before ConnectMaintenanceButtons and FormCreate run, because both find
// buttons by object name and need them to exist.
TForm22::TForm22(TDataMod& aDataMod, const platform::PlatformServices& aPlatform, QWidget* aParent)
    : QWidget(aParent), fDataMod(aDataMod), fPlatform(aPlatform) {
    setObjectName("Form22");
    setWindowTitle("Orvanta");
    setFont(QFont("Tahoma", 8));
    resize(ClientWidth, ClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // BuildTopBar adds itself through layout(), so the vertical layout must be set first; that
    // also makes the bar the topmost row.
    BuildTopBar();

    auto* information = new QWidget(this);
    information->setFixedHeight(InformationHeight);
    auto* informationLayout = new QHBoxLayout(information);
    informationLayout->setContentsMargins(0, 0, 0, 0);
    informationLayout->setSpacing(0);
    auto* databaseGroup =
        new QGroupBox(QString::fromUtf8("Information dans la Base de données "), information);
    databaseGroup->setObjectName("gbDatabase");
    BuildDatabaseGroup(databaseGroup);
    auto* serviceGroup = new QGroupBox("Service KIVO", information);
    serviceGroup->setObjectName("gbKIVO");
    serviceGroup->setFixedWidth(ServiceGroupWidth);
    BuildServiceGroup(serviceGroup);
    // The stretch of 1 gives the database group whatever width the fixed-width service group
    // leaves.
    informationLayout->addWidget(databaseGroup, 1);
    informationLayout->addWidget(serviceGroup);
    layout->addWidget(information);

    auto* actionGroup = new QGroupBox(" Actions dans la Base ", this);
    actionGroup->setObjectName("gbActions");
    actionGroup->setFixedHeight(ActionGroupHeight);
    BuildActionGroup(actionGroup);
    layout->addWidget(actionGroup);

    mLOG = new QPlainTextEdit(this);
    mLOG->setObjectName("mLOG");
    mLOG->setReadOnly(true);
    mLOG->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mLOG->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mLOG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The journal takes the remaining height below the fixed-height rows.
    layout->addWidget(mLOG, 1);
    ConnectMaintenanceButtons();

    // Without a primary screen the window stays where it was placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

void TForm22::BuildTopBar() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(TopBarHeight);
    addLabel(bar, "Base :", 8, 13);
    QLineEdit* path = addField(bar, "edtDATABASEFILE", 48, 13, ClientWidth - 48 - 44);
    SetNormalIsWindowColour(path);
    auto* choose = addButton(bar, "BChoixBase", "...", QRect(ClientWidth - 38, 12, 30, 23));
    // Only the choose-database button is connected here; the rest go through
    // ConnectMaintenanceButtons. RunGuarded sends any failure to the error box.
    connect(choose, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BChoixBaseClick(); }); });
    layout()->addWidget(bar);
}

void TForm22::BuildDatabaseGroup(QGroupBox* aGroup) {
    const std::pair<const char*, const char*> rows[] = {
        {"Dossier :", "edtDOSSIER"},
        {"Sender :", "edtSENDER"},
        {"Noeud calc Sender :", "edtNodeCalcSender"},
        {"Node Identity :", "edtNodeIdentity"},
        {"Plage :", "edtPLAGE"},
        {"Ident :", "edtIDENT"},
        {"GENERAL_ID :", "edtGENERAL_ID"},
    };
    // Rows start below the group title; seven rows end at 18 + 7 * 24 = 186, so the tabs start at
    // 188.
    int y = 18;
    for (const auto& [label, field] : rows) {
        addLabel(aGroup, label, 8, y);
        addField(aGroup, field, 128, y, 282);
        y += RowHeight;
    }
    auto* pages = new QTabWidget(aGroup);
    pages->setObjectName("pgc1");
    pages->setGeometry(6, y + 2, ClientWidth - ServiceGroupWidth - 12, 118);
    auto* central = new QWidget;
    central->setObjectName("tsRozi");
    BuildMovementPage(central, "edtK", false);
    pages->addTab(central, "Dernier K_VERSION \"Rozi\"");
    auto* local = new QWidget;
    local->setObjectName("tsLocal");
    BuildMovementPage(local, "edtLK", true);
    pages->addTab(local, "Dernier KRH_ID \"Local\"");
    pages->setCurrentIndex(0);
}

void TForm22::BuildMovementPage(QWidget* aPage, const char* aPrefix, bool aTipOnDeleted) {
    // Indexed [column][row]: ids on the left, dates on the right. Each suffix joined to the prefix
    // names a field that ShowMovement fills, such as edtKID or edtLKINSERTED.
    const char* const columns[2][3] = {{"ID", "RHID", "VERSION"},
                                       {"INSERTED", "UPDATED", "DELETED"}};
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 3; ++row) {
            const std::string suffix = columns[column][row];
            // "RHID" becomes "KRH_ID"; any other suffix gets "K_" in front, so "VERSION" becomes
            // "K_VERSION".
            const std::string caption = (suffix == "RHID" ? "KRH_ID" : "K_" + suffix);
            // Column 0 sits at x = 6 and column 1 at 196; fields start 76 to the right, 104 wide
            // for ids and 128 for dates.
            const int x = 6 + column * 190;
            const int y = 6 + row * RowHeight;
            QLabel* label = addLabel(aPage, caption.c_str(), x, y);
            // aPrefix + 3 skips "edt", so "edtK" gives "lblKID" and "edtLK" gives "lblLKID"; the
            // prefix must be at least three characters long.
            label->setObjectName(QString::fromStdString("lbl" + std::string(aPrefix + 3) + suffix));
            // Every label gets the tooltip except DELETED, which gets it only where aTipOnDeleted
            // is true (the local page).
            if (suffix != "DELETED" || aTipOnDeleted)
                label->setToolTip(QString::fromUtf8(MovementToolTip));
            addField(aPage, (std::string(aPrefix) + suffix).c_str(), x + 76, y, column ? 128 : 104);
        }
    }
}

void TForm22::BuildServiceGroup(QGroupBox* aGroup) {
    const std::pair<const char*, const char*> rows[] = {
        {"Etat Service :", "edtKIVOEtat"}, {"Répertoire :", "edtKIVODIR"},
        {"Fichier :", "edtKIVOPropFile"},  {"Noeud : ", "edtKIVONode"},
        {"Groupe : ", "edtKIVOGroup"},
    };
    int y = 18;
    for (const auto& [label, field] : rows) {
        addLabel(aGroup, label, 8, y);
        addField(aGroup, field, 90, y, ServiceGroupWidth - 100);
        // Service rows step 26; five rows end at 148, so the buttons sit at 156 and 186.
        y += RowHeight + 2;
    }
    QPushButton* cleanDirs =
        addButton(aGroup, "BCleanDirs", "Clean /tmp /logs", QRect(8, y + 8, 150, 25));
    markAdministratorAction(cleanDirs);
    QPushButton* stop = addButton(aGroup, "BSTOPKIVO", "Arrêter KIVO", QRect(164, y + 8, 148, 25));
    markAdministratorAction(stop);
    // The stop button starts disabled and hidden, and its handler refuses while disabled. Button4
    // is hidden and connected nowhere here.
    stop->setEnabled(false);
    stop->hide();
    addButton(aGroup, "Button4", "Kill Java(s)", QRect(8, y + 38, 150, 25))->hide();
}

void TForm22::BuildActionGroup(QGroupBox* aGroup) {
    markAdministratorAction(
        addButton(aGroup, "BClean", " Nettoyage des TABLES  SYMDS", QRect(8, 20, 230, 27)));
    addButton(aGroup, "BShowGENERATORS", "Show GENERATORS (Alpha)", QRect(8, 54, 230, 27));
    addButton(aGroup, "BOpenIBCONSOLE", "Ouvrir IBConsole", QRect(250, 20, 160, 27));
    addButton(aGroup, "BGrant", "GRANT ", QRect(250, 54, 160, 27));
    // Button1 is disabled and is not in the table of connected actions.
    addButton(aGroup, "Button1", "gtKivoReload", QRect(422, 20, 160, 27))->setEnabled(false);
}

void TForm22::ConnectMaintenanceButtons() {
    // Each entry pairs a button's object name with its member; the lambda calls the member through
    // RunGuarded and drops its bool result.
    const std::pair<const char*, bool (TForm22::*)()> actions[] = {
        {"BClean", &TForm22::BCleanClick},       {"BCleanDirs", &TForm22::BCleanDirsClick},
        {"BGrant", &TForm22::BGrantClick},       {"BOpenIBCONSOLE", &TForm22::BOpenIBCONSOLEClick},
        {"BSTOPKIVO", &TForm22::BSTOPKIVOClick}, {"BShowGENERATORS", &TForm22::BShowGENERATORSClick},
    };
    for (const auto& [name, action] : actions)
        connect(Button(name), &QPushButton::clicked, this,
                [this, action] { RunGuarded([this, action] { (this->*action)(); }); });
}

// Puts the running executable's version in the title, then turns every action off except choosing
// a database, which has to come first.
void TForm22::FormCreate() {
    setWindowTitle(QString::fromStdString(
        "Orvanta  -  Version " + platform::GetFileVersionText(platform::RunningExecutablePath())));
    // The update check runs only when the platform supplies one.
    if (fPlatform.updateCheck) fPlatform.updateCheck();
    DisableActions();
    Button("BChoixBase")->setEnabled(true);
}

QLineEdit* TForm22::Field(const char* aName) const {
    return FindControl<QLineEdit>(*this, aName);
}

QPushButton* TForm22::Button(const char* aName) const {
    return FindControl<QPushButton>(*this, aName);
}

// The field must exist; the text is taken as UTF-8.
void TForm22::SetText(const char* aField, const std::string& aText) {
    Field(aField)->setText(QString::fromStdString(aText));
}
