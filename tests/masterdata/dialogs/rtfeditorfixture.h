/*
 * Builds a fresh database with a one-row position table, shows a host window with a data-bound
 * rich-text editor on its Text field, and scripts the RTF file chooser. SetUp saves the global
 * user, text-module folder, print font and tab stops before overwriting them, and TearDown
 * restores them, so tests that change CurrentUser rights or TextbstDir leave no trace. Before an
 * action that opens a file dialog, a test queues paths in answers. Each dialog call consumes one
 * path and logs "save dir" or "open dir" in asked, and an empty queue answers an empty string.
 */
#pragma once

#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "core/gui/rightsclosure.h"
#include "core/rights/rights.h"
#include "core/settings/settingsfiles.h"
#include "masterdata/dialogs/rtfeditor.h"
#include "platform/richtext/rtf.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbrichedit.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>

// A form with one rich-text field over a position table (Nr, Text rich
// text, Preis money), a text-module directory and scripted file dialogs
// that answer from `answers` and record what they were asked. The form is a
// window of function kHostFunction, of which the user holds every right.
class RtfEditorTest : public frametest::ProgramDirFixture {
protected:
    // The rights tests set and read this same index in CurrentUser.rights.
    static constexpr int kHostFunction = 10;

    void SetUp() override {
        ProgramDirFixture::SetUp();
        // Saved before CurrentUser is reset to a default record, so kHostFunction is the only
        // function that carries rights.
        m_savedUser = CurrentUser;
        CurrentUser = TUserRec();
        CurrentUser.rights.set(kHostFunction, rbAllRights);
        m_savedTextbst = TextbstDir;
        m_savedFont = PrintFont;
        m_savedTabs = TabstopList;
        // The folder is under the fixture root and is created, since the editors list and write
        // modules there.
        TextbstDir = root(QStringLiteral("Textbst"));
        QDir().mkpath(TextbstDir);
        PrintFont = {QStringLiteral("Liberation Serif"), 13};
        TabstopList = {40, 120};
        QDir().mkpath(root(QStringLiteral("db")));
        table::Database::Options options;
        options.syncToDisk = false;
        db = table::Database::open(root(QStringLiteral("db")), options);
        table::TableDef def;
        def.name = QStringLiteral("Pos.DB");
        def.fields = {{"Nr", table::FieldType::Integer, 0},
                      {"Text", table::FieldType::FmtMemo, 0},
                      {"Preis", table::FieldType::Currency, 0}};
        db->createTable(def);
        positions = std::make_unique<table::Table>(db, QStringLiteral("Pos.DB"));
        positions->open();
        // Appends one row, Nr 1 with price 9.99 and no Text; the editor and the stored helpers all
        // work on this row.
        positions->append();
        (*positions)["Nr"] = 1;
        (*positions)["Preis"] = 9.99;
        positions->post();
        source = std::make_unique<widgets::DataSource>(*positions);
        host = std::make_unique<QWidget>();
        // Editors opened over host take their print and save rights from this function.
        SetWindowFunction(*host, kHostFunction);
        host->setGeometry(50, 60, 500, 300);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(40, 80, 40, 40);
        richEdit = new widgets::DbRichEdit(*source, QStringLiteral("Text"), host.get());
        layout->addWidget(richEdit);
        host->show();
        // The previous chooser is kept for TearDown; the lambda captures this, so it must be
        // replaced before the fixture goes.
        m_previousChooser = SetRtfFileChooser([this](QWidget*, bool save, const QString& dir) {
            asked << QStringLiteral("%1 %2").arg(save ? "save" : "open", dir);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    void TearDown() override {
        SetRtfFileChooser(m_previousChooser);
        // The host, which owns richEdit, goes before the data source, table and database that the
        // edit reads from.
        host.reset();
        source.reset();
        positions.reset();
        db.reset();
        TextbstDir = m_savedTextbst;
        PrintFont = m_savedFont;
        TabstopList = m_savedTabs;
        CurrentUser = m_savedUser;
        ProgramDirFixture::TearDown();
    }

    // The text as stored, read through a cursor of its own.
    QString storedText() {
        // A second Table on the same database, so the result is what was posted, not the edit
        // buffer of positions.
        table::Table t(db, QStringLiteral("Pos.DB"));
        t.open();
        return richtext::plainTextOfRtf(t.field(QStringLiteral("Text")).asString().toLatin1());
    }
    double storedPrice() {
        table::Table t(db, QStringLiteral("Pos.DB"));
        t.open();
        return t.field(QStringLiteral("Preis")).asFloat();
    }
    // Plain text of an RTF file on disk, to compare a saved module with the editor text.
    static QString fileText(const QString& name) {
        return richtext::plainTextOfRtf(readBytes(name));
    }
    // Inserts at the current cursor and writes the cursor back, so the edit's caret moves past the
    // new text.
    static void type(QTextEdit& edit, const QString& text) {
        QTextCursor cursor = edit.textCursor();
        cursor.insertText(text);
        edit.setTextCursor(cursor);
    }
    // Character offsets: from becomes the anchor and to the caret, so to below from selects
    // backwards.
    static void select(QTextEdit& edit, int from, int to) {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    }

    std::shared_ptr<table::Database> db;
    std::unique_ptr<table::Table> positions;
    std::unique_ptr<widgets::DataSource> source;
    std::unique_ptr<QWidget> host;
    // Owned by host through its layout, not deleted on its own.
    widgets::DbRichEdit* richEdit = nullptr;
    QStringList answers;
    QStringList asked;

private:
    TUserRec m_savedUser;
    QString m_savedTextbst;
    PrintFontSpec m_savedFont;
    QList<int> m_savedTabs;
    RtfFileChooser m_previousChooser;
};
