#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QTextBrowser;

// The program's own viewer of the manual's HTML pages (and of text pages),
// for a desktop on which no browser opens them: the page with its links,
// "Zurück" and "Vor" through the pages seen, and the file the page lies in.
class TF_PageView : public QDialog {
public:
    explicit TF_PageView(QWidget* parent = nullptr);

    // Shows the page of a local file.
    void showPage(const QString& path);
    // The file of the page shown.
    QString currentFile() const;

    QTextBrowser* Browser = nullptr;
    QLabel* lbDatei = nullptr;
    QPushButton* btnZurueck = nullptr;
    QPushButton* btnVor = nullptr;

private:
    void linkClicked(const QUrl& link);
    void sourceShown(const QString& file);
};

// Shows the page modally over the active window; true when it was shown.
bool ShowPageView(const QString& path);

// Documents open with the desktop's programs, and a manual page that none
// opens shows in the program's own viewer. Installed before the first window:
// the windows of the start (a damaged client's, for one) have their ?Info?
// too. An opener or viewer installed before stays in charge.
void InstallDocumentViewers();
