#pragma once

#include "commercial/gui/lists/doclistdecl.h"

#include <QDialog>
#include <array>
#include <functional>

class QAction;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class TDocListHead;
class TDocListRunPanels;
namespace table {
class Table;
}
namespace widgets {
class DataGrid;
class DataSource;
class DbEdit;
} // namespace widgets

// The window of a document list, built from its declaration (doclistdecl.h).
class TF_DocList : public QDialog {
    Q_OBJECT
public:
    TF_DocList(TDocListDecl decl, QWidget* parent = nullptr);
    ~TF_DocList() override;

    const TDocListDecl& decl() const { return m_decl; }
    TDocListHead& head() const { return *m_head; }
    widgets::DataGrid& headGrid() const;
    widgets::DataGrid& lineGrid() const { return *m_lineGrid; }
    table::Table& headTable() const;
    table::Table& lineTable() const;
    QTabWidget& pages() const { return *m_pages; }
    // The buttons by their object names ("btnWaehlen", "btnDrucken",
    // "btnLoeschen", "btnAblage", "btnListe", "btnEditor", "btnNeu", "btnInfo").
    QPushButton* button(const QString& objectName) const;
    QMenu& headMenu() const { return *m_headMenu; }
    // The pop-up item of the head grid with this caption; nullptr when none.
    QAction* menuAction(const QString& caption) const;
    // The pop-up items of the mark mode, as declared.
    const QList<QAction*>& markMenuActions() const { return m_markActions; }
    // The print run's panels; nullptr when the list declares none.
    TDocListRunPanels* runPanels() const { return m_runPanels; }
    // Runs a command of the list with its error shown, then shows the heads again.
    void runCommand(const std::function<void(TF_DocList&)>& command);

    void Waehlen();
    void Drucken();
    void Loeschen();
    void Ablage();
    void Liste();
    void Editor();
    void Neuanlage();
    void Vorschau();
    // The current head printed, or previewed, with its stored form of the
    // list's type or one chosen into R_PrintFormNo.
    void printCurrent(bool preview);
    void ChooseKopfFussText();
    void PickZusatzAdresse();
    void ClearZusatzAdresse();
    // Shows the heads again after a command, on the same document when it is there.
    void refreshHeads();

    // What was typed into the list's fields and lines is stored before it
    // closes; a refused post keeps it open with the change pending.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLinePage();
    QWidget* buildTextsPage();
    QWidget* buildAddressPage(int index);
    void buildButtons();
    void layOutButtons(QBoxLayout& layout);
    void applyRights();
    // A pop-up entry, through the rights gate when it needs a right.
    QAction* gatedAction(QMenu& menu, const TDocListButton& item);
    void updateMenu();
    void showAddress(int index);
    bool beginMarked();
    bool beginMarked(int& count);
    bool askMarked(const QString& verb, const QString& countText = {});
    void editWith(const QString& nr);

    TDocListDecl m_decl;
    TDocListHead* m_head = nullptr;
    widgets::DataSource* m_headSource = nullptr;
    widgets::DataSource* m_lineSource = nullptr;
    widgets::DataGrid* m_lineGrid = nullptr;
    QTabWidget* m_pages = nullptr;
    QMenu* m_headMenu = nullptr;
    QAction* m_actVorschau = nullptr;
    QList<QAction*> m_menuActions;
    QList<QAction*> m_markActions;
    QMenu* m_addressMenu = nullptr;
    QAction* m_clearAddressAction = nullptr;
    QList<QPushButton*> m_buttons;
    QList<QPushButton*> m_rightButtons;
    std::array<QLabel*, 3> m_addressText{};
    std::array<widgets::DbEdit*, 3> m_addressNr{};
    QList<QWidget*> m_kopfFussTargets;
    TDocListRunPanels* m_runPanels = nullptr;
};

// "Zweitdruck mit Kopievermerk" for the search line of a list that prints
// documents with the copy mark: shows and stores the setting.
QCheckBox* DocumentCopyMarkBox(TF_DocList& list, const QString& objectName);
