/*
 * Edits a definition text file in a modal, fixed-font editor. load reads the file into the memo
 * and throws DbError when the read fails, so OpenDefinitionEditor fails before the dialog is ever
 * shown. On OK, accept writes the memo back line by line and closes only when the write succeeds.
 * OpenDefinitionEditor returns 1 for a saved file and 2 for a cancel.
 */
#include "datasafety/gui/tf_editexport.h"

#include "core/files/filehelpers.h"
#include "core/gui/okcancelrow.h"
#include "core/messages/messages.h"
#include "datasafety/gui/interchangewindows.h"
#include "datasafety/gui/runwindow.h"
#include "platform/errors.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TF_EditExport::TF_EditExport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint) {
    setObjectName(u"TF_EditExport"_s);
    setWindowTitle(u"Definitionen bearbeiten"_s);
    resize(720, 520);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(MakeOkCancelRow(this, BitBtn1, BitBtn3));
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    // Neither button is a default or auto-default button, so Return does not close the dialog by
    // itself.
    BitBtn1->setDefault(false);
    BitBtn1->setAutoDefault(false);
    BitBtn3->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_EditExport::load(const QString& fileName) {
    QStringList lines;
    // Read as the import reads it; saved, it is Windows-1252 again.
    if (!ReadImportTextFile(fileName, lines))
        throw DbError(u"Die Datei %1 kann nicht gelesen werden."_s.arg(fileName));
    // The name is kept only after a successful read, and accept saves to it.
    m_fileName = fileName;
    Memo1->setPlainText(lines.join(u'\n'));
}

void TF_EditExport::accept() {
    const QStringList lines = Memo1->toPlainText().split(u'\n');
    // When the write fails the error is shown and the dialog stays open with the text unchanged.
    if (!WriteTextDataFile(m_fileName, lines)) {
        ShowError(u"Die Datei\r%1\rkonnte nicht gespeichert werden."_s.arg(m_fileName));
        return;
    }
    QDialog::accept();
}

int OpenDefinitionEditor(const QString& fileName, int left, int top) {
    TF_EditExport editor;
    editor.load(fileName);
    editor.setWindowTitle(editor.windowTitle() + u"  ["_s + fileName + u']');
    if (left >= 0 && top >= 0)
        MoveOnScreen(editor, left, top);
    return editor.exec() == QDialog::Accepted ? 1 : 2;
}
