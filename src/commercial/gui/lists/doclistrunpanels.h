#pragma once

#include <QObject>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The panels of a document list's print run (the invoices): the counter
// label beside the search line, the print panel (its caption, the copy line
// and "Druck abbrechen") and the pause panel ("Druckpause": the seconds
// left), all hidden until a run shows them.
class TDocListRunPanels : public QObject {
    Q_OBJECT
public:
    // The widgets are children of form; the host lays them out.
    TDocListRunPanels(const QString& printCaption, QWidget& form);

    QLabel* lbCounter = nullptr;
    QWidget* PanelPrint = nullptr;
    QLabel* lbCopy = nullptr;
    QPushButton* btnAbbruch = nullptr;
    QWidget* PanelPause = nullptr;
    QLabel* lbPause = nullptr;

    // A run begins: "Druck abbrechen" not pressed yet.
    void startRun() { m_cancel = false; }
    // Whether "Druck abbrechen" was pressed since the run began.
    bool cancelled() const { return m_cancel; }
    // The counter label; withPrintPanel shows the print panel too.
    void showCounter(const QString& text, bool withPrintPanel);
    // The print panel's copy line.
    void showCopy(const QString& text);
    // The counter label and the print panel hidden again.
    void hide();
    // Waits the seconds of the print pause with the seconds left in the
    // pause panel; cancellable: "Druck abbrechen" ends it (and the run).
    // Nothing when seconds is 0 or less or the run was cancelled.
    void pause(int seconds, bool cancellable);

private:
    QWidget* panel(QWidget& form, const char* name, const QString& caption, QLabel*& line);

    bool m_cancel = false;
};
