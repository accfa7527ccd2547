/*
 * Tests the help system: TF_HelpView builds a tree of chapters and topics from windows-1252
 * description files in the help directory, and the help menu, ShowHandbuchPage and
 * ShowHandbuchFile open the manuals. It also tests TF_PageView, the program's own page viewer. The
 * fixture swaps the document opener and the page viewer for lambdas that record each path.
 * desktopOpens decides whether the opener reports success, which simulates a desktop with or
 * without a program for the file type. Each test writes files under ProgramDir or HelpDirectory,
 * triggers a view or menu item, and compares what was opened, shown in the viewer, or reported
 * through the fixture's presenter.
 */
#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "core/gui/helpview.h"
#include "core/gui/mainform.h"
#include "core/gui/pageview.h"
#include "core/messages/helptopics.h"
#include "core/messages/manuals.h"
#include "core/moduleentries.h"
#include "modaldriver.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTextBrowser>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

class HelpViewTest : public frametest::ProgramDirFixture {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        // SetDocumentOpener returns the opener it replaces, which TearDown puts back. Returning
        // false here makes the code under test behave as if no desktop program were set up for the
        // file.
        m_previous = SetDocumentOpener([this](const QString& path, DocumentVerb) {
            opened << path;
            return desktopOpens;
        });
        // This viewer only records the path and always reports success, so no window appears.
        m_previousViewer = SetPageViewer([this](const QString& path) {
            viewed << path;
            return true;
        });
    }
    void TearDown() override {
        // Restore in the reverse order of SetUp, before the base fixture removes its directories.
        SetPageViewer(m_previousViewer);
        SetDocumentOpener(m_previous);
        ProgramDirFixture::TearDown();
    }
    void describe(const QString& relative, const QString& text) {
        // Description files are encoded in windows-1252, so "Ü" becomes one byte and the tests
        // also check that the view decodes it.
        QStringEncoder encoder("windows-1252");
        const QByteArray bytes = encoder(text);
        writeBytes(HelpDirectory() + u'/' + relative, bytes);
    }
    QTreeWidgetItem* find(TF_HelpView& view, const QString& caption) {
        // Searches every level of the tree by exact caption and takes the first match, or returns
        // null when nothing matches.
        const auto items = view.TV->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
    // Shows the topic of that caption through "Anzeigen"; the pages the
    // program's own viewer showed, as clean paths. Messages start afresh.
    QStringList showTopic(TF_HelpView& view, const QString& caption) {
        QTreeWidgetItem* item = find(view, caption);
        EXPECT_NE(item, nullptr) << caption.toStdString();
        if (!item)
            return {};
        view.TV->setCurrentItem(item);
        // Clear the recordings so the result holds only what this one click caused.
        viewed.clear();
        presenter.boxes.clear();
        view.btnAnzeigen->click();
        QStringList shown;
        // cleanPath folds "../" segments, so callers can compare against plain paths.
        for (const QString& v : std::as_const(viewed))
            shown << QDir::cleanPath(v);
        return shown;
    }

    QStringList opened;
    QStringList viewed; // pages shown in the program's own viewer
    bool desktopOpens = true;

private:
    DocumentOpener m_previous;
    PageViewer m_previousViewer;
};

