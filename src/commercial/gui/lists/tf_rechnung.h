#pragma once

#include "commercial/gui/lists/tf_doclist.h"

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;
class TDataModule1;

// "Rechnungen": the working list of the invoices not yet handed over to the
// open items, on the data module's shared invoice tables, declared on the
// document-list host, and the invoice run over the marked ones: booking and
// printing with its print and pause panels, test print, deletion, the
// invoice date and period text of many at once, the editor, the recurring
// run, the hand-over to the open items and the booking-journal list.
TDocListDecl RechnungListDeclaration(TDataModule1& dm);

// The invoice list's window: the host built on the declaration, with its
// controls by the names the invoice run knows them by.
class TF_Rechnung : public TF_DocList {
    Q_OBJECT
public:
    explicit TF_Rechnung(TDataModule1& dm, QWidget* parent = nullptr);

    QPushButton* btnWaehlen = nullptr;
    QPushButton* btnBuchen = nullptr; // "Druc&ken"
    QPushButton* btnPrint = nullptr;  // "Testdr&uck"
    QPushButton* btnDeleteRg = nullptr;
    QPushButton* sbtnSetDate = nullptr;
    QPushButton* sbtnZeitraum = nullptr;
    QPushButton* sbtnEditRg = nullptr;
    QPushButton* btnNeu = nullptr;
    QPushButton* btnErzeugen = nullptr;
    QPushButton* btnRg2OP = nullptr;
    QPushButton* sBtnRAListe = nullptr;
    QPushButton* btnListe = nullptr;
    QPushButton* btnRgv = nullptr;
    QPushButton* btnInfo = nullptr;
    QCheckBox* cbKopieVermerk = nullptr;

    // The print run's panels.
    QLabel* lbCounter = nullptr;
    QWidget* PanelPrint = nullptr;
    QPushButton* btnAbbruch = nullptr;
    QWidget* PanelPause = nullptr;
    QLabel* lbPause = nullptr;

    QAction* actRechplan = nullptr;
    QAction* actOpUebergabe = nullptr;
    QList<QAction*> markActions;

    // The hand-over of the current invoice (pop-up "OP-Übergabe"); nothing in mark mode.
    void OPUebergabe();

private:
    TDataModule1& m_dm;
};

// Opens the invoice list (the caller checked the use right of number 24).
void ShowRechnungForm();
