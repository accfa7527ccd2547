#pragma once
// The program with rows in every list a user drives, a user of chosen rights
// logged in, every question answered "Ja", prints into PDF files outside the
// program directory (counted) and documents that would open in the
// desktop's programs only noted.
#include "appwindowsfixture.h"
#include "core/messages/manuals.h"
#include "core/singleinstance.h"
#include "datasafety/datasafety.h"
#include "platform/report/printersystem.h"
#include "platform/table/session.h"
#include "platform/widgets/userprompts.h"

#include <QPrinter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <optional>

namespace apptest {

using namespace Qt::StringLiterals;

// Every question answered "Ja", every box recorded.
class AnsweringYes : public MessagePresenter {
public:
    bool show(Kind kind, const QString& text, int, int) override {
        boxes.append({kind, text});
        return kind == Kind::Question || kind == Kind::Warning;
    }
    struct Box {
        Kind kind;
        QString text;
    };
    QList<Box> boxes;
};

// Prints go into PDF files of their own, outside the program directory;
// each one is counted.
class PdfPrinters : public report::PrinterSystem {
public:
    PdfPrinters(QString dir, int& printed) : m_dir(std::move(dir)), printed(printed) {}
    QStringList printerNames() override { return {u"Laser"_s}; }
    QString currentPrinter() override { return u"Laser"_s; }
    std::unique_ptr<QPrinter> openPrinter(const report::PrinterRequest&) override {
        ++printed;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_dir + u"/druck%1.pdf"_s.arg(++m_count));
        return printer;
    }
    bool setupPrinter(QWidget*, report::PrintSettings&) override { return false; }

private:
    QString m_dir;
    int& printed;
    int m_count = 0;
};

// The pages of tab widgets and stacks that hold the widget come to the front.
inline void Reveal(QWidget& widget) {
    for (QWidget* w = &widget; w && !w->isWindow(); w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
            stack->setCurrentWidget(w);
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
        }
    }
    QApplication::processEvents();
}

// Runs `open`; the modal window it shows (above the one active now) is handed
// to `inside` once. A window `inside` leaves open is a fault: it is closed
// and reported.
inline void WithModal(const std::function<void()>& open,
                      const std::function<void(QWidget&)>& inside, QStringList& problems) {
    QWidget* outer = QApplication::activeModalWidget();
    QTimer poll;
    poll.setInterval(5);
    bool handled = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (handled || !modal || modal == outer || !modal->isVisible())
            return;
        handled = true;
        poll.stop();
        inside(*modal);
        if (modal->isVisible()) {
            problems << modal->windowTitle() + u": schließt nicht"_s;
            Dismiss(*modal);
        }
    });
    poll.start();
    open();
    if (!handled)
        problems << u"kein Fenster geöffnet"_s;
}

// The two ways the user ends the program: "Sonstiges" › "Programm beenden"
// and the main window's close box.
enum class ProgramEndWay { Menu, CloseBox };

class DrivingFixture : public AppWindows {
protected:
    void SetUp() override {
        AppWindows::SetUp();
        // As at the start: the main window loads the client's vault settings,
        // writing the default file where there is none.
        LoadFtpSettings();
        fillWorkingRows();
        m_previous = SetMessagePresenter(&answers);
        widgets::setErrorPresenter([this](QWidget*, const QString& m) {
            answers.boxes.append({MessagePresenter::Kind::Error, m});
        });
        widgets::setQuestionPresenter([this](QWidget*, const QString& q) {
            answers.boxes.append({MessagePresenter::Kind::Question, q});
            return true;
        });
        report::setPrinterSystem(std::make_unique<PdfPrinters>(m_outside.path(), printed));
        report::setPdfFileChooser([this](QWidget*, const QString&) {
            ++printed;
            return m_outside.filePath(u"datei.pdf"_s);
        });
        // Documents and folders would open in the desktop's programs.
        SetDocumentOpener([this](const QString& target, DocumentVerb) {
            opened << target;
            return true;
        });
    }
    void TearDown() override {
        SetDocumentOpener({});
        report::setPdfFileChooser({});
        report::setPrinterSystem(nullptr);
        widgets::setErrorPresenter({});
        widgets::setQuestionPresenter({});
        SetMessagePresenter(m_previous);
        AppWindows::TearDown();
    }