TEST_F(HelpViewTest, TopicShowsItsDocumentAndOpensIt) {
    // A description's TITLE line gives the caption and FNAME names the document; the remaining
    // lines fill the memo. A top-level .txt file is a chapter, and the folder of the same name
    // holds its topics. The uppercase ".TXT" extension is read too.
    describe(u"Allgemein.txt"_s, u"TITLE:Allgemeines\r\nÜberblick\r\n"_s);
    describe(u"Allgemein/Readme.TXT"_s,
             u"TITLE:Erste Schritte\r\nFNAME:Start.pdf\r\nZeile eins\r\nZeile zwei\r\n"_s);
    TF_HelpView view;
    view.fillTree(HelpDirectory());
    const QString folder =
        QDir::toNativeSeparators(QDir(HelpDirectory()).absoluteFilePath(u"Allgemein"_s));

    QTreeWidgetItem* chapter = find(view, u"Allgemeines"_s);
    ASSERT_NE(chapter, nullptr);
    view.TV->setCurrentItem(chapter);
    EXPECT_EQ(view.lbVerzeichnis->text(), folder);
    EXPECT_TRUE(view.lbDokument->text().isEmpty());
    // A chapter has no FNAME, so there is nothing to show and the button stays disabled.
    EXPECT_FALSE(view.btnAnzeigen->isEnabled());
    // The CRLF lines are joined with "\n" and the trailing line break is dropped.
    EXPECT_EQ(view.Memo->toPlainText(), u"Überblick"_s);
    view.TVDblClick();
    EXPECT_TRUE(opened.isEmpty()) << "a chapter opens nothing";

    QTreeWidgetItem* topic = find(view, u"Erste Schritte"_s);
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(topic->parent(), chapter);
    // Topics that have a document are drawn in bold.
    EXPECT_TRUE(topic->font(0).bold());
    view.TV->setCurrentItem(topic);
    EXPECT_EQ(view.lbVerzeichnis->text(), folder);
    // FNAME is resolved against the topic's folder and shown with native separators.
    EXPECT_EQ(view.lbDokument->text(), folder + QDir::separator() + u"Start.pdf"_s);
    EXPECT_EQ(view.Memo->toPlainText(), u"Zeile eins\nZeile zwei"_s);
    ASSERT_TRUE(view.btnAnzeigen->isEnabled());

    const QString document = HelpDirectory() + u"/Allgemein/Start.pdf"_s;
    view.btnAnzeigen->click();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(view.TV, &enter);
    QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
    QCoreApplication::sendEvent(view.TV, &shiftEnter);
    // Three attempts are made: the button, plain Enter and Shift+Enter. Only the first two should
    // open, which gives two paths.
    ASSERT_EQ(opened.size(), 2) << "button and plain Enter open; Shift+Enter does not";
    for (const QString& path : opened)
        EXPECT_EQ(QFileInfo(path).absoluteFilePath(), QFileInfo(document).absoluteFilePath());
}

TEST_F(HelpViewTest, HelpMenuOpensTheManuals) {
    ModuleDispatcher dispatcher;
    TF_LumoMain window(dispatcher);
    const struct {
        const char16_t* caption;
        const char16_t* path;
    } cases[] = {{u"Online-Handbuch", u"Handbuch/Index.html"},
                 {u"Erste Schritte", u"Handbuch/FirstSteps.pdf"},
                 {u"Domvera Handbuch", u"Handbuch/Handbuchv2x.pdf"},
                 {u"Update Version 2.20/2.30", u"Handbuch/AddV230.pdf"}};
    for (const auto& c : cases) {
        const QString file = ProgramDir + QString::fromUtf16(c.path);
        QAction* item = window.menuItem(u"Hilfe"_s, QString::fromUtf16(c.caption));
        ASSERT_NE(item, nullptr);
        // A missing manual is named, not silently passed over.
        opened.clear();
        presenter.boxes.clear();
        // The file is not there yet, so the opener is not called and the error names the native
        // path. The message lines are separated by "\r".
        item->trigger();
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
                  QStringList{u"Die Handbuchdatei\r"_s + QDir::toNativeSeparators(file) +
                              u"\rist nicht vorhanden."_s});
        // Once the file exists, the same menu item hands it to the opener without any message.
        writeBytes(file, "%PDF");
        presenter.boxes.clear();
        item->trigger();
        EXPECT_EQ(opened, QStringList{file});
        EXPECT_TRUE(presenter.boxes.isEmpty());
    }
    opened.clear();
    const QString page = ProgramDir + u"Handbuch/Html/Firmendaten.html"_s;
    writeBytes(page, "<html></html>");
    // ShowHandbuchPage looks for the page under Handbuch/Html.
    ShowHandbuchPage(u"Firmendaten.html"_s);
    EXPECT_EQ(opened, QStringList{page});

    EXPECT_TRUE(viewed.isEmpty()) << "the desktop's program shows what it takes";
}

