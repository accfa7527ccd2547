/*
 * TF_PageView is a modal dialog around a QTextBrowser, and it handles every link click itself.
 * Pages it can show stay in the browser, other targets go to OpenDocument, and a printed manual
 * that nothing opens falls back to its HTML pages. The back and forward buttons follow the
 * browser's history signals, and each change of source updates the file label and the caption.
 * InstallDocumentViewers registers a desktop opener and ShowPageView as the process's viewer, but
 * only where none is set yet.
 */
#include "core/gui/pageview.h"

#include "core/messages/manuals.h"
#include "core/messages/messages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TF_PageView::TF_PageView(QWidget* parent) : QDialog(parent) {
    setObjectName(u"F_PageView"_s);
    setWindowTitle(u"Domvera Handbuch"_s);
    resize(820, 620);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(u"Browser"_s);
    // Links are followed here: pages of the manual in the viewer, anything
    // else by the desktop.
    Browser->setOpenLinks(false);
    lbDatei = new QLabel(this);
    lbDatei->setObjectName(u"lbDatei"_s);
    lbDatei->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbDatei->setWordWrap(true);
    btnZurueck = new QPushButton(u"&Zurück"_s, this);
    btnVor = new QPushButton(u"&Vor"_s, this);
    auto* close = new QPushButton(u"S&chließen"_s, this);
    // Without autoDefault, neither history button becomes the one that Enter presses when it has
    // the focus.
    for (QPushButton* b : {btnZurueck, btnVor})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnZurueck);
    buttons->addWidget(btnVor);
    buttons->addWidget(lbDatei, 1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Browser, 1);
    layout->addLayout(buttons);

    connect(btnZurueck, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(btnVor, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    connect(Browser, &QTextBrowser::backwardAvailable, btnZurueck, &QWidget::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, btnVor, &QWidget::setEnabled);
    connect(Browser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { linkClicked(link); });
    connect(Browser, &QTextBrowser::sourceChanged, this,
            [this](const QUrl& source) { sourceShown(source.toLocalFile()); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // There is no history yet; the browser's available signals enable the buttons once there is.
    btnZurueck->setEnabled(false);
    btnVor->setEnabled(false);
}

void TF_PageView::showPage(const QString& path) {
    // An absolute path gives the page a full file URL, against which its relative links resolve in
    // linkClicked.
    Browser->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

QString TF_PageView::currentFile() const {
    return Browser->source().toLocalFile();
}

void TF_PageView::sourceShown(const QString& file) {
    lbDatei->setText(u"Datei: "_s + QDir::toNativeSeparators(file));
    const QString title = Browser->documentTitle();
    // The caption is the page's own title, or "Domvera Handbuch – index.html" for an untitled
    // index.html.
    setWindowTitle(title.isEmpty() ? u"Domvera Handbuch – "_s + QFileInfo(file).fileName() : title);
}

void TF_PageView::linkClicked(const QUrl& link) {
    // A relative link resolves against the page shown: "kap2.html" on /doc/index.html gives
    // /doc/kap2.html.
    const QUrl target = Browser->source().resolved(link);
    // Web and other non-file targets go to the installed document opener.
    if (!target.isLocalFile()) {
        OpenDocument(target.toString());
        return;
    }
    const QString file = target.toLocalFile();
    // A page the viewer can show stays in it, but only when the file exists; a missing page falls
    // through to the opener.
    if (IsViewablePage(file) && QFileInfo(file).isFile()) {
        Browser->setSource(target);
        return;
    }
    // Everything else goes to the desktop's program, and the method ends if that opened it.
    if (OpenDocument(file))
        return;
    // A printed manual nothing opens is here as HTML pages too.
    if (const QString pages = ManualPagesInstead(file); !pages.isEmpty()) {
        const QUrl instead = QUrl::fromLocalFile(QFileInfo(pages).absoluteFilePath());
        // The whole manual's pages begin at the page shown: going there would
        // look as if the link did nothing, so the user learns where the file is.
        if (instead == Browser->source()) {
            ShowInfo(u"Für PDF-Dateien ist auf diesem Rechner kein Programm eingerichtet. "
                     u"Das Handbuch liegt als PDF-Datei unter\r%1\rund steht hier als "
                     u"HTML-Seiten: Dieses Inhaltsverzeichnis führt zu jeder Seite."_s.arg(
                         QDir::toNativeSeparators(file)));
            return;
        }
        Browser->setSource(instead);
        return;
    }
    // Nothing opened the file, and it has no HTML pages to fall back on.
    ShowError(u"Die Datei\r%1\rkann nicht geöffnet werden: Für diese Datei ist kein Programm "
              u"eingerichtet."_s.arg(QDir::toNativeSeparators(file)));
}

bool ShowPageView(const QString& path) {
    // The dialog's parent is the active modal window, else the active window, so the viewer stays
    // above whatever window asked for it.
    QWidget* over = QApplication::activeModalWidget();
    if (!over)
        over = QApplication::activeWindow();
    TF_PageView view(over);
    view.showPage(path);
    view.exec();
    // This is true once the dialog has been shown and closed, whatever the user did in it.
    return true;
}

void InstallDocumentViewers() {
    // An opener set up earlier (in a test, for example) is kept.
    if (!HasDocumentOpener())
        SetDocumentOpener([](const QString& target, DocumentVerb) {
            // A folder opens in the file manager either way.
            return QDesktopServices::openUrl(IsUrlTarget(target) ? QUrl(target)
                                                                 : QUrl::fromLocalFile(target));
        });
    // The viewer is likewise only set when none is installed yet.
    if (!HasPageViewer())
        SetPageViewer([](const QString& page) { return ShowPageView(page); });
}