    // What the lists and grids show, so that there is a row to type into:
    // an activity of the object, today's daily list with it, one document of
    // each kind, a key, an emergency service and a tenant.
    void fillWorkingRows() {
        const QDate today = QDate::currentDate();
        // The object list shows the active objects.
        {
            const auto objects = open(u"Objekte.DB"_s);
            objects->first();
            objects->edit();
            objects->field(u"O_Aktiv"_s).setValue(true);
            objects->post();
        }
        addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 1}, {u"T_Match"_s, u"REINIGUNG"_s}});
        addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 1},
                                 {u"TS_Objekt"_s, 3001},
                                 {u"TS_Taetigkeit"_s, 1},
                                 {u"TS_Modus"_s, 1},
                                 {u"TS_StartDatum"_s, today},
                                 {u"TS_ServiceID"_s, u"*"_s},
                                 {u"TS_Wtag"_s, u"1111100"_s}});
        addRow(u"Touren.DB"_s, {{u"TO_ID"_s, 1},
                                {u"TO_Nr"_s, 1},
                                {u"TO_Beschreibung"_s, u"TOUR EINS"_s},
                                {u"TO_Wochentag"_s, today.dayOfWeek()}});
        addRow(u"TourObj.db"_s, {{u"T_TourID"_s, 1}, {u"TO_TourNr"_s, 1}, {u"TO_Objekt"_s, 3001}});
        addRow(u"TglTour.DB"_s, {{u"A_TourID"_s, 1}, {u"A_Date"_s, today}, {u"A_TourNr"_s, 1}});
        addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, 1}, {u"A_TourID"_s, 1}, {u"A_ObjektNr"_s, 3001}});
        addRow(u"TglTaet.DB"_s, {{u"A_TOTID"_s, 1},
                                 {u"A_TourID"_s, 1},
                                 {u"A_ObjNr"_s, 3001},
                                 {u"A_TaetigNr"_s, 1},
                                 {u"A_Source"_s, 0},
                                 {u"A_State"_s, 0},
                                 {u"A_ServiceID"_s, u"*"_s}});
        for (const auto& [head, nr] :
             {std::pair{u"Rechkopf.DB"_s, u"RE-00002"_s}, std::pair{u"Gskopf.DB"_s, u"GS-00001"_s},
              std::pair{u"Angkopf.DB"_s, u"AN-00001"_s}, std::pair{u"Auftkopf.DB"_s, u"AU-00001"_s},
              std::pair{u"LSkopf.DB"_s, u"LS-00001"_s}})
            addRow(head, {{u"R_ID"_s, 1},
                          {u"R_Nr"_s, nr},
                          {u"R_KundenNr"_s, 1001},
                          {u"R_KMatch"_s, u"MEIER"_s},
                          {u"R_DatumErstell"_s, today}});
        addRow(u"LSsatz.DB"_s,
               {{u"S_ID"_s, 1}, {u"S_Ref"_s, 1}, {u"S_PosNr"_s, 1}, {u"S_Menge"_s, 1}});
        addRow(u"Rgvkopf.DB"_s, {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"1"_s}, {u"R_ObjektNr"_s, 3001}});
        addRow(u"Bestkopf.DB"_s,
               {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"BE-00001"_s}, {u"R_LiefNr"_s, 2001}});
        addRow(u"Schluess.DB"_s, {{u"S_ID"_s, 1}, {u"S_Nr"_s, 1}, {u"S_Objekt"_s, 3001}});
        addRow(u"Notdnst.DB"_s, {{u"ND_ID"_s, 1}, {u"ND_Nr"_s, 1}, {u"ND_Match"_s, u"NOTRUF"_s}});
        addRow(u"OMieter.DB"_s, {{u"OM_ID"_s, 1}, {u"OM_Onr"_s, 3001}, {u"OM_Nr"_s, 1}});
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
    }

    // A plain user holding these bits of these functions and nothing else.
    void logInWith(const QList<std::pair<int, quint8>>& rights) {
        TUserRec user = rightstest::User(u"Buero"_s, u"Geheim1"_s, ukUser);
        for (const auto& [function, bits] : rights)
            user.rights.set(function, bits);
        CurrentUser = user;
        loggedInRights = 0;
        window->ApplyMenuRights();
    }

    void logIn(quint8 bitsOfEveryFunction, char kind = ukUser) {
        TUserRec user = rightstest::User(u"Hilfe"_s, u"Geheim1"_s, kind);
        for (int f = 1; f <= 80; ++f)
            user.rights.set(f, bitsOfEveryFunction);
        CurrentUser = user;
        loggedInRights = bitsOfEveryFunction;
        window->ApplyMenuRights();
    }

    void endProgram(ProgramEndWay way) {
        if (way == ProgramEndWay::Menu)
            window->menuItem(u"Sonstiges"_s, u"Programm beenden"_s)->trigger();
        else
            window->close();
    }

    // The way out of the program after its loop: the windows and the client's
    // databases go, the lock (taken at the start) with the process. Then the
    // session is gone and the next start finds the program free.
    void expectReleasedForTheNextStart(std::optional<SingleInstanceLock>& lock) {
        forms.reset();
        window.reset();
        dm->CloseDatabases();
        lock.reset();
        table::Session next(NetDir, u"Neustart"_s);
        EXPECT_EQ(next.userCount(), 1) << "the session outlived the program";
        SingleInstanceLock nextStart(ProgramDir, VersionText);
        EXPECT_TRUE(nextStart.tryAcquire()) << "the next start finds the program running";
    }

    AnsweringYes answers;
    QStringList opened;
    quint8 loggedInRights = 0;
    int printed = 0;

private:
    MessagePresenter* m_previous = nullptr;
    QTemporaryDir m_outside;
};

} // namespace apptest