// On a desktop without a browser or PDF viewer a page of the manual shows in
// the program's own viewer; a file it cannot show is named with its place.
// Never nothing.
TEST_F(HelpViewTest, WithoutAProgramOnTheDesktopPagesShowInTheProgram) {
    // From here on the opener fails, so HTML pages fall back to the program's viewer and other
    // files are reported.
    desktopOpens = false;
    const QString page = ProgramDir + u"Handbuch/Html/Firmendaten.html"_s;
    const QString pdf = ProgramDir + u"Handbuch/FirstSteps.pdf"_s;
    writeBytes(page, "<html></html>");
    writeBytes(pdf, "%PDF");
    const QString noProgram =
        u"\rkann nicht geöffnet werden: Für diese Datei ist kein Programm eingerichtet."_s;
    const struct {
        std::function<void()> show;
        QString viewed;
        QString error;
    } cases[] = {
        {[] { ShowHandbuchPage(u"Firmendaten.html"_s); }, page, {}},
        {[] { ShowHandbuchFile(u"FirstSteps.pdf"_s); },
         {},
         u"Die Handbuchdatei\r"_s + QDir::toNativeSeparators(pdf) + noProgram},
    };
    for (const auto& c : cases) {
        viewed.clear();
        presenter.boxes.clear();
        c.show();
        EXPECT_EQ(viewed, c.viewed.isEmpty() ? QStringList{} : QStringList{c.viewed});
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
                  c.error.isEmpty() ? QStringList{} : QStringList{c.error});
    }

    // The help system's topics alike: a page, a file that nothing shows, a
    // file that is not there.
    describe(u"Allgemein.txt"_s, u"TITLE:Allgemeines\r\n"_s);
    // "seite" and "buch" get real files below; "fehlt" never does, so it gets the not-present
    // message instead.
    describe(u"Allgemein/seite.txt"_s, u"TITLE:Seite\r\nFNAME:seite.html\r\n"_s);
    describe(u"Allgemein/buch.txt"_s, u"TITLE:Buch\r\nFNAME:buch.pdf\r\n"_s);
    describe(u"Allgemein/fehlt.txt"_s, u"TITLE:Fehlt\r\nFNAME:fehlt.html\r\n"_s);
    const QString folder = HelpDirectory() + u"/Allgemein/"_s;
    writeBytes(folder + u"seite.html"_s, "<html></html>");
    writeBytes(folder + u"buch.pdf"_s, "%PDF");
    TF_HelpView view;
    view.fillTree(HelpDirectory());
    const struct {
        const char16_t* topic;
        const char16_t* file;
        bool viewedInProgram;
        const char16_t* error;
    } topics[] = {
        {u"Seite", u"seite.html", true, nullptr},
        {u"Buch", u"buch.pdf", false,
         u"\rkann nicht geöffnet werden: Für diese Datei ist kein Programm eingerichtet."},
        {u"Fehlt", u"fehlt.html", false, u"\rist nicht vorhanden."}};
    for (const auto& t : topics) {
        SCOPED_TRACE(QString::fromUtf16(t.topic).toStdString());
        const QStringList shown = showTopic(view, QString::fromUtf16(t.topic));
        const QString file = QDir::cleanPath(folder + QString::fromUtf16(t.file));
        EXPECT_EQ(shown, t.viewedInProgram ? QStringList{file} : QStringList{});
        // Topic messages begin with "Das Dokument", while the manual functions begin with "Die
        // Handbuchdatei".
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
                  t.error ? QStringList{u"Das Dokument\r"_s + QDir::toNativeSeparators(file) +
                                        QString::fromUtf16(t.error)}
                          : QStringList{});
    }
}

