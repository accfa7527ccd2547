#pragma once

#include "operations/controlreports.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QSplitter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;
class QToolButton;
class GridNavigator;

namespace table {
class Table;
}
namespace widgets {
class DataSource;
class DbRichEdit;
} // namespace widgets

// First, prior, next, last, delete and refresh on the report window's grid
// that last had the focus.
class GridNavigator : public QWidget {
public:
    enum Button { First, Prior, Next, Last, Delete, Refresh, ButtonCount };
    explicit GridNavigator(QWidget* parent = nullptr);

    void setGrid(QTableWidget* grid);
    QTableWidget* grid() const { return m_grid; }
    QAbstractButton* button(Button which) const { return m_buttons[which]; }
    void click(Button which);
    std::function<void()> onDelete;
    std::function<void()> onRefresh;

private:
    QTableWidget* m_grid = nullptr;
    QAbstractButton* m_buttons[ButtonCount] = {};
};

// "Kontrollberichte": the reports per object with their lines, building
// them from the daily lists, marking, deleting and moving them into the
// archive database.
class TF_Bericht : public QDialog {
    Q_OBJECT
public:
    explicit TF_Bericht(QWidget* parent = nullptr);
    ~TF_Bericht() override;

    QTableWidget* objectGrid() const { return m_objects; }
    QTableWidget* headGrid() const { return m_heads; }
    QTableWidget* lineGrid() const { return m_lines; }
    QTableWidget* markGrid() const { return m_mark; }
    widgets::DbRichEdit* controlText() const { return m_controlText; }
    GridNavigator* navigator() const { return m_navigator; }
    // "Kontrolltext": the memo editor on the current line's control text.
    void editControlText();
    // "Überneh&men" / "&Abbrechen": the pending change of the control text.
    void postLine();
    void cancelLine();
    bool markMode() const { return m_markMode; }
    void setMarkMode(bool on);
    void createReports();
    // Tag 0 "drucken" ... Tag 4 "drucken und auslagern".
    void printDeleteMove(int tag);
    void deleteOrMove(bool toArchive) { printDeleteMove(toArchive ? 3 : 1); }
    // Prints every marked report of an existing object whose form resolves;
    // the number printed. A report that did not go out whole ends the run
    // uncounted; complete then says false.
    int printMarked(bool clearMarks, bool* complete = nullptr);
    void preview();
    void reload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void loadHeads();
    void loadLines();
    void loadMarks();
    void showState(const QString& text, int count);
    void hideState();
    void search(const QString& text);
    void markMenu(const QPoint& pos);
    void positionLine();

    QTableWidget* m_objects = nullptr;
    QTableWidget* m_heads = nullptr;
    QTableWidget* m_lines = nullptr;
    QTableWidget* m_mark = nullptr;
    QWidget* m_mainArea = nullptr;
    QLabel* m_state = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_markButton = nullptr;
    QPushButton* m_texts = nullptr;
    QPushButton* m_controlLabel = nullptr;
    GridNavigator* m_navigator = nullptr;
    // The current line, the one record the control-text memo shows; the
    // source goes before its table.
    std::unique_ptr<table::Table> m_lineTable;
    std::unique_ptr<widgets::DataSource> m_lineSource;
    widgets::DbRichEdit* m_controlText = nullptr;
    bool m_markMode = false;
};

// "Soforterledigung offener Tätigkeiten": the open rows of past days, the
// marked ones completed into their reports at once.
class TF_Openlist : public QDialog {
    Q_OBJECT
public:
    explicit TF_Openlist(QWidget* parent = nullptr);

    QTableWidget* grid() const { return m_grid; }
    QCheckBox* dateBox() const { return m_useDate; }
    // The completion date, stepped a day at a time by the up-down and
    // Up/Down, chosen in the calendar on a double-click.
    QLineEdit* dateEdit() const { return m_date; }
    QToolButton* dayUp() const { return m_dayUp; }
    QToolButton* dayDown() const { return m_dayDown; }
    QDate completionDate() const { return m_completion; }
    GridNavigator* navigator() const { return m_navigator; }
    QPlainTextEdit* protocol() const { return m_protocol; }
    QTextEdit* tourText() const { return m_tourText; }
    void reload();
    void completeMarked();
    void shiftDate(int days);
    void pickDate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setDateEnabled(bool on);
    void showCompletionDate();

    QDate m_completion;
    QCheckBox* m_useDate = nullptr;
    QLineEdit* m_date = nullptr;
    QToolButton* m_dayUp = nullptr;
    QToolButton* m_dayDown = nullptr;
    GridNavigator* m_navigator = nullptr;
    QTableWidget* m_grid = nullptr;
    QPlainTextEdit* m_protocol = nullptr;
    QTextEdit* m_tourText = nullptr;
    QList<OpenActivity> m_rows;
};

// "Kontrollberichte [Ablage]": the archived reports per object; deleting
// one, or all up to a date.
class TF_BerAblage : public QDialog {
    Q_OBJECT
public:
    explicit TF_BerAblage(QWidget* parent = nullptr);

    QTableWidget* objectGrid() const { return m_objects; }
    QTableWidget* headGrid() const { return m_heads; }
    QTableWidget* lineGrid() const { return m_lines; }
    QTableWidget* markGrid() const { return m_mark; }
    GridNavigator* navigator() const { return m_navigator; }
    void reload();
    void deleteUpTo(const QDate& limit);
    void setMarkMode(bool on);
    // "Dr&uck": the marked archived reports of existing objects.
    void printMarked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void loadHeads();
    void loadLines();
    void deleteClicked();
    void deleteCurrentHead();
    void showNavigatorOn(QTableWidget* grid);

    QTableWidget* m_objects = nullptr;
    QTableWidget* m_heads = nullptr;
    QTableWidget* m_lines = nullptr;
    QTableWidget* m_mark = nullptr;
    QWidget* m_mainArea = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_markButton = nullptr;
    GridNavigator* m_navigator = nullptr;
    bool m_markMode = false;
    bool m_printing = false;
};

// "Berichts-Zusatztexte bearbeiten": the head and foot texts of every report.
class TF_EdBerTxt : public QDialog {
    Q_OBJECT
public:
    explicit TF_EdBerTxt(QWidget* parent = nullptr);
    ~TF_EdBerTxt() override;

private:
    struct Texts;
    std::unique_ptr<Texts> m_texts;
};

void ShowBerTextForm(QWidget* parent);
void ShowBerichtForm();
void ShowOpenlistForm();
void ShowBerAblageForm();