// The printed manuals are the same pages as the online manual: without a PDF
// viewer the help menu, the help system's topics and the page viewer's links
// show those pages; a PDF elsewhere, or one whose pages are missing, is named.
TEST_F(HelpViewTest, PrintedManualsShowTheirPagesWithoutAPdfViewer) {
    desktopOpens = false;
    const QString dir = ProgramDir + u"Handbuch/"_s;
    for (const char16_t* pdf : {u"FirstSteps.pdf", u"Handbuchv2x.pdf", u"AddV230.pdf"})
        writeBytes(dir + QString::fromUtf16(pdf), "%PDF");
    writeBytes(dir + u"Html/erste_schritte.html"_s, "<html><body>Erste Schritte</body></html>");
    writeBytes(dir + u"Index.html"_s,
               "<html><body>Inhalt <a href=\"FirstSteps.pdf\">PDF</a></body></html>");
    const QString noProgram =
        u"\rkann nicht geöffnet werden: Für diese Datei ist kein Programm eingerichtet."_s;
    const struct {
        const char16_t* file;
        QString viewed;
    } menu[] = {{u"FirstSteps.pdf", dir + u"Html/erste_schritte.html"_s},
                {u"Handbuchv2x.pdf", dir + u"Index.html"_s},
                {u"AddV230.pdf", {}}}; // its pages are missing
    for (const auto& m : menu) {
        SCOPED_TRACE(QString::fromUtf16(m.file).toStdString());
        viewed.clear();
        presenter.boxes.clear();
        ShowHandbuchFile(QString::fromUtf16(m.file));
        EXPECT_EQ(viewed, m.viewed.isEmpty() ? QStringList{} : QStringList{m.viewed});
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
                  m.viewed.isEmpty()
                      ? QStringList{u"Die Handbuchdatei\r"_s +
                                    QDir::toNativeSeparators(dir + QString::fromUtf16(m.file)) +
                                    noProgram}
                      : QStringList{});
    }

    // The help system's topic of a printed manual, and a PDF of the same name
    // in a topic's own folder.
    describe(u"Handbuecher.txt"_s, u"TITLE:Handbücher\r\n"_s);
    // A topic whose FNAME reaches the manual's own PDF through "../../" is treated like the menu
    // and shows Index.html. A PDF of the same name in the topic's own folder is not mapped and
    // gets an error.
    describe(u"Handbuecher/buch.txt"_s,
             u"TITLE:Buch\r\nFNAME:../../Handbuch/Handbuchv2x.pdf\r\n"_s);
    describe(u"Handbuecher/eigen.txt"_s, u"TITLE:Eigen\r\nFNAME:Handbuchv2x.pdf\r\n"_s);
    const QString own = HelpDirectory() + u"/Handbuecher/Handbuchv2x.pdf"_s;
    writeBytes(own, "%PDF");
    TF_HelpView view;
    view.fillTree(HelpDirectory());
    const struct {
        const char16_t* topic;
        QString viewed;
        QString error;
    } topics[] = {
        {u"Buch", QDir::cleanPath(dir + u"Index.html"_s), {}},
        {u"Eigen",
         {},
         u"Das Dokument\r"_s + QDir::toNativeSeparators(QDir::cleanPath(own)) + noProgram}};
    for (const auto& t : topics) {
        SCOPED_TRACE(QString::fromUtf16(t.topic).toStdString());
        const QStringList shown = showTopic(view, QString::fromUtf16(t.topic));
        EXPECT_EQ(shown, t.viewed.isEmpty() ? QStringList{} : QStringList{t.viewed});
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
                  t.error.isEmpty() ? QStringList{} : QStringList{t.error});
    }

    // A link of the page viewer to a printed manual turns to its pages.
    TF_PageView pages;
    pages.showPage(dir + u"Index.html"_s);
    presenter.boxes.clear();
    // Emitting the signal directly stands in for a click. The link is resolved against the page's
    // folder, so it reaches the manual's PDF and is turned into its pages.
    Q_EMIT pages.Browser->anchorClicked(QUrl(u"FirstSteps.pdf"_s));
    EXPECT_EQ(pages.currentFile(), dir + u"Html/erste_schritte.html"_s);
    EXPECT_TRUE(pages.Browser->toPlainText().contains(u"Erste Schritte"_s));
    EXPECT_TRUE(presenter.boxes.isEmpty());
    // Following the link added a history entry, so the back button becomes available.
    ASSERT_TRUE(pages.btnZurueck->isEnabled());

    // The whole manual's link on its own contents page says where the PDF lies.
    pages.showPage(dir + u"Index.html"_s);
    // This PDF's pages are Index.html itself, so the viewer stays on that page and only an info
    // message tells where the PDF lies.
    Q_EMIT pages.Browser->anchorClicked(QUrl(u"Handbuchv2x.pdf"_s));
    EXPECT_EQ(pages.currentFile(), dir + u"Index.html"_s);
    const QStringList said = presenter.texts(MessagePresenter::Kind::Info);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains(QDir::toNativeSeparators(dir + u"Handbuchv2x.pdf"_s)))
        << said.first().toStdString();
}

// The page is found no matter which case it is asked in, and each request opens the file under its
// real name.
TEST_F(HelpViewTest, PageIsFoundWhateverTheCaseItIsAskedIn) {
    const QString page = ProgramDir + u"Handbuch/Html/Rechnungen.html"_s;
    writeBytes(page, "<html></html>");
    for (const QString& asked :
         {u"Rechnungen.html"_s, u"rechnungen.html"_s, u"RECHNUNGEN.HTML"_s}) {
        opened.clear();
        ShowHandbuchPage(asked);
        EXPECT_EQ(opened, QStringList{page}) << qPrintable(asked);
    }
    EXPECT_TRUE(presenter.boxes.isEmpty());
    // A page missing under every case is named as it was asked for.
    ShowHandbuchPage(u"Gutschriften.html"_s);
    EXPECT_EQ(
        presenter.texts(MessagePresenter::Kind::Error),
        QStringList{u"Die Handbuchdatei\r"_s +
                    QDir::toNativeSeparators(ProgramDir + u"Handbuch/Html/Gutschriften.html"_s) +
                    u"\rist nicht vorhanden."_s});
}

TEST_F(HelpViewTest, TopicDocumentOutsideItsFolderIsShownAsAPlainPath) {
    describe(u"Stammdaten.txt"_s, u"TITLE:Stammdaten\r\n"_s);
    describe(u"Stammdaten/kunden.txt"_s,
             u"TITLE:Kunden\r\nFNAME:../../Handbuch/Html/kunden.html\r\nDie Kunden.\r\n"_s);
    TF_HelpView view;
    view.fillTree(HelpDirectory());
    QTreeWidgetItem* topic = find(view, u"Kunden"_s);
    ASSERT_NE(topic, nullptr);
    view.TV->setCurrentItem(topic);
    const QString page = QDir::cleanPath(ProgramDir + u"Handbuch/Html/kunden.html"_s);
    // The label shows the cleaned path in native form, while the opener gets the same cleaned path
    // with forward slashes.
    EXPECT_EQ(view.lbDokument->text(), QDir::toNativeSeparators(page));
    view.btnAnzeigen->click();
    EXPECT_EQ(opened, QStringList{page});
}

// The program's own viewer shows a page of the manual with its title and
// file, follows its links to other pages and back, and hands any other file
// to the desktop, naming it when nothing opens it.
TEST_F(HelpViewTest, ThePageViewerFollowsLinksBetweenPagesAndNamesWhatItCannotShow) {
    const QString dir = ProgramDir + u"Handbuch/Html/"_s;
    writeBytes(dir + u"a.html"_s,
               "<html><head><title>Seite A</title></head><body><h1>Seite A</h1>"
               "<a href=\"b.html\">weiter</a> <a href=\"../buch.pdf\">Buch</a></body></html>");
    writeBytes(dir + u"b.html"_s,
               "<html><head><title>Seite B</title></head><body>Zweite Seite</body></html>");
    TF_PageView view;
    view.showPage(dir + u"a.html"_s);
    // The window title comes from the page's <title> element.
    EXPECT_EQ(view.windowTitle(), u"Seite A"_s);
    EXPECT_TRUE(view.Browser->toPlainText().contains(u"Seite A"_s));
    EXPECT_EQ(view.lbDatei->text(), u"Datei: "_s + QDir::toNativeSeparators(dir + u"a.html"_s));
    // The first page shown has no history, so back is disabled.
    EXPECT_FALSE(view.btnZurueck->isEnabled());

    Q_EMIT view.Browser->anchorClicked(QUrl(u"b.html"_s));
    EXPECT_EQ(view.currentFile(), dir + u"b.html"_s);
    EXPECT_EQ(view.windowTitle(), u"Seite B"_s);
    EXPECT_TRUE(view.Browser->toPlainText().contains(u"Zweite Seite"_s));
    ASSERT_TRUE(view.btnZurueck->isEnabled());
    view.btnZurueck->click();
    EXPECT_EQ(view.currentFile(), dir + u"a.html"_s);
    // After going back, a forward step exists.
    EXPECT_TRUE(view.btnVor->isEnabled());
    EXPECT_TRUE(opened.isEmpty()) << "pages stay in the viewer";

    const QString pdf = ProgramDir + u"Handbuch/buch.pdf"_s;
    writeBytes(pdf, "%PDF");
    // Non-HTML links are resolved against the current page and handed to the desktop opener.
    Q_EMIT view.Browser->anchorClicked(QUrl(u"../buch.pdf"_s));
    EXPECT_EQ(opened, QStringList{pdf});
    EXPECT_TRUE(presenter.boxes.isEmpty());
    desktopOpens = false;
    // With the opener failing, the file is named under "Die Datei" and the viewer stays on the
    // current page.
    Q_EMIT view.Browser->anchorClicked(QUrl(u"../buch.pdf"_s));
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
              QStringList{u"Die Datei\r"_s + QDir::toNativeSeparators(pdf) +
                          u"\rkann nicht geöffnet werden: Für diese Datei ist kein Programm "
                          u"eingerichtet."_s});
    EXPECT_EQ(view.currentFile(), dir + u"a.html"_s);
}

// The windows of the start come before the main window: a manual page that
// no desktop program opens shows in the program's viewer there too.
TEST_F(HelpViewTest, BeforeTheMainWindowAPageNoProgramOpensShowsInTheProgram) {
    const QString page = ProgramDir + u"Handbuch/Html/datensicherung.html"_s;
    writeBytes(page, "<html><head><title>Datensicherung</title></head><body>Sichern</body>"
                     "</html>");
    desktopOpens = false;
    // As at the start: no viewer yet, the desktop's opener finds no program.
    const PageViewer recording = SetPageViewer({});
    InstallDocumentViewers();
    QString shown;
    // The real viewer shows modally, so the callback records which file it shows and rejects the
    // dialog to let the call return.
    WhenModalShown([&shown](QWidget* modal) {
        if (auto* view = dynamic_cast<TF_PageView*>(modal))
            shown = view->currentFile();
        static_cast<QDialog*>(modal)->reject();
    });
    ShowHandbuchPage(u"datensicherung.html"_s);
    SetPageViewer(recording);
    // The recording opener is still called first; only its failure leads to the program's own
    // viewer.
    EXPECT_EQ(opened, QStringList{page}) << "the opener installed before stays and comes first";
    EXPECT_EQ(shown, page);
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

} // namespace
